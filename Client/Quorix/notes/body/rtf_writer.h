// Writing a note body as rich text: code page 1252 with \u escapes for
// every other character; a font and a colour table of what the text uses;
// paragraphs with their alignment, indents and bullets; runs with their
// font, size, colour, bold, italic, underline and links; pictures as device
// independent bitmaps; attached files as embedded "Package" objects; and
// every group that was read without being shown written back byte for byte.
// Text is always escaped: a backslash or a brace in a note never becomes
// rich-text syntax.
#pragma once

#include <QByteArray>
#include <QTextDocument>

namespace quorix::client::body {

QByteArray writeRtf(const QTextDocument& document);

}  // namespace quorix::client::body
