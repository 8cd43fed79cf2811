// Compound-file timings.
//
//   AddStreamAndCommit/N       one 2 KB stream added to an open store of N
//                              streams, then committed (two fsyncs).
//   OpenAddCommitClose/N       the same with the open and close around it
//                              (opening reads and checks the whole directory).
//   EnumerateAndReadAll/N      open, enumerate and read every stream.
//   OlefileEnumerateAndReadAll/N   the same work by python3-olefile, run as a
//                              process; PythonStartup is that process doing
//                              nothing but importing olefile.
//
// Stores are built once per size in $TMPDIR (or /tmp) and removed at exit.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Platform/compound/compound.h"
#include "Platform/testing/temp_folder.h"

namespace {

using namespace quorix::compound;

std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string elementName(char letter, long n) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%9ld", letter, n);
  return name;
}

class Workspace {
 public:
  // A store of `count` streams of 2 KB, built on first use.
  const std::string& store(long count) {
    auto found = stores_.find(count);
    if (found != stores_.end()) return found->second;
    const std::string path = folder_ / ("store" + std::to_string(count));
    Storage root;
    if (createFile(path, CreateMode::replace, root) == Result::ok) {
      const std::vector<std::uint8_t> bytes(2048, 0x5A);
      for (long i = 1; i <= count; ++i) {
        Stream stream;
        std::size_t done = 0;
        if (root.createStream(wide(elementName('C', i)), CreateMode::replace, stream) != Result::ok ||
            stream.write(bytes.data(), bytes.size(), done) != Result::ok) {
          break;
        }
      }
      (void)root.release();
    }
    return stores_.emplace(count, path).first->second;
  }
  const std::string& folder() const { return folder_.path(); }

 private:
  quorix::testing::TempFolder folder_{"qxbench"};
  std::map<long, std::string> stores_;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

void AddStreamAndCommit(benchmark::State& state) {
  const std::string path = workspace().store(state.range(0));
  const std::string copy = path + ".work";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  Storage root;
  if (openFile(copy, Access::readWrite, root) != Result::ok) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const std::vector<std::uint8_t> bytes(2048, 0x33);
  long next = 1000000;
  for (auto _ : state) {
    Stream stream;
    std::size_t done = 0;
    if (root.createStream(wide(elementName('C', next++)), CreateMode::failIfExists, stream) != Result::ok ||
        stream.write(bytes.data(), bytes.size(), done) != Result::ok || stream.commit() != Result::ok) {
      state.SkipWithError("add failed");
      break;
    }
  }
  (void)root.release();
  std::filesystem::remove(copy);
}
BENCHMARK(AddStreamAndCommit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void OpenAddCommitClose(benchmark::State& state) {
  const std::string path = workspace().store(state.range(0));
  const std::string copy = path + ".work";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  const std::vector<std::uint8_t> bytes(2048, 0x33);
  long next = 1000000;
  for (auto _ : state) {
    Storage root;
    Stream stream;
    std::size_t done = 0;
    if (openFile(copy, Access::readWrite, root) != Result::ok ||
        root.createStream(wide(elementName('C', next++)), CreateMode::failIfExists, stream) != Result::ok ||
        stream.write(bytes.data(), bytes.size(), done) != Result::ok || stream.release() != Result::ok ||
        root.release() != Result::ok) {
      state.SkipWithError("add failed");
      break;
    }
  }
  std::filesystem::remove(copy);
}
BENCHMARK(OpenAddCommitClose)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void EnumerateAndReadAll(benchmark::State& state) {
  const std::string path = workspace().store(state.range(0));
  std::vector<std::uint8_t> buffer(4096);
  for (auto _ : state) {
    Storage root;
    std::vector<ElementInfo> children;
    if (openFile(path, Access::read, root) != Result::ok || root.enumerate(children) != Result::ok) {
      state.SkipWithError("cannot open the store");
      break;
    }
    std::uint64_t total = 0;
    for (const ElementInfo& child : children) {
      Stream stream;
      std::size_t done = 0;
      if (root.openStream(child.name, Access::read, stream) != Result::ok ||
          stream.read(buffer.data(), buffer.size(), done) != Result::ok) {
        state.SkipWithError("read failed");
        return;
      }
      total += done;
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(EnumerateAndReadAll)->Arg(10000)->Unit(benchmark::kMillisecond);

constexpr const char* kOlefileReader = R"PY(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
total = 0
for entry in ole.listdir():
    total += len(ole.openstream(entry).read())
print(total)
)PY";

bool runQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void OlefileEnumerateAndReadAll(benchmark::State& state) {
  if (!runQuietly("/usr/bin/python3 -c 'import olefile'")) {
    state.SkipWithError("python3-olefile is not installed");
    return;
  }
  const std::string path = workspace().store(state.range(0));
  const std::string script = workspace().folder() + "/read.py";
  std::ofstream(script) << kOlefileReader;
  for (auto _ : state) {
    if (!runQuietly("/usr/bin/python3 " + script + " " + path)) {
      state.SkipWithError("olefile failed");
      break;
    }
  }
}
BENCHMARK(OlefileEnumerateAndReadAll)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void PythonStartup(benchmark::State& state) {
  for (auto _ : state) {
    if (!runQuietly("/usr/bin/python3 -c 'import olefile'")) {
      state.SkipWithError("python3-olefile is not installed");
      break;
    }
  }
}
BENCHMARK(PythonStartup)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
