#include "Client/Quorix/notewindows/link_detection.h"

#include <QRegularExpression>

namespace quorix::client::notewindows {

namespace {

// An address with "//" after its scheme, one of the schemes written
// without it, a "www." address, or a bare mail address.
const QRegularExpression kAddress(QStringLiteral(
    R"((?:\b[A-Za-z][A-Za-z0-9+.-]*://|\b(?:mailto|news|nntp|tel|sip|sips|xmpp|callto|urn):|\bwww\.)[^\s<>"]+)"
    R"(|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+)"));

// Characters that end a sentence rather than an address; a closing bracket
// belongs to the address only when the address opened it.
int withoutTrailingPunctuation(const QString& text, int start, int length) {
  while (length > 0) {
    const QChar last = text.at(start + length - 1);
    const QString address = text.mid(start, length);
    if (QStringLiteral(".,;:!?'\"").contains(last)) {
      --length;
    } else if (last == ')' && address.count('(') < address.count(')')) {
      --length;
    } else if (last == ']' && address.count('[') < address.count(']')) {
      --length;
    } else {
      break;
    }
  }
  return length;
}

}  // namespace

std::vector<TextLink> findTextLinks(const QString& text) {
  std::vector<TextLink> links;
  QRegularExpressionMatchIterator it = kAddress.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    const int start = static_cast<int>(m.capturedStart());
    const int length = withoutTrailingPunctuation(text, start, static_cast<int>(m.capturedLength()));
    // A scheme or "www." alone is no address.
    const QString address = text.mid(start, length);
    if (address.endsWith(QStringLiteral("://")) || address.endsWith(':') ||
        address.compare(QStringLiteral("www."), Qt::CaseInsensitive) == 0 || length == 0) {
      continue;
    }
    links.push_back({start, length});
  }
  return links;
}

QString textLinkAt(const QString& text, int offset) {
  for (const TextLink& link : findTextLinks(text)) {
    if (offset >= link.start && offset < link.start + link.length) return text.mid(link.start, link.length);
  }
  return {};
}

}  // namespace quorix::client::notewindows
