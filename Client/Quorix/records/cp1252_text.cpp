#include "Client/Quorix/records/cp1252_text.h"

#include <QStringDecoder>

#include "Client/Quorix/records/code_page_1252.h"

namespace quorix::client {

namespace {

// The character at i and the number of UTF-16 units it takes; a lone
// surrogate is a character of its own, which no byte stands for.
char32_t characterAt(QStringView text, qsizetype i, qsizetype& units) {
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    units = 2;
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  units = 1;
  return c.unicode();
}

}  // namespace

QString fromCp1252(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char byte : bytes) *out++ = QChar(client::characterOfCp1252Byte(static_cast<unsigned char>(byte)));
  return text;
}

QString fromCp1252OrUtf8(std::string_view bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return utf8.hasError() ? fromCp1252(bytes) : text;
}

std::string toCp1252(QStringView text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  qsizetype units = 1;
  for (qsizetype i = 0; i < text.size(); i += units) {
    const std::optional<unsigned char> byte = client::cp1252ByteOf(characterAt(text, i, units));
    bytes.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return bytes;
}

qsizetype firstCharacterOutsideCp1252(QStringView text) {
  qsizetype units = 1;
  for (qsizetype i = 0; i < text.size(); i += units) {
    if (!client::cp1252ByteOf(characterAt(text, i, units))) return i;
  }
  return -1;
}

}  // namespace quorix::client
