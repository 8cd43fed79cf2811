// 8-bit text of rich text and its code pages. Notes are written in Windows
// code page 1252; bytes of a font with another character set are decoded in
// that set's code page when the system knows it, else as 1252.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorix::client::body {

inline constexpr int kDefaultCodePage = 1252;

// The code page of a font's \fcharset (0 for the document's own).
int codePageOfCharset(int charset);
// Bytes of that code page as text.
QString decodeCodePage(const QByteArray& bytes, int codePage);
// The same, appended to `text` (which keeps its room between calls).
void appendCodePage(QString& text, QByteArrayView bytes, int codePage);
// The 1252 byte of a character; nothing when 1252 has no such character.
std::optional<unsigned char> cp1252Byte(char16_t c);

}  // namespace quorix::client::body
