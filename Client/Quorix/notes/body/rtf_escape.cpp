#include "Client/Quorix/notes/body/rtf_escape.h"

#include "Client/Quorix/notes/body/code_pages.h"

namespace quorix::client::body {

namespace {

void appendHexEscape(QByteArray& out, unsigned char byte) {
  static const char digits[] = "0123456789abcdef";
  out.append("\\'");
  out.append(digits[byte >> 4]);
  out.append(digits[byte & 0xF]);
}

void appendUnicodeEscape(QByteArray& out, char16_t c) {
  // \u takes a signed 16-bit number; the "?" is what a reader without
  // Unicode shows, and what ours skips.
  out.append("\\u" + QByteArray::number(static_cast<qint16>(c)) + "?");
}

bool isSyntax(char16_t c) { return c == '\\' || c == '{' || c == '}'; }

}  // namespace

void appendEscapedText(QByteArray& out, const QString& text) {
  for (const QChar qc : text) {
    const char16_t c = qc.unicode();
    if (isSyntax(c)) {
      out.append('\\');
      out.append(static_cast<char>(c));
    } else if (c == '\t') {
      out.append("\\tab ");
    } else if (c == QChar::LineSeparator || c == '\n' || c == '\r') {
      out.append("\\line ");
    } else if (c == 0x00A0) {
      out.append("\\~");
    } else if (c >= 0x20 && c < 0x80) {
      out.append(static_cast<char>(c));
    } else if (const std::optional<unsigned char> byte = c >= 0x80 ? cp1252Byte(c) : std::nullopt) {
      appendHexEscape(out, *byte);
    } else {
      appendUnicodeEscape(out, c);
    }
  }
}

void appendEscapedName(QByteArray& out, const QString& name, char delimiter) {
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    const bool atAnEnd = i == 0 || i == name.size() - 1;
    if (isSyntax(c)) {
      out.append('\\');
      out.append(static_cast<char>(c));
    } else if (c == static_cast<unsigned char>(delimiter) || (c == ' ' && atAnEnd)) {
      appendHexEscape(out, static_cast<unsigned char>(c));
    } else if (c >= 0x20 && c < 0x7F) {
      out.append(static_cast<char>(c));
    } else {
      appendUnicodeEscape(out, c);
    }
  }
}

}  // namespace quorix::client::body
