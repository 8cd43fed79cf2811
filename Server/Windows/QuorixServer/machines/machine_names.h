// Which names the server takes for a PC. A name arrives from the network (a
// client's announcement, a query, a note's recipients) or from the hosts
// database, and ends up in the lists the server keeps and sends, on log
// lines and as the name of the PC's record file.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorix::server {

// The longest PC name kept: a host name's limit.
inline constexpr std::size_t kMaxMachineNameBytes = 255;

// True when name can stand as one PC in the lists kept and sent (joined by
// ";", the failed lists also by ","), on a line of a log, and as one
// element of a path: not empty, at most kMaxMachineNameBytes, no ";" or
// ",", no control character (below 0x20, and 0x7F), no "/" or "\", not
// "." and without "..".
bool isListableMachineName(std::string_view name);

}  // namespace quorix::server
