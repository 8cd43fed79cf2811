#include "Platform/compound/parsed_cache.h"

#include <map>
#include <mutex>
#include <utility>

namespace quorix::compound::detail {

namespace {

// Room for the tables of a few folders of tens of thousands of elements.
constexpr std::size_t kBudgetBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxFiles = 64;

struct Kept {
  ParsedFile parsed;
  std::size_t bytes = 0;
  std::uint64_t lastUse = 0;
};

using FileKey = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

struct Cache {
  std::mutex mutex;
  std::map<FileKey, Kept> files;
  std::size_t bytes = 0;
  std::uint64_t clock = 0;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

FileKey keyOf(const FileStamp& stamp) { return {stamp.device, stamp.inode}; }

// What the tables occupy, roughly: entries with their names, and the tables.
std::size_t sizeOf(const ParsedFile& parsed) {
  const SectorTables& s = parsed.sectors;
  const DirectoryTables& d = parsed.directory;
  const std::size_t words = s.fat.size() + s.fatSectors.size() + s.difatSectors.size() + s.miniFat.size() +
                            s.miniFatSectors.size() + s.directory.size() + s.miniStream.sectors.size() +
                            d.parent.size();
  return sizeof(ParsedFile) + words * sizeof(std::uint32_t) + d.entries.size() * (sizeof(DirEntry) + 64) +
         d.freeEntries.size() * 48;
}

void erase(Cache& c, std::map<FileKey, Kept>::iterator at) {
  c.bytes -= at->second.bytes;
  c.files.erase(at);
}

}  // namespace

bool takeParsedFile(const FileStamp& stamp, const HeaderBytes& header, ParsedFile& out) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  const auto found = c.files.find(keyOf(stamp));
  if (found == c.files.end()) return false;
  const bool same = found->second.parsed.stamp == stamp && found->second.parsed.header == header;
  if (same) out = std::move(found->second.parsed);
  erase(c, found);
  return same;
}

void keepParsedFile(ParsedFile&& parsed) {
  Cache& c = cache();
  const std::size_t bytes = sizeOf(parsed);
  std::lock_guard lock(c.mutex);
  if (const auto old = c.files.find(keyOf(parsed.stamp)); old != c.files.end()) erase(c, old);
  if (bytes > kBudgetBytes) return;
  while (!c.files.empty() && (c.bytes + bytes > kBudgetBytes || c.files.size() >= kMaxFiles)) {
    auto oldest = c.files.begin();
    for (auto it = c.files.begin(); it != c.files.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    erase(c, oldest);
  }
  const FileKey key = keyOf(parsed.stamp);
  Kept& kept = c.files[key];
  kept.parsed = std::move(parsed);
  kept.bytes = bytes;
  kept.lastUse = ++c.clock;
  c.bytes += bytes;
}

void forgetParsedFiles() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.files.clear();
  c.bytes = 0;
}

std::size_t parsedFileCount() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.files.size();
}

}  // namespace quorix::compound::detail
