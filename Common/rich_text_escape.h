// Text put into rich text by programs that write it by hand (the server's
// receipt and alert notes, the note-sending library's plain-text frame):
// "\", "{" and "}" get a backslash, and every byte outside printable ASCII
// is written as \'hh, so no text ever becomes rich-text syntax.
#pragma once

#include <string>
#include <string_view>

namespace quorix {

std::string escapeRichText(std::string_view text);

}  // namespace quorix
