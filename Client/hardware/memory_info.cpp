// Physical memory: MemTotal of /proc/meminfo, rounded up to the next power
// of two. MemTotal leaves out what the firmware and the kernel keep for
// themselves, so a 16 GB machine reports a little less; the rounding brings
// it back to the installed size.
#include <cmath>
#include <string>

#include "collectors.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

float readMemoryMB(const SystemRoot& root) {
  // Read at every poll: the thread keeps the text's room from one to the next.
  thread_local std::string meminfo;
  if (!root.readFile("/proc/meminfo", meminfo)) return 0.0f;
  double megabytes = 0.0;
  bool found = false;
  forEachLine(meminfo, [&](std::string_view line) {
    std::string_view key;
    std::string_view value;
    if (found || !splitField(line, ':', key, value) || key != "MemTotal") return;
    found = true;
    // "16303568 kB"; the kernel writes no other unit, a bare number is kB too.
    const std::size_t blank = value.find_first_of(" \t");
    const std::string_view number = value.substr(0, blank);
    const std::string_view unit =
        blank == std::string_view::npos ? std::string_view() : trimSpace(value.substr(blank));
    std::uint64_t amount = 0;
    if (!parseUnsigned(number, amount)) return;
    if (unit.empty() || unit == "kB") {
      megabytes = static_cast<double>(amount) / 1024.0;
    } else if (unit == "MB") {
      megabytes = static_cast<double>(amount);
    } else if (unit == "B") {
      megabytes = static_cast<double>(amount) / 1048576.0;
    }
  });
  return static_cast<float>(megabytes);
}

float roundMemoryMB(float mb) {
  for (int i = 0; i < 64; ++i) {
    const float low = std::ldexp(1.0f, i);
    const float high = std::ldexp(1.0f, i + 1);
    if (low < mb && mb < high) return high;
  }
  return mb;
}

void collectMemoryDetails(const SystemRoot& root, float* memoryMB) {
  if (memoryMB == nullptr) return;
  *memoryMB = roundMemoryMB(readMemoryMB(root));
}

}  // namespace quorix::hardware
