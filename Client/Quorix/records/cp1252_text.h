// The windows' text of the client's 8-bit fields: every window, dialog and
// list that shows or takes a subject, an address list, a folder name, a
// reminder, a PC name or a licence title converts it here, in code page
// 1252 (records/code_page_1252.h). Qt Core only, so that code without
// widgets can use it too.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace quorix::client {

// The text of an 8-bit field.
QString fromCp1252(std::string_view bytes);

// The 8-bit field of a text. A character code page 1252 has no byte for (a
// surrogate pair counts as one) becomes '?': the fields a user types into
// refuse such characters (cp1252_field.h), so only texts that come from
// elsewhere (a font's name) can hold one.
std::string toCp1252(QStringView text);

// A text that may come from either side: the system's own 8-bit texts, or
// the operating system's and loaded libraries' UTF-8 (a file's path, a
// loader's error). Message boxes show both. Well-formed UTF-8 reads as
// UTF-8, anything else as code page 1252; ASCII reads the same either way,
// and 8-bit text with characters above 0x7F is well-formed UTF-8 only by
// rare chance ("Ã©").
QString fromCp1252OrUtf8(std::string_view bytes);

// Where the first character of text lies that code page 1252 has no byte
// for; -1 when it holds every one.
qsizetype firstCharacterOutsideCp1252(QStringView text);

}  // namespace quorix::client
