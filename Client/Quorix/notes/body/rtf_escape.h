// How text is put into rich text so that reading it gives exactly that text
// back. Everything written is ASCII: characters of code page 1252 above
// 0x7F as \'hh, all others (control characters included) as \uN followed by
// "?" for readers without Unicode; a backslash or a brace never becomes
// rich-text syntax.
#pragma once

#include <QByteArray>
#include <QString>

namespace quorix::client::body {

// Text of the body: tabs as \tab, line separators as \line, no-break
// spaces as \~.
void appendEscapedText(QByteArray& out, const QString& text);

// A font's name in the font table or a link's target in a field
// instruction: printable ASCII as it is, except the delimiter that ends the
// name there (";" or the double quote) and a blank at either end (which the
// reader trims), both as \'hh; every other character as \uN.
void appendEscapedName(QByteArray& out, const QString& name, char delimiter);

}  // namespace quorix::client::body
