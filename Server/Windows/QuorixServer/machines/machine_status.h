// MachineStatusReply: every machine of the system list with the Windows name
// from its record file and its state.
//
//   u16 MACHINE_STATUS, u16 entry count, u16 byte length of the entries,
//   then per machine: name (u16 length + bytes), Windows name (u16 length +
//   bytes; empty without a readable record), u16 state.
//
// Both totals are u16: a list whose entries would not fit them ends with
// the last entry that fits, so the counts always match what follows.
#pragma once

#include <cstdint>
#include <vector>

namespace quorix::server {

struct ServerContext;

bool ConstructStatusBuffer(ServerContext& context, std::vector<std::uint8_t>& reply);

}  // namespace quorix::server
