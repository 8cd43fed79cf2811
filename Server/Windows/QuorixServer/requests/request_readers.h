// Readers of the counted payloads that follow a request code. Each checks
// the counts it reads against a cap before it allocates anything, receives
// with the request's time-out, and logs its failure (severity 19); the
// caller then abandons the request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

struct ServerContext;

// The inventory after SYSTEM_INFO: u16 item count, then per item a u16
// length and that many bytes. Rebuilt as it came (count, then length and
// bytes of every item, empty items included). Its length travels on as a
// u16, so an inventory of more than kMaxInventoryBufferBytes is refused,
// not cut. False, with nothing to store, also for the code alone (a client
// that could not build its inventory), which is logged once per PC
// (bare_inventory_answers.h).
bool ReadInventory(ServerContext& context, TcpRequest& request, std::vector<std::uint8_t>& inventory);

// The QueryBuffer after QUERY_REQUEST: u32 length Q (at most
// kMaxQueryRequestBytes), then Q bytes.
bool ReadQueryBuffer(ServerContext& context, TcpRequest& request, std::vector<std::uint8_t>& query);

// The machine name after MACHINE_INFO: u16 length, then the name. A name
// longer than a host name can be (kMaxMachineNameBytes) is refused; a name
// that cannot name a machine is answered as an unknown machine.
bool ReadMachineName(ServerContext& context, TcpRequest& request, std::string& name);

}  // namespace quorix::server
