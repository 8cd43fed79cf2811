#include "Server/Windows/QuorixServer/machines/machine_status.h"

#include <optional>
#include <string>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/machines/machine_database.h"
#include "Server/Windows/QuorixServer/machines/machine_record_fields.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"

namespace quorix::server {

bool ConstructStatusBuffer(ServerContext& context, std::vector<std::uint8_t>& reply) {
  // Besides the broadcast the handler sends first: a poll of this machine itself.
  SendBroadcastMessage(context, STATUS_POLL, context.endpoints.clientUdpPort, platform::kAnyAddress);

  const std::string databasePath = context.settings.current().databasePath;
  ByteWriter entries;
  std::uint16_t count = 0;
  for (const SystemNode& node : context.systems.snapshot()) {
    std::optional<std::string> osName;
    std::string path;
    if (machineRecordPath(databasePath, node.sysname, path)) GetInfoFromBuffer(context, path, osName, SYSINFO_OS_NAME);
    ByteWriter entry;
    if (!entry.writeString16(node.sysname) || !entry.writeString16(osName.value_or(std::string()))) continue;
    entry.writeU16(node.state);
    if (count == 0xFFFF || entries.size() + entry.size() > 0xFFFF) break;
    entries.writeBytes(entry.bytes().data(), entry.size());
    ++count;
  }
  ByteWriter out;
  out.writeU16(MACHINE_STATUS);
  out.writeU16(count);
  out.writeU16(static_cast<std::uint16_t>(entries.size()));
  out.writeBytes(entries.bytes().data(), entries.size());
  reply = out.take();
  return true;
}

}  // namespace quorix::server
