// The number a dialog's numeric field holds, read as the field gives it:
// decimal digits with optional blanks around them, nothing else.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorix::server {

// True with the value when text holds an unsigned number of at most max.
bool readUnsignedField(std::string_view text, std::uint32_t max, std::uint32_t& out);

}  // namespace quorix::server
