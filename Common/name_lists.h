// Lists of PC names as notes carry them on the wire and on disk: names
// joined by ";", empty items meaning nothing. PC names compare without
// regard to ASCII case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorix {

// The names of the list in order, split at ";", empty items left out.
std::vector<std::string> splitNameList(std::string_view list);

// True when a and b are equal ignoring ASCII case.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quorix
