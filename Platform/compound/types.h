// Value types of the compound-file interface shared by storages and streams.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorix::compound {

// How an element or file is opened. Every open is exclusive: nobody else
// opens the same file or element until this one is released.
enum class Access { read, readWrite };

// What creating does when the name exists: fail with alreadyExists, or
// replace the existing file or element.
enum class CreateMode { failIfExists, replace };

enum class SeekOrigin { begin, current, end };

enum class ElementType : std::uint8_t { storage = 1, stream = 2, root = 5 };

using ClassId = std::array<std::uint8_t, 16>;

struct ElementInfo {
  std::u16string name;
  ElementType type = ElementType::stream;
  std::uint64_t size = 0;  // streams only
  ClassId clsid{};
  std::uint32_t stateBits = 0;
  std::uint64_t created = 0;   // FILETIME as stored; 0 when not set
  std::uint64_t modified = 0;
};

struct FileOptions {
  // Direct (false): a commit of any element, and the release of the file's
  // last handle, write every pending change to the file.
  // Transacted (true): changes reach the file only when the root storage
  // commits; revert on the root and a release without commit drop them.
  bool transacted = false;
  // Format version of a new file: 3 (512-byte sectors) or 4 (4096).
  std::uint16_t version = 3;
};

}  // namespace quorix::compound
