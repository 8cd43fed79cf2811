#include "Server/Windows/QuorixServer/licences/software_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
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

TEST_F(SoftwareTable, NothingToCountIsAFailureAndWritesNothing) {
  refresh(kResultError);
  EXPECT_EQ(IsSoftwareInfoPresent(context()), 0u);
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
