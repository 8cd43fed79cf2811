// The licence-tracking table "swinfo" in the server's own folder: u32
// reserved (0), u32 entry count, then per title a SoftwareInfoEntry: u8
// alert flag, u16 name length and name, u32 installations, u32 licences,
// u32 alert limit, u32 PCs length and the PCs ("name;" per occurrence),
// little-endian and byte-packed. The entries are in ascending order of name
// compared without case; the same entry bytes travel in the
// GET_SOFTWARE_INFO reply.
//
// Invariants:
//   - the caller holds the context's software-info lock around every call here;
//   - the file is always replaced whole through a temporary copy, so a
//     failed write (or an update that fails halfway) never leaves a
//     half-written table behind;
//   - every length and count read from the file is checked against what
//     remains before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorix::server {

struct ServerContext;

inline constexpr const char* kSoftwareInfoFileName = "swinfo";
// The largest table read back (tens of thousands of titles on hundreds of PCs).
inline constexpr std::size_t kMaxSoftwareInfoBytes = 256u << 20;

// SwNode: one title of the table.
struct SwNode {
  std::uint8_t alertFlag = 0;
  std::string name;
  std::uint32_t installations = 0;
  std::uint32_t licences = 0;
  std::uint32_t alertLimit = 0;
  std::string pcs;  // "machine;" per occurrence
};
using SoftwareList = std::vector<SwNode>;

// One row of a SET_SOFTWARE_INFO request.
struct SoftwareEntryUpdate {
  std::uint8_t alertFlag = 0;
  std::string name;
  std::uint32_t licences = 0;
  std::uint32_t alertLimit = 0;
};

std::string softwareInfoFilePath(ServerContext& context);

// 1 when swinfo exists and is not a folder; 0 when it does not exist;
// 0xFFFE when it is a folder (logged).
std::uint32_t IsSoftwareInfoPresent(ServerContext& context);

// Appends the stored titles to list with their flag, name, licences and
// alert limit (installations 0, PCs empty). 0, or 1 when the file cannot be
// read or is malformed (logged; list then holds the titles read so far).
std::uint32_t ReadSoftwareInfoDb(ServerContext& context, SoftwareList& list);

// The whole file for list.
std::vector<std::uint8_t> encodeSoftwareInfo(const SoftwareList& list);

// Replaces swinfo with list and hands back the bytes written. 0 once the new
// file is in place (config/store_file.h); 1 when the list is empty (nothing
// written) or the write failed before that (logged, old file kept).
std::uint32_t WriteSoftwareInfoDb(ServerContext& context, const SoftwareList& list, std::vector<std::uint8_t>& written);

// The index of the first row named exactly name: 1 and index, or 0.
int FindSoftwareEntry(const std::string& name, const std::vector<SoftwareEntryUpdate>& rows, std::size_t& index);

// Sets licences, alert limit and alert flag of every stored title that a
// row names exactly (the first such row wins); installations, PCs and the
// set of titles never change. 0 when every row found its title; 0xFFFE
// when some did not (the others are applied and stored) or when the file
// cannot be read, is malformed or cannot be replaced (nothing changed).
std::uint32_t ModifySoftwareInfoDatabase(ServerContext& context, const std::vector<SoftwareEntryUpdate>& rows);

}  // namespace quorix::server
