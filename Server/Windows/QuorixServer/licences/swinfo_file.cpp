#include "Server/Windows/QuorixServer/licences/swinfo_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/store_file.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

void logSoftwareInfoFailure(ServerContext& context, const char* function, const char* message, int errorNumber) {
  WriteErrorLog(context, quotedFunction(function), message, softwareInfoFilePath(context), errorNumber);
}

// Where one stored entry's fields sit in the file.
struct EntryPlace {
  std::size_t start = 0;         // the alert flag
  std::size_t licencesAt = 0;    // licences, then the alert limit
  SwNode node;
};

// Walks every entry of the file's bytes. False when a field runs past the
// end; places then holds the entries read whole.
bool walkEntries(const std::vector<std::uint8_t>& bytes, std::vector<EntryPlace>& places) {
  ByteReader in(bytes);
  std::uint32_t reserved = 0, count = 0;
  if (in.readU32(reserved) != DecodeError::None || in.readU32(count) != DecodeError::None) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    EntryPlace place;
    place.start = in.position();
    SwNode& n = place.node;
    if (in.readU8(n.alertFlag) != DecodeError::None || in.readString16(n.name) != DecodeError::None ||
        in.readU32(n.installations) != DecodeError::None) {
      return false;
    }
    place.licencesAt = in.position();
    if (in.readU32(n.licences) != DecodeError::None || in.readU32(n.alertLimit) != DecodeError::None ||
        in.readString32(n.pcs, in.remaining()) != DecodeError::None) {
      return false;
    }
    places.push_back(std::move(place));
  }
  return true;
}

bool readSoftwareInfoBytes(ServerContext& context, const char* function, std::vector<std::uint8_t>& bytes) {
  const platform::FileStatus read =
      platform::readWholeFile(softwareInfoFilePath(context), kMaxSoftwareInfoBytes, bytes);
  if (read.ok()) return true;
  logSoftwareInfoFailure(context, function, "Error opening Software info database file", read.error);
  return false;
}

// The local time as ctime() writes it, without its line end.
std::string localTimeText(ServerContext& context) {
  const std::time_t now = context.clock->now();
  char text[32] = {};
  if (::ctime_r(&now, text) == nullptr) return {};
  text[std::strcspn(text, "\n")] = '\0';
  return text;
}

}  // namespace

std::string softwareInfoFilePath(ServerContext& context) {
  return serverFilePath(context.settings.current(), kSoftwareInfoFileName);
}

std::uint32_t IsSoftwareInfoPresent(ServerContext& context) {
  switch (platform::pathKind(softwareInfoFilePath(context))) {
    case platform::PathKind::Missing: return 0;
    case platform::PathKind::Folder:
      logSoftwareInfoFailure(context, "IsSoftwareInfoPresent", "Software Info file exist as a directory", EISDIR);
      return kResultError;
    default: return 1;
  }
}

std::uint32_t ReadSoftwareInfoDb(ServerContext& context, SoftwareList& list) {
  std::vector<std::uint8_t> bytes;
  if (!readSoftwareInfoBytes(context, "ReadSoftwareInfoDb", bytes)) return 1;
  std::vector<EntryPlace> places;
  const bool whole = walkEntries(bytes, places);
  for (EntryPlace& place : places) {
    SwNode node = std::move(place.node);
    node.installations = 0;
    node.pcs.clear();
    list.push_back(std::move(node));
  }
  if (whole) return 0;
  logSoftwareInfoFailure(context, "ReadSoftwareInfoDb", "Error reading from Software info database file", EILSEQ);
  return 1;
}

std::vector<std::uint8_t> encodeSoftwareInfo(const SoftwareList& list) {
  ByteWriter out;
  out.writeU32(0);
  out.writeU32(static_cast<std::uint32_t>(list.size()));
  for (const SwNode& node : list) {
    out.writeU8(node.alertFlag);
    // Names come from u16-counted fields, so they always fit.
    (void)out.writeString16(node.name);
    out.writeU32(node.installations);
    out.writeU32(node.licences);
    out.writeU32(node.alertLimit);
    out.writeString32(node.pcs);
  }
  return out.take();
}

std::uint32_t WriteSoftwareInfoDb(ServerContext& context, const SoftwareList& list,
                                  std::vector<std::uint8_t>& written) {
  if (list.empty()) return 1;
  written = encodeSoftwareInfo(list);
  const platform::FileStatus status =
      replaceStoreFile(context, "WriteSoftwareInfoDb", softwareInfoFilePath(context), written);
  if (status.ok()) return 0;
  logSoftwareInfoFailure(context, "WriteSoftwareInfoDb", "Error writing to Software info database file", status.error);
  return 1;
}

int FindSoftwareEntry(const std::string& name, const std::vector<SoftwareEntryUpdate>& rows, std::size_t& index) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name == name) {
      index = i;
      return 1;
    }
  }
  return 0;
}

std::uint32_t ModifySoftwareInfoDatabase(ServerContext& context, const std::vector<SoftwareEntryUpdate>& rows) {
  std::vector<std::uint8_t> bytes;
  if (!readSoftwareInfoBytes(context, "ModifySoftwareInfoDatabase", bytes)) return kResultError;
  std::vector<EntryPlace> places;
  if (!walkEntries(bytes, places)) {
    logSoftwareInfoFailure(context, "ModifySoftwareInfoDatabase", "Error reading from Software info database file",
                           EILSEQ);
    return kResultError;
  }
  // The changes are made to a copy of the file's bytes, so everything a row
  // does not name stays byte for byte, and stored as one replacement.
  std::size_t remaining = rows.size();
  std::vector<std::string> updated;
  for (const EntryPlace& place : places) {
    if (remaining == 0) break;
    std::size_t index = 0;
    if (FindSoftwareEntry(place.node.name, rows, index) != 1) continue;
    const SoftwareEntryUpdate& row = rows[index];
    bytes[place.start] = row.alertFlag;
    storeU32(bytes.data() + place.licencesAt, row.licences);
    storeU32(bytes.data() + place.licencesAt + 4, row.alertLimit);
    updated.push_back(place.node.name);
    --remaining;
  }
  if (!updated.empty()) {
    const platform::FileStatus status =
        replaceStoreFile(context, "ModifySoftwareInfoDatabase", softwareInfoFilePath(context), bytes);
    if (!status.ok()) {
      logSoftwareInfoFailure(context, "ModifySoftwareInfoDatabase", "Error writing to Software info database file",
                             status.error);
      return kResultError;
    }
    const std::string when = localTimeText(context);
    for (const std::string& name : updated) {
      WriteMsgLog(context, EventLog::Client, "ModifySoftwareInfoDatabase",
                  "<" + when + "> - Updated SW Entry <" + escapeLogText(name) + ">\n");
    }
  }
  return remaining == 0 ? 0 : kResultError;
}

}  // namespace quorix::server
