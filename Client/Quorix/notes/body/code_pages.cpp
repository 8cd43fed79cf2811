#include "Client/Quorix/notes/body/code_pages.h"

#include <QStringDecoder>

#include "Client/Quorix/records/code_page_1252.h"

namespace quorix::client::body {

namespace {

void append1252(QString& text, QByteArrayView bytes) {
  const qsizetype start = text.size();
  text.resize(start + bytes.size());
  QChar* out = text.data() + start;
  for (const char byte : bytes) *out++ = QChar(characterOfCp1252Byte(static_cast<unsigned char>(byte)));
}

const char* codecName(int codePage) {
  switch (codePage) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    default: return nullptr;
  }
}

}  // namespace

int codePageOfCharset(int charset) {
  switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
  }
}

QString decodeCodePage(const QByteArray& bytes, int codePage) {
  QString text;
  appendCodePage(text, bytes, codePage);
  return text;
}

void appendCodePage(QString& text, QByteArrayView bytes, int codePage) {
  if (codePage != kDefaultCodePage) {
    if (const char* name = codecName(codePage)) {
      QStringDecoder decoder(name);
      if (decoder.isValid()) {
        const QString decoded = decoder.decode(bytes);
        if (!decoder.hasError()) {
          text += decoded;
          return;
        }
      }
    }
  }
  append1252(text, bytes);
}

std::optional<unsigned char> cp1252Byte(char16_t c) { return cp1252ByteOf(c); }

}  // namespace quorix::client::body
