// The server's readers of what follows a request code, fed the input as a
// client's bytes over a connection that then ends: the inventory of
// SYSTEM_INFO, the query buffer of QUERY_REQUEST, the machine name of
// MACHINE_INFO, the login block of the licence requests, the rows of
// SET_SOFTWARE_INFO (applied to a small stored table) and a whole note of
// MESSAGE (its body file removed again). The first byte picks the reader.
#include "Platform/network/socket.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/licences/login.h"
#include "Server/Windows/QuorixServer/licences/software_requests.h"
#include "Server/Windows/QuorixServer/licences/swinfo_file.h"
#include "Server/Windows/QuorixServer/machines/machine_names.h"
#include "Server/Windows/QuorixServer/relay/message_record.h"
#include "Server/Windows/QuorixServer/relay/note_reader.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/requests/request_readers.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/peer_bytes.h"
#include "fuzz/server_folder.h"

namespace {

using namespace quorix;
using namespace quorix::server;

void storedTable(ServerContext& context) {
  SoftwareList list(2);
  list[0].name = "Editor";
  list[1].name = "Viewer";
  std::vector<std::uint8_t> written;
  (void)WriteSoftwareInfoDb(context, list, written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::ServerFolder& folder = fuzz::serverFolder();
  ServerContext& context = folder.context();
  platform::Socket socket;
  if (!fuzz::connectionWith({data + 1, size - 1}, socket)) return 0;
  TcpRequest request(std::move(socket), 0x7F000001, std::chrono::milliseconds(1000));
  switch (data[0] % 6) {
    case 0: {
      std::vector<std::uint8_t> inventory;
      if (ReadInventory(context, request, inventory)) QX_FUZZ_CHECK(inventory.size() <= 0xFFFF + 2);
      break;
    }
    case 1: {
      std::vector<std::uint8_t> query;
      (void)ReadQueryBuffer(context, request, query);
      break;
    }
    case 2: {
      std::string name;
      if (ReadMachineName(context, request, name)) QX_FUZZ_CHECK(name.size() <= kMaxMachineNameBytes);
      break;
    }
    case 3: {
      std::string user, hash;
      (void)ReadUserPassword(context, request, user, hash);
      break;
    }
    case 4:
      storedTable(context);
      (void)SetSoftwareInfo(context, request);
      break;
    default: {
      MessageRecord record;
      if (ReadDataToMessageRecord(context, request, record) == 0) deleteBodyFile(context, record.bodyPath);
      break;
    }
  }
  return 0;
}
