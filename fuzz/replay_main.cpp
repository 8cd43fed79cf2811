// Replays fuzz targets' corpora without the fuzzer. The normal build links
// every target into this one program, each target's LLVMFuzzerTestOneInput
// renamed to an entry of its own; the build lists the entries by name
// (replay_entries.h):
//
//   fuzz_replay <target> <file or folder>...
//
// Every file named, and every file of every folder named, is handed to the
// target's entry once, in name order. This is how the normal build runs each
// target's corpus (seeds and the crashes found) as a test; a target that
// crashes, hangs or trips a check ends the test. Fails for an unknown target
// and when no input was found at all.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"
#include "fuzz/replay_entries.h"

namespace {

constexpr std::size_t kMaxInputBytes = 1u << 20;

bool replay(quorix::fuzz::ReplayEntry entry, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!quorix::platform::readWholeFile(path, kMaxInputBytes, bytes).ok()) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  entry(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <target> <file or folder>...\n", argv[0]);
    return 1;
  }
  quorix::fuzz::ReplayEntry entry = nullptr;
  for (std::size_t i = 0; i < quorix::fuzz::kReplayTargetCount; ++i) {
    if (std::strcmp(quorix::fuzz::kReplayTargets[i].name, argv[1]) == 0) entry = quorix::fuzz::kReplayTargets[i].entry;
  }
  if (entry == nullptr) {
    std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
    return 1;
  }
  int replayed = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (quorix::platform::pathKind(argument) != quorix::platform::PathKind::Folder) {
      if (!replay(entry, argument)) return 1;
      ++replayed;
      continue;
    }
    std::vector<std::string> names;
    if (!quorix::platform::listFolderNames(argument, names).ok()) return 1;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (!replay(entry, argument + "/" + name)) return 1;
      ++replayed;
    }
  }
  std::printf("%d inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
