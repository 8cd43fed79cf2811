// Checks of typed query and licence fields. Both trim the field in place
// (leading and trailing white space) before they judge it, so an accepted
// field is left in the form the caller stores.
#pragma once

#include <string>

namespace quorix::client {

// True for exactly "*", or for one or more decimal digits.
bool IsCountOrWildcard(std::string& field);

// True for exactly "*", or for digits with at most one '.', not ending in
// '.' (".5" passes, "4." and "." do not).
bool IsDecimalOrWildcard(std::string& field);

}  // namespace quorix::client
