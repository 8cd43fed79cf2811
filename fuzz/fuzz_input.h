// What the fuzz targets share: splitting one input into the several inputs
// a target needs, and a folder of their own for targets that read files.
//
// An input is cut at every "QXQX" into parts, in order; parts past the last
// cut are empty. The seed corpora are made with the same separator, so the
// fuzzer's mutations keep most parts where they were.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/files/file_io.h"

namespace quorix::fuzz {

inline constexpr std::string_view kPartSeparator = "QXQX";

class FuzzParts {
 public:
  FuzzParts(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (;;) {
      const std::size_t cut = all.find(kPartSeparator, start);
      parts_.push_back(all.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
      if (cut == std::string_view::npos) break;
      start = cut + kPartSeparator.size();
    }
  }

  // The index-th part; empty when the input has fewer.
  std::span<const std::uint8_t> bytes(std::size_t index) const {
    const std::string_view part = text(index);
    return {reinterpret_cast<const std::uint8_t*>(part.data()), part.size()};
  }
  std::vector<std::uint8_t> copy(std::size_t index) const {
    const std::span<const std::uint8_t> part = bytes(index);
    return {part.begin(), part.end()};
  }
  std::string_view text(std::size_t index) const { return index < parts_.size() ? parts_[index] : std::string_view(); }
  std::size_t count() const { return parts_.size(); }

 private:
  std::vector<std::string_view> parts_;
};

// Joins parts with the separator, as the seeds are made.
inline std::vector<std::uint8_t> joinParts(const std::vector<std::vector<std::uint8_t>>& parts) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.insert(out.end(), kPartSeparator.begin(), kPartSeparator.end());
    out.insert(out.end(), parts[i].begin(), parts[i].end());
  }
  return out;
}

inline std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Writes a file with exactly these bytes (what a target reads back).
inline void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  platform::File file;
  if (!platform::openFile(path, platform::OpenMode::WriteEmptied, file).ok()) return;
  (void)file.writeAll(bytes.data(), bytes.size());
}

}  // namespace quorix::fuzz

// A property every input must keep (a round trip, a bound): a violation
// ends the run like a crash, with the line that found it.
#define QX_FUZZ_CHECK(condition)                                                            \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

// The entry every target defines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
