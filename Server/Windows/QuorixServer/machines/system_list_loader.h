// Filling the system list from the database folder: every machine that has
// a record file and is not listed yet is added under the computer name its
// record holds, with the record's IP address and the state SYSTEM_PINGED.
#pragma once

#include <string>

namespace quorix::server {

struct ServerContext;

// Lists the database folder and loads every record file.
void UploadDBToSystemList(ServerContext& context);
// Loads one record file of the database folder.
void UploadDBFileToSystemList(ServerContext& context, const std::string& fileName);

}  // namespace quorix::server
