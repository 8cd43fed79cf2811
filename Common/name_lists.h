// Lists of PC names as notes carry them on the wire and on disk: names
// joined by ";", empty items meaning nothing. PC names compare without
// regard to ASCII case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorix {

// The names of the list in order, split at ";", empty items left out.
std::vector<std::string> splitNameList(std::string_view list);

// True when a and b are equal ignoring ASCII case.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// The longest PC name kept: a host name's limit.
inline constexpr std::size_t kMaxMachineNameBytes = 255;

// True when name can stand as one PC in the lists kept and sent (joined by
// ";", the failed lists also by ","), on a line of a log, and as one
// element of a path: not empty, at most kMaxMachineNameBytes, no ";" or
// ",", no control character (below 0x20, and 0x7F), no "/" or "\", not
// "." and without "..".
bool isListableMachineName(std::string_view name);

}  // namespace quorix
