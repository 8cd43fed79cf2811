// Cross-checks with independent readers and a writer installed from Debian:
// python3-olefile (strict mode) and libgsf-bin's gsf read the files we
// write; libgsf through gir1.2-gsf-1 writes version 3 and 4 files that we
// read. Each test skips, naming the package, when its tool is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Platform/compound/compound_test_support.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::compound {
namespace {

using testing::narrow;
using testing::pattern;
using testing::pythonWith;
using testing::readWholeStream;
using testing::runCommand;
using testing::Snapshot;
using testing::takeSnapshot;
using quorix::testing::TempFolder;
using testing::wide;
using testing::writeWholeStream;

// Lists every stream as "path size checksum" lines, sorted, the way the
// independent reader sees the file.
constexpr const char* kOlefileLister = R"PY(
import sys, zlib, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
lines = []
for entry in ole.listdir(streams=True, storages=True):
    path = "/".join(entry)
    if ole.get_type(path) == olefile.STGTY_STREAM:
        data = ole.openstream(path).read()
        lines.append("%s %d %08x" % (path, len(data), zlib.crc32(data)))
    else:
        lines.append("%s <storage>" % path)
print("\n".join(sorted(lines)))
)PY";

std::string writeScript(const TempFolder& dir, const std::string& name, const std::string& text) {
  const std::string path = dir / name;
  std::ofstream(path) << text;
  return path;
}

std::string crcOf(const std::string& bytes);

// The same listing from our own reader.
std::string ourListing(const Snapshot& snapshot) {
  std::vector<std::string> lines;
  for (const auto& [path, contents] : snapshot) {
    if (contents == "<storage>") {
      lines.push_back(path + " <storage>");
    } else {
      lines.push_back(path + " " + std::to_string(contents.size()) + " " + crcOf(contents));
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// CRC-32 as zlib computes it.
std::string crcOf(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08x", crc ^ 0xFFFFFFFFu);
  return text;
}

// A file with every kind of content: sizes at the boundaries, nested
// storages, thousands of elements, renames and destroys.
void fillVaried(Storage& root) {
  for (const std::size_t size : {0, 1, 63, 64, 4095, 4096, 4097, 100000}) {
    ASSERT_EQ(writeWholeStream(root, "S" + std::to_string(size), pattern(size, static_cast<std::uint32_t>(size))),
              Result::ok);
  }
  Storage sub;
  ASSERT_EQ(root.createStorage(u"RemindersData", CreateMode::failIfExists, sub), Result::ok);
  for (int i = 1; i <= 1500; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%9d", i);
    ASSERT_EQ(writeWholeStream(sub, name, pattern(static_cast<std::size_t>(i % 300), i)), Result::ok);
  }
  for (int i = 1; i <= 1500; i += 3) {
    char name[16];
    std::snprintf(name, sizeof name, "R%9d", i);
    ASSERT_EQ(sub.destroyElement(wide(name)), Result::ok);
  }
  ASSERT_EQ(sub.renameElement(u"R        2", u"Renamed"), Result::ok);
  Storage deeper;
  ASSERT_EQ(sub.createStorage(u"C        1", CreateMode::failIfExists, deeper), Result::ok);
  ASSERT_EQ(writeWholeStream(deeper, "R        1", pattern(5000, 1)), Result::ok);
}

// Writes the varied file in the given version and snapshots what it holds.
void writeVariedFile(const std::string& path, std::uint16_t version, Snapshot& contents) {
  FileOptions options;
  options.version = version;
  Storage root;
  ASSERT_EQ(createFile(path, CreateMode::failIfExists, root, options), Result::ok);
  fillVaried(root);
  ASSERT_EQ(root.commit(), Result::ok);
  ASSERT_EQ(takeSnapshot(root, contents), Result::ok);
  ASSERT_EQ(root.release(), Result::ok);
}

struct VersionCase {
  const char* name;
  std::uint16_t version;
};

class ReadByOthers : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ReadByOthers, OlefileStrictModeSeesTheSameTree) {
  const std::string python = pythonWith("olefile");
  if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
  TempFolder dir;
  const std::string path = dir / "varied";
  Snapshot ours;
  writeVariedFile(path, GetParam().version, ours);
  std::string output;
  const std::string script = writeScript(dir, "list.py", kOlefileLister);
  ASSERT_EQ(runCommand(python + " " + script + " " + path + " 2>&1", output), 0) << output;
  EXPECT_EQ(output, ourListing(ours));
}

TEST_P(ReadByOthers, GsfListsEveryElementWithItsSize) {
  std::string output;
  if (runCommand("command -v gsf >/dev/null 2>&1", output) != 0) GTEST_SKIP() << "libgsf-bin is not installed";
  TempFolder dir;
  const std::string path = dir / "varied";
  Snapshot ours;
  writeVariedFile(path, GetParam().version, ours);
  ASSERT_EQ(runCommand("gsf list " + path + " 2>&1", output), 0) << output;
  // gsf prints "f <size> <path>" for streams and "d <size> <path>" for storages.
  std::istringstream lines(output);
  std::string line;
  std::size_t streams = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind;
    std::uint64_t size = 0;
    std::string name;
    if (!(fields >> kind >> size) || kind != "f") continue;
    std::getline(fields, name);
    name = name.substr(name.find_first_not_of(' '));
    ASSERT_EQ(ours.count(name), 1u) << name;
    EXPECT_EQ(ours[name].size(), size) << name;
    ++streams;
  }
  std::size_t expected = 0;
  for (const auto& [p, contents] : ours) expected += contents != "<storage>" ? 1 : 0;
  EXPECT_EQ(streams, expected);
  // And one stream's bytes through gsf cat.
  ASSERT_EQ(runCommand("gsf cat " + path + " S100000", output), 0);
  EXPECT_EQ(output, ours["S100000"]);
}

INSTANTIATE_TEST_SUITE_P(Versions, ReadByOthers,
                         ::testing::Values(VersionCase{"version3", 3}, VersionCase{"version4", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files written by libgsf, in both sector sizes, read back by our reader.
constexpr const char* kGsfWriter = R"PY(
import sys, gi
gi.require_version("Gsf", "1")
from gi.repository import Gsf
def data(size, seed):
    return bytes((i * 31 + seed) & 255 for i in range(size))
sink = Gsf.OutputStdio.new(sys.argv[1])
out = Gsf.OutfileMSOle.new_full(sink, int(sys.argv[2]), 64)
for size in (0, 10, 4095, 4096, 70000):
    child = out.new_child("S%d" % size, False)
    child.write(data(size, size % 251))
    child.close()
storage = out.new_child("Sub", True)
for i in range(300):
    child = storage.new_child("R%9d" % i, False)
    child.write(data(i * 7, i))
    child.close()
storage.close()
out.close()
)PY";

TEST_P(ReadByOthers, FileWrittenByGsfReadsBack) {
  const std::string python =
      pythonWith("gi; gi.require_version(\"Gsf\", \"1\"); from gi.repository import Gsf");
  if (python.empty()) GTEST_SKIP() << "gir1.2-gsf-1 (with python3-gi) is not installed";
  TempFolder dir;
  const std::string path = dir / "fromGsf";
  const std::string script = writeScript(dir, "write.py", kGsfWriter);
  std::string output;
  const int sectorSize = GetParam().version == 4 ? 4096 : 512;
  ASSERT_EQ(runCommand(python + " " + script + " " + path + " " + std::to_string(sectorSize) + " 2>/dev/null",
                       output), 0);
  const auto expect = [](std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed)) & 255);
    return bytes;
  };
  Storage root;
  ASSERT_EQ(openFile(path, Access::readWrite, root), Result::ok);
  Snapshot snapshot;
  ASSERT_EQ(takeSnapshot(root, snapshot), Result::ok);
  EXPECT_EQ(snapshot.size(), 5u + 1u + 300u);
  for (const int size : {0, 10, 4095, 4096, 70000}) {
    EXPECT_EQ(snapshot["S" + std::to_string(size)], expect(static_cast<std::size_t>(size), size % 251)) << size;
  }
  for (int i = 0; i < 300; i += 17) {
    char name[16];
    std::snprintf(name, sizeof name, "Sub/R%9d", i);
    EXPECT_EQ(snapshot[name], expect(static_cast<std::size_t>(i * 7), i)) << name;
  }
  // Our change to their file is read back by us and by olefile.
  ASSERT_EQ(writeWholeStream(root, "added", pattern(3000, 1)), Result::ok);
  ASSERT_EQ(root.destroyElement(u"S70000"), Result::ok);
  ASSERT_EQ(root.release(), Result::ok);
  ASSERT_EQ(openFile(path, Access::read, root), Result::ok);
  Snapshot after;
  ASSERT_EQ(takeSnapshot(root, after), Result::ok);
  EXPECT_EQ(after.size(), snapshot.size());
  const std::string olefile = pythonWith("olefile");
  if (!olefile.empty()) {
    ASSERT_EQ(runCommand(olefile + " " + writeScript(dir, "list.py", kOlefileLister) + " " + path + " 2>&1",
                         output), 0) << output;
    EXPECT_EQ(output, ourListing(after));
  }
}

}  // namespace
}  // namespace quorix::compound
