// The server's work for one QUERY_REQUEST: the database folder's listing as a
// MachineList, the query library's filtering of it, and the reply text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorix::server {

struct ServerContext;
struct TcpRequest;

// The names of the folder's machine records (every entry but the hidden
// ones, such as the record writer's staging folder), sorted and joined by
// ";" without a trailing ";". An entry whose name would split the list
// (isListableMachineName) is left out, and named in *refused when given.
// False when the folder cannot be listed (*error, when given, then holds
// the errno).
bool ListMachineFolder(const std::string& folder, std::string& machineList, int* error = nullptr,
                       std::vector<std::string>* refused = nullptr);

// Cuts a ";"-joined list after its last whole name that fits maxBytes.
// True when it had to cut.
bool CutMachineListToFit(std::string& machineList, std::size_t maxBytes);

// Lists the database folder, runs the query through the query library and
// fills result with the matching names, cut to fit the reply's u16 length
// (the cut is logged). Each machine the query left out because its record
// is missing or damaged gets a line in server.log. 0 when the query ran; 1 when it failed (logged), and
// the caller answers QUERY_FAILED.
int QuorixQueryDatabase(ServerContext& context, const std::vector<std::uint8_t>& queryBuffer, const TcpRequest& request,
                        std::string& result);

}  // namespace quorix::server
