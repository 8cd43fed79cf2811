// Filling the system list from the database folder: every machine that has
// a record file and is not listed yet is added under the computer name its
// record holds, with the record's IP address and the state SYSTEM_PINGED.
#pragma once

#include <stop_token>
#include <string>

namespace quorix::server {

// Lists the database folder and loads every record file.
void UploadDBToSystemList();
// Loads one record file of the database folder.
void UploadDBFileToSystemList(const std::string& fileName);

// Stands in for network discovery until the server has it: its first (and
// only) pass loads the database folder into the list, then it marks the
// first discovery pass ended.
void DiscoverFromDatabaseOnly(std::stop_token stop);

}  // namespace quorix::server
