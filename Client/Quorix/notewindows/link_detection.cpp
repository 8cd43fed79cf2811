#include "Client/Quorix/notewindows/link_detection.h"

#include <QRegularExpression>
#include <QStringList>

#include "Client/Quorix/opener/desktop_opener.h"

namespace quorix::client::notewindows {

namespace {

// The prefixes that make an address: the schemes a link opens with, or
// "www.". Every one is matched without regard to case.
QString openablePrefixes() {
  QStringList prefixes;
  for (const char* scheme : kOpenableSchemes) prefixes << QRegularExpression::escape(QString::fromLatin1(scheme));
  prefixes << QStringLiteral(R"(www\.)");
  return prefixes.join('|');
}

// An address with one of the prefixes (captured as "prefix"), an address
// with any other scheme (captured as "other": it is passed over whole, so
// that nothing inside it counts), or a bare mail address.
const QRegularExpression kAddress(
    QStringLiteral(R"(\b(?<prefix>%1)[^\s<>"]+)"
                   R"(|(?<other>\b[A-Za-z][A-Za-z0-9+.-]*://[^\s<>"]*))"
                   R"(|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+)")
        .arg(openablePrefixes()),
    QRegularExpression::CaseInsensitiveOption);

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
    if (m.capturedLength(QStringLiteral("other")) > 0) continue;
    const int start = static_cast<int>(m.capturedStart());
    const int length = withoutTrailingPunctuation(text, start, static_cast<int>(m.capturedLength()));
    // Without the punctuation, something must be left after the prefix:
    // "www.." or "mailto:." is no address.
    if (length <= m.capturedLength(QStringLiteral("prefix"))) continue;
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
