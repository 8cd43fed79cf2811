// The note body's rich text written and read back
// (Client/Quorix/notes/body/): the first part of the input is a body, read,
// written, read and written again: the second write equals the first. The
// next three are a text, a link target and a font name (UTF-16): a body of
// that text in that font linked to that target is written and read back
// with the same text, target and font.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/rtf_reader.h"
#include "Client/Quorix/notes/body/rtf_writer.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/gui_application.h"

namespace {

using namespace quorix::client::body;

QString utf16(std::string_view bytes) {
  return QString(reinterpret_cast<const QChar*>(bytes.data()), static_cast<qsizetype>(bytes.size() / 2));
}

QByteArray written(const QByteArray& rtf) {
  QTextDocument document;
  readRtf(rtf, document);
  return writeRtf(document);
}

void bodyReachesAFixedPoint(std::string_view body) {
  const QByteArray first = written(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
  const QByteArray second = written(first);
  QX_FUZZ_CHECK(second == first);
}

void textComesBack(const QString& text, const QString& target, const QString& family) {
  QTextDocument document;
  setDefaultBodyFormat(document);
  QTextCharFormat format;
  if (!family.isEmpty()) format.setFontFamilies({family});
  if (!target.isEmpty()) {
    format.setAnchor(true);
    format.setAnchorHref(target);
  }
  QTextCursor(&document).insertText(text, format);
  QTextDocument back;
  readRtf(writeRtf(document), back);
  QX_FUZZ_CHECK(back.toRawText() == document.toRawText());
  const QString shownFamily = family.isEmpty() ? QStringLiteral("Times New Roman") : family;
  for (QTextBlock block = back.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      QX_FUZZ_CHECK(f.fontFamilies().toStringList().value(0) == shownFamily);
      QX_FUZZ_CHECK(f.anchorHref() == target);
      QX_FUZZ_CHECK(f.isAnchor() == !target.isEmpty());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorix::fuzz::guiApplication();
  const quorix::fuzz::FuzzParts parts(data, size);
  bodyReachesAFixedPoint(parts.text(0));
  textComesBack(utf16(parts.text(1)), utf16(parts.text(2)), utf16(parts.text(3)));
  return 0;
}
