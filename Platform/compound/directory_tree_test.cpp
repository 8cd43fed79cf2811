// Element names and the red-black directory tree: ordering, validation, and
// trees that stay valid red-black trees on disk through random adds,
// renames and destroys.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "Platform/compound/compound_test_support.h"
#include "Platform/compound/directory.h"

namespace quorix::compound {
namespace {

using testing::narrow;
using testing::pattern;
using testing::wide;
using testing::writeWholeStream;

struct OrderCase {
  const char* name;
  std::u16string a;
  std::u16string b;
  int expected;  // sign of compareElementNames(a, b)
};

TEST(ElementName, OrderTable) {
  const OrderCase cases[] = {
      {"shorterFirst", u"zz", u"aaa", -1},
      {"sameLengthByUnit", u"abc", u"abd", -1},
      {"caseIgnored", u"Inbox", u"INBOX", 0},
      {"caseIgnoredLatin1", u"\u00e9t\u00e9", u"\u00c9T\u00c9", 0},
      {"upperCasedBeforeCompare", u"a", u"B", -1},
      {"underscoreAfterUpperLetters", u"_", u"a", 1},  // '_' (0x5F) > 'A' (0x41)
      {"blanksCount", u"C        7", u"C       12", -1},  // blank < '1'
      {"greekFolded", u"\u03b1", u"\u0391", 0},
      {"cyrillicFolded", u"\u0451", u"\u0401", 0},
      {"equal", u"R        1", u"R        1", 0},
  };
  for (const OrderCase& c : cases) {
    const int got = compareElementNames(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.name;
    const int reverse = compareElementNames(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected) << c.name << " reversed";
  }
}

TEST(ElementName, ValidityTable) {
  const struct {
    const char* name;
    std::u16string value;
    bool valid;
  } cases[] = {
      {"empty", u"", false},
      {"oneUnit", u"a", true},
      {"max31", std::u16string(31, u'x'), true},
      {"over31", std::u16string(32, u'x'), false},
      {"slash", u"a/b", false},
      {"backslash", u"a\\b", false},
      {"colon", u"a:b", false},
      {"bang", u"a!b", false},
      {"nul", std::u16string(u"a\0b", 3), false},
      {"blanksAndDigits", u"C        7", true},
      {"controlPrefix", u"\u0005SummaryInformation", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidElementName(c.value), c.valid) << c.name;
}

// Checks every storage tree of an image as stored: links in range, no entry
// reached twice, strict name order, black top, no red node with a red
// child, and one black height on every path. Empty when sound.
std::string checkStoredTrees(const std::vector<std::uint8_t>& image) {
  MemoryBlockFile file(image);
  SectorStore sectors(file);
  if (sectors.load() != Result::ok) return "tables do not load";
  std::vector<DirEntry> entries;
  std::vector<std::uint8_t> buffer(sectors.sectorSize());
  for (std::size_t s = 0; s < sectors.directorySectorCount(); ++s) {
    if (sectors.readDirectorySector(s, buffer.data()) != Result::ok) return "directory unreadable";
    for (std::size_t i = 0; i < sectors.sectorSize() / kDirectoryEntrySize; ++i) {
      DirEntry entry;
      bool nameValid = false;
      decodeEntry(buffer.data() + i * kDirectoryEntrySize, sectors.majorVersion(), entry, nameValid);
      entries.push_back(entry);
    }
  }
  std::vector<bool> seen(entries.size(), false);
  std::vector<std::uint32_t> storages{0};
  while (!storages.empty()) {
    const std::uint32_t storage = storages.back();
    storages.pop_back();
    const std::uint32_t top = entries[storage].child;
    if (top != kNoEntry && entries[top].color != kBlack) return "red top";
    // Depth-first walk carrying the black count and the name bounds.
    struct Frame {
      std::uint32_t id;
      int blacks;
      const std::u16string* low;
      const std::u16string* high;
    };
    std::vector<Frame> stack;
    if (top != kNoEntry) stack.push_back({top, 0, nullptr, nullptr});
    int blackHeight = -1;
    while (!stack.empty()) {
      const Frame frame = stack.back();
      stack.pop_back();
      if (frame.id >= entries.size() || seen[frame.id]) return "bad link";
      seen[frame.id] = true;
      const DirEntry& node = entries[frame.id];
      if (frame.low != nullptr && compareElementNames(*frame.low, node.name) >= 0) return "order";
      if (frame.high != nullptr && compareElementNames(node.name, *frame.high) >= 0) return "order";
      const int blacks = frame.blacks + (node.color == kBlack ? 1 : 0);
      for (const std::uint32_t next : {node.left, node.right}) {
        if (next == kNoEntry) {
          if (blackHeight < 0) blackHeight = blacks;
          if (blacks != blackHeight) return "black height of " + narrow(node.name);
        } else if (node.color == kRed && next < entries.size() && entries[next].color == kRed) {
          return "red child of red " + narrow(node.name);
        }
      }
      if (node.left != kNoEntry) stack.push_back({node.left, blacks, frame.low, &node.name});
      if (node.right != kNoEntry) stack.push_back({node.right, blacks, &node.name, frame.high});
      if (node.type == kEntryStorage) storages.push_back(frame.id);
    }
  }
  return {};
}

std::vector<std::string> listNames(Storage& storage) {
  std::vector<ElementInfo> children;
  EXPECT_EQ(storage.enumerate(children), Result::ok);
  std::vector<std::string> names;
  for (const ElementInfo& child : children) names.push_back(narrow(child.name));
  return names;
}

// Random adds, renames and destroys; after each batch the stored tree is a
// valid red-black tree, the enumeration is in name order and holds exactly
// the expected names, and every name is found.
TEST(DirectoryTree, RandomChangesKeepStoredTreesValid) {
  std::mt19937 random(12345);
  Storage root;
  ASSERT_EQ(createInMemory(root), Result::ok);
  Storage sub;
  ASSERT_EQ(root.createStorage(u"sub", CreateMode::failIfExists, sub), Result::ok);
  std::set<std::string> expected;
  const auto nameFor = [](unsigned n) {
    // Names of varying length so that length ordering matters too.
    return std::string(1 + n % 5, static_cast<char>('a' + n % 26)) + std::to_string(n);
  };
  for (int batch = 0; batch < 30; ++batch) {
    for (int step = 0; step < 40; ++step) {
      const auto n = static_cast<unsigned>(random() % 400);
      const std::string name = nameFor(n);
      const auto action = static_cast<unsigned>(random() % 3);
      if (action == 0 || expected.empty()) {
        const Result r = writeWholeStream(sub, name, pattern(n % 70, n));
        ASSERT_EQ(r, Result::ok);
        expected.insert(name);
      } else if (action == 1) {
        auto victim = expected.begin();
        std::advance(victim, random() % expected.size());
        ASSERT_EQ(sub.destroyElement(wide(*victim)), Result::ok) << *victim;
        expected.erase(victim);
      } else {
        auto from = expected.begin();
        std::advance(from, random() % expected.size());
        const Result r = sub.renameElement(wide(*from), wide(name));
        if (expected.count(name) != 0 && name != *from) {
          EXPECT_EQ(r, Result::alreadyExists);
        } else {
          ASSERT_EQ(r, Result::ok);
          expected.erase(from);
          expected.insert(name);
        }
      }
    }
    std::vector<std::uint8_t> image;
    ASSERT_EQ(root.saveImage(image), Result::ok);
    ASSERT_EQ(checkStoredTrees(image), "") << "batch " << batch;
    const std::vector<std::string> names = listNames(sub);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return compareElementNames(wide(a), wide(b)) < 0;
    }));
    for (const std::string& name : expected) {
      Stream stream;
      ASSERT_EQ(sub.openStream(wide(name), Access::read, stream), Result::ok) << name;
    }
  }
}

TEST(DirectoryTree, RenameIsCaseInsensitiveAndReordersEnumeration) {
  Storage root;
  ASSERT_EQ(createInMemory(root), Result::ok);
  for (const char* name : {"bb", "a", "ccc", "d"}) ASSERT_EQ(writeWholeStream(root, name, {}), Result::ok);
  EXPECT_EQ(listNames(root), (std::vector<std::string>{"a", "d", "bb", "ccc"}));
  ASSERT_EQ(root.renameElement(u"ccc", u"e"), Result::ok);
  EXPECT_EQ(listNames(root), (std::vector<std::string>{"a", "d", "e", "bb"}));
  // A change of case alone is a rename onto itself.
  ASSERT_EQ(root.renameElement(u"BB", u"BB"), Result::ok);
  EXPECT_EQ(listNames(root), (std::vector<std::string>{"a", "d", "e", "BB"}));
  EXPECT_EQ(root.renameElement(u"a", u"D"), Result::alreadyExists);
  EXPECT_EQ(root.renameElement(u"zz", u"y"), Result::notFound);
  EXPECT_EQ(root.renameElement(u"a", u"x/y"), Result::invalidName);
  ASSERT_EQ(root.destroyElement(u"D"), Result::ok);
  EXPECT_EQ(listNames(root), (std::vector<std::string>{"a", "e", "BB"}));
  std::vector<std::uint8_t> image;
  ASSERT_EQ(root.saveImage(image), Result::ok);
  EXPECT_EQ(checkStoredTrees(image), "");
}

// A storage of 10,000 elements added in increasing order (the worst case
// for an unbalanced tree) stays shallow enough to pass the black-height
// check, and destroying every other one keeps it valid.
TEST(DirectoryTree, SequentialInsertAndRemoveStayBalanced) {
  Storage root;
  ASSERT_EQ(createInMemory(root), Result::ok);
  char name[16];
  for (int i = 0; i < 10000; ++i) {
    std::snprintf(name, sizeof name, "C%9d", i);
    Stream stream;
    ASSERT_EQ(root.createStream(wide(name), CreateMode::failIfExists, stream), Result::ok);
  }
  std::vector<std::uint8_t> image;
  ASSERT_EQ(root.saveImage(image), Result::ok);
  EXPECT_EQ(checkStoredTrees(image), "");
  for (int i = 0; i < 10000; i += 2) {
    std::snprintf(name, sizeof name, "C%9d", i);
    ASSERT_EQ(root.destroyElement(wide(name)), Result::ok);
  }
  ASSERT_EQ(root.saveImage(image), Result::ok);
  EXPECT_EQ(checkStoredTrees(image), "");
  std::vector<ElementInfo> children;
  ASSERT_EQ(root.enumerate(children), Result::ok);
  EXPECT_EQ(children.size(), 5000u);
}

}  // namespace
}  // namespace quorix::compound
