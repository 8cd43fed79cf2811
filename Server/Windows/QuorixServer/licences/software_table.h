// The software list of one refresh: the stored titles of swinfo with the
// installations recounted from every machine record file of the database
// folder. The list is built, written back to swinfo, used and dropped
// within one refresh, all under the context's software-info lock; the
// machine record files are counted under its machine-database lock, taken
// after it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/licences/swinfo_file.h"

namespace quorix::server {

struct ServerContext;

// Adds one occurrence to a list in order: to the title that equals name
// without case (its installations + 1, machine + ";" to its PCs), or as a
// new title at its sorted place with installations 1. For one insertion;
// a whole build goes through SoftwareListBuilder.
void InsertToSoftwareList(SoftwareList& list, const std::string& name, const std::string& machine);

// Adds every software name of every machine record file in databasePath,
// in listing order, to the titles already in list (SoftwareListBuilder).
// Each record is read once, one at a time. 0; 0xFFFE when an entry of the
// folder cannot be read as a file (logged), or when the server begins to
// stop (checked between records); the list then holds what was counted so
// far. A record that is malformed is logged and counted up to the fault.
std::uint32_t BuildSoftwareInfoList(ServerContext& context, const std::string& databasePath, SoftwareList& list);

// The refresh: loads swinfo, recounts, writes swinfo and hands the list and
// the written bytes to step. An empty list (no machine record names a title
// and none is stored) writes nothing and hands step the bytes of an empty
// table. 0 when all went well and step returned true; 0xFFFE otherwise (a
// swinfo that is a folder included).
std::uint32_t RefreshSoftwareTable(
    ServerContext& context,
    const std::function<bool(const SoftwareList& list, const std::vector<std::uint8_t>& file)>& step);

}  // namespace quorix::server
