// Replays a fuzz target's corpus without the fuzzer: every file named on the
// command line, and every file of every folder named, is handed to
// LLVMFuzzerTestOneInput once, in name order. This is how the normal build
// runs each target's corpus (seeds and the crashes found) as a test; a
// target that crashes, hangs or trips a check ends the test. Fails when no
// input was found at all.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/file_io.h"
#include "Platform/folder_list.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr std::size_t kMaxInputBytes = 1u << 20;

bool replay(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!quorix::platform::readWholeFile(path, kMaxInputBytes, bytes).ok()) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (quorix::platform::pathKind(argument) != quorix::platform::PathKind::Folder) {
      if (!replay(argument)) return 1;
      ++replayed;
      continue;
    }
    std::vector<std::string> names;
    if (!quorix::platform::listFolderNames(argument, names).ok()) return 1;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (!replay(argument + "/" + name)) return 1;
      ++replayed;
    }
  }
  std::printf("%d inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
