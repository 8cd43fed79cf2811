#include "Server/Windows/QuorixServer/licences/software_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "Server/Windows/QuorixServer/licences/software_list_builder.h"
#include "Server/Windows/QuorixServer/licences/text_case.h"

#include "Common/byte_codec.h"
#include "Common/name_lists.h"
#include "Common/wire_codes.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/licences/software_test_support.h"
#include "Server/Windows/QuorixServer/licences/swinfo_file.h"

namespace quorix::server {
namespace {

class SoftwareTable : public ::testing::Test {
 protected:
  SoftwareTable() {
    std::filesystem::create_directories(context().settings.current().databasePath);
    std::filesystem::create_directories(std::filesystem::path(softwareInfoFilePath(context())).parent_path());
  }
  void addMachine(const std::string& name, const std::vector<std::string>& titles) {
    writeText(context().settings.current().databasePath + "/" + name, recordBytes(titles));
  }
  SoftwareList refresh(std::uint32_t expected = 0) {
    SoftwareList seen;
    EXPECT_EQ(RefreshSoftwareTable(context(),
                                   [&](const SoftwareList& list, const std::vector<std::uint8_t>& file) {
                                     seen = list;
                                     EXPECT_EQ(file, encodeSoftwareInfo(list));
                                     return true;
                                   }),
              expected);
    return seen;
  }
  SoftwareList stored() {
    SoftwareList list;
    EXPECT_EQ(ReadSoftwareInfoDb(context(), list), 0u);
    return list;
  }
  ServerContext& context() { return folder_.context(); }

  ServerTestFolder folder_;
};

TEST_F(SoftwareTable, InsertKeepsCaselessOrderAndCountsEveryOccurrence) {
  SoftwareList list;
  InsertToSoftwareList(list, "Zeta", "pc1");
  InsertToSoftwareList(list, "alpha", "pc1");
  InsertToSoftwareList(list, "ALPHA", "pc2");
  InsertToSoftwareList(list, "Beta", "pc2");
  InsertToSoftwareList(list, "alpha", "pc2");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "alpha");
  EXPECT_EQ(list[0].installations, 3u);
  EXPECT_EQ(list[0].pcs, "pc1;pc2;pc2;");
  EXPECT_EQ(list[1].name, "Beta");
  EXPECT_EQ(list[2].name, "Zeta");
}

struct BuilderCase {
  const char* name;
  SoftwareList stored;
  std::vector<std::pair<std::string, std::string>> occurrences;  // title, machine
};

SwNode storedTitle(const char* name, std::uint8_t flag = 0, std::uint32_t licences = 0) {
  SwNode node;
  node.name = name;
  node.alertFlag = flag;
  node.licences = licences;
  return node;
}

TEST(SoftwareListBuilder, GivesTheListOfOneByOneInsertion) {
  const BuilderCase cases[] = {
      {"Empty", {}, {}},
      {"StoredOnly", {storedTitle("alpha", 1, 4), storedTitle("Beta")}, {}},
      {"NewOnlyWithCaseVariants",
       {},
       {{"Zeta", "pc1"}, {"alpha", "pc1"}, {"ALPHA", "pc2"}, {"Beta", "pc2"}, {"alpha", "pc2"}}},
      {"StoredSpellingWins", {storedTitle("Editor", 1, 3)}, {{"EDITOR", "pc1"}, {"editor", "pc2"}, {"Aa", "pc1"}}},
      {"TwoStoredOfOneNameFirstTakesAll", {storedTitle("Tool"), storedTitle("tool")}, {{"TOOL", "pc1"}}},
      {"NonLettersAndHighBytes",
       {storedTitle("_x")},
       {{"[y]", "pc1"}, {"\xE9t\xE9", "pc1"}, {"Z", "pc2"}, {"z", "pc3"}, {"", "pc1"}, {"_X", "pc2"}}},
  };
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.name);
    SoftwareList expected = c.stored;
    SoftwareListBuilder builder(c.stored);
    for (const auto& [title, machine] : c.occurrences) {
      InsertToSoftwareList(expected, title, machine);
      builder.add(title, machine);
    }
    EXPECT_EQ(encodeSoftwareInfo(builder.finish()), encodeSoftwareInfo(expected));
  }
}

TEST(SoftwareListBuilder, ManyRandomTitlesGiveTheSameBytes) {
  std::mt19937 random(7);
  const char letters[] = "aAbBcC_[z";
  const auto randomTitle = [&] {
    std::string title(1 + random() % 4, 'a');
    for (char& c : title) c = letters[random() % (sizeof letters - 1)];
    return title;
  };
  SoftwareList stored;
  for (int i = 0; i < 40; ++i) InsertToSoftwareList(stored, randomTitle(), "old");
  for (SwNode& node : stored) {
    node.installations = 0;
    node.pcs.clear();
    node.licences = static_cast<std::uint32_t>(random() % 9);
  }
  SoftwareList expected = stored;
  SoftwareListBuilder builder(stored);
  for (int i = 0; i < 3000; ++i) {
    const std::string title = randomTitle();
    const std::string machine = "pc" + std::to_string(random() % 50);
    InsertToSoftwareList(expected, title, machine);
    builder.add(title, machine);
  }
  EXPECT_EQ(encodeSoftwareInfo(builder.finish()), encodeSoftwareInfo(expected));
}

TEST(SoftwareListBuilder, EveryByteFoldsAsTheComparisonDoes) {
  // Names of one byte, and of nine bytes with the byte past the first word,
  // in both cases where the byte has one.
  SoftwareList expected;
  SoftwareListBuilder builder({});
  for (int b = 1; b < 256; ++b) {
    for (const std::string& prefix : {std::string(), std::string("Abcdefgh")}) {
      for (int variant : {b, b ^ 0x20}) {
        const std::string name = prefix + static_cast<char>(variant);
        InsertToSoftwareList(expected, name, "pc");
        builder.add(name, "pc");
      }
    }
  }
  EXPECT_EQ(encodeSoftwareInfo(builder.finish()), encodeSoftwareInfo(expected));
}

TEST(SoftwareListBuilder, AStoredTableOutOfOrderIsPutInOrder) {
  SoftwareListBuilder builder({storedTitle("beta"), storedTitle("Alpha", 1)});
  builder.add("BETA", "pc1");
  const SoftwareList list = builder.finish();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Alpha");
  EXPECT_EQ(list[0].alertFlag, 1);
  EXPECT_EQ(list[1].pcs, "pc1;");
}

TEST_F(SoftwareTable, AStopBetweenRecordsAbandonsTheRefreshAndKeepsTheTable) {
  addMachine("pc1", {"Editor"});
  const SoftwareList before = refresh();
  const std::string stored = readText(softwareInfoFilePath(context()));
  addMachine("pc2", {"Viewer"});
  context().state.beginStopping();
  bool stepRan = false;
  EXPECT_EQ(RefreshSoftwareTable(context(), [&](const SoftwareList&, const std::vector<std::uint8_t>&) {
              stepRan = true;
              return true;
            }),
            kResultError);
  EXPECT_FALSE(stepRan);
  EXPECT_EQ(readText(softwareInfoFilePath(context())), stored);
  EXPECT_EQ(before.size(), 1u);
}

TEST_F(SoftwareTable, AStopDuringALongBuildEndsItAtOnceAndKeepsTheTable) {
  addMachine("pc0", {"Editor"});
  refresh();
  const std::string stored = readText(softwareInfoFilePath(context()));
  std::vector<std::string> titles;
  for (int i = 0; i < 150; ++i) titles.push_back("Program Title " + std::to_string(i));
  const std::string record = recordBytes(titles);
  for (int pc = 1; pc <= 3000; ++pc) writeText(context().settings.current().databasePath + "/pc" + std::to_string(pc), record);

  std::atomic<std::uint32_t> result{0};
  std::atomic<bool> stepRan{false};
  std::thread refresher([&] {
    result = RefreshSoftwareTable(context(), [&](const SoftwareList&, const std::vector<std::uint8_t>&) {
      stepRan = true;
      return true;
    });
  });
  // The build holds the machine database's lock while it reads the records.
  std::recursive_mutex& database = context().locks.machineDatabase;
  const bool building = quorix::testing::eventually(
      [&] {
        if (!database.try_lock()) return true;
        database.unlock();
        return false;
      },
      std::chrono::seconds(10), std::chrono::milliseconds(0));
  const auto stopped = std::chrono::steady_clock::now();
  context().state.beginStopping();
  refresher.join();
  ASSERT_TRUE(building);
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(500));
  EXPECT_EQ(result.load(), kResultError);
  EXPECT_FALSE(stepRan.load());
  EXPECT_EQ(readText(softwareInfoFilePath(context())), stored);
}

// No machine record yet and no stored table: the step gets an empty table
// (count 0), and no swinfo is written until a title comes.
TEST_F(SoftwareTable, NothingToCountIsAnEmptyTableAndWritesNothing) {
  EXPECT_TRUE(refresh().empty());
  EXPECT_EQ(IsSoftwareInfoPresent(context()), 0u);
  addMachine("pc1", {"Editor"});
  EXPECT_EQ(refresh().size(), 1u);
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(SoftwareTable, TitlesKeepTheAdministratorsValuesAndLoseTheirPcs) {
  addMachine("pc1", {"Editor", "Viewer"});
  addMachine("pc2", {"EDITOR"});
  SoftwareList first = refresh();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].installations, 2u);
  EXPECT_EQ(first[0].pcs.size(), 8u);
  ASSERT_EQ(ModifySoftwareInfoDatabase(context(), {{1, "Viewer", 5, 7}}), 0u);
  std::filesystem::remove(context().settings.current().databasePath + "/pc1");
  SoftwareList second = refresh();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].installations, 1u);
  EXPECT_EQ(second[0].pcs, "pc2;");
  const SwNode& viewer = second[1];
  EXPECT_EQ(viewer.name, "Viewer");
  EXPECT_EQ(viewer.installations, 0u);
  EXPECT_EQ(viewer.pcs, "");
  EXPECT_EQ(viewer.alertFlag, 1);
  EXPECT_EQ(viewer.licences, 5u);
  EXPECT_EQ(viewer.alertLimit, 7u);
  EXPECT_EQ(stored().size(), 2u);
}

// A record's computer name stands in the PCs lists, which ";" joins: one
// that would split them gives way to the record file's name, and a record
// with neither name usable is left out; both are logged.
TEST_F(SoftwareTable, AComputerNameThatWouldSplitThePcsListIsNotUsed) {
  const auto write = [&](const std::string& file, const std::string& computer) {
    query::testing::TestMachine machine;
    machine.computerName = computer;
    machine.software = {"Editor"};
    const std::vector<std::uint8_t> bytes = query::testing::BuildMachineRecordFile(machine);
    writeText(context().settings.current().databasePath + "/" + file, std::string(bytes.begin(), bytes.end()));
  };
  write("pc1", "PC1");
  write("pc2", "pc2;pc9;pc8");
  write("pc3", "pc3\nforged");
  write("bad;file", "bad,name");
  folder_.useLogFolder();
  const SoftwareList list = refresh();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].installations, 3u);
  std::vector<std::string> pcs = splitNameList(list[0].pcs);
  std::sort(pcs.begin(), pcs.end());
  EXPECT_EQ(pcs, (std::vector<std::string>{"PC1", "pc2", "pc3"})) << list[0].pcs;
  EXPECT_EQ(list[0].pcs.back(), ';');
  const std::string errors = readText(folder_ / "logs/error.log");
  EXPECT_NE(errors.find("\"BuildSoftwareInfoList\":Invalid system name:"), std::string::npos) << errors;
  EXPECT_NE(errors.find("pc3\\x0Aforged"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("pc3\nforged"), std::string::npos) << errors;
}

TEST_F(SoftwareTable, MalformedRecordsCountUpToTheFault) {
  addMachine("pc1", {"Editor"});
  std::string broken = recordBytes({"Alpha", "Beta"});
  writeText(context().settings.current().databasePath + "/pc2", broken.substr(0, broken.size() - 2));
  writeText(context().settings.current().databasePath + "/pc3", "");
  const SoftwareList list = refresh();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Alpha");
  EXPECT_EQ(list[1].name, "Editor");
}

TEST_F(SoftwareTable, ASubfolderOrAFolderNamedSwinfoFailsTheRefresh) {
  addMachine("pc1", {"Editor"});
  std::filesystem::create_directories(context().settings.current().databasePath + "/sub");
  refresh(kResultError);
  EXPECT_EQ(IsSoftwareInfoPresent(context()), 0u);
  std::filesystem::remove(context().settings.current().databasePath + "/sub");
  std::filesystem::create_directories(softwareInfoFilePath(context()));
  refresh(kResultError);
}

struct ModifyCase {
  const char* name;
  std::vector<SoftwareEntryUpdate> rows;
  std::uint32_t result;
  std::uint32_t editorLicences;  // after the request
  std::uint32_t viewerLicences;
};

class Modify : public SoftwareTable, public ::testing::WithParamInterface<ModifyCase> {};

TEST_P(Modify, AppliesTheRowsThatNameAStoredTitle) {
  addMachine("pc1", {"Editor", "Viewer"});
  refresh();
  const ModifyCase& c = GetParam();
  EXPECT_EQ(ModifySoftwareInfoDatabase(context(), c.rows), c.result);
  const SoftwareList list = stored();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].licences, c.editorLicences);
  EXPECT_EQ(list[1].licences, c.viewerLicences);
}

INSTANTIATE_TEST_SUITE_P(
    SoftwareTable, Modify,
    ::testing::Values(ModifyCase{"Both", {{0, "Viewer", 3, 0}, {1, "Editor", 4, 9}}, 0, 4, 3},
                      ModifyCase{"UnknownTitleStillAppliesTheOthers", {{0, "Gone", 3, 0}, {0, "Editor", 4, 0}},
                                 kResultError, 4, 0},
                      ModifyCase{"OtherCaseIsNotFound", {{0, "editor", 3, 0}}, kResultError, 0, 0},
                      ModifyCase{"SameTitleTwiceFirstWins", {{0, "Editor", 1, 0}, {0, "Editor", 2, 0}}, kResultError,
                                 1, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(SoftwareTable, ModifyWithoutAFileOrOnAMalformedOneChangesNothing) {
  EXPECT_EQ(ModifySoftwareInfoDatabase(context(), {{0, "Editor", 1, 0}}), kResultError);
  addMachine("pc1", {"Editor"});
  refresh();
  std::string file = readText(softwareInfoFilePath(context()));
  const std::string cut = file.substr(0, file.size() - 1);
  writeText(softwareInfoFilePath(context()), cut);
  EXPECT_EQ(ModifySoftwareInfoDatabase(context(), {{0, "Editor", 1, 0}}), kResultError);
  EXPECT_EQ(readText(softwareInfoFilePath(context())), cut);
}

}  // namespace
}  // namespace quorix::server
