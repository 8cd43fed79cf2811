#include "Client/Quorix/inventory/network_tree.h"

#include <gtest/gtest.h>

#include "Client/Quorix/inventory/keyed_record_file.h"
#include "Client/Quorix/inventory/network_pc_list.h"
#include "Client/Quorix/inventory/saved_query_record.h"
#include "Client/Quorix/settings/client_log.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

TEST(NetworkTree, PcPicturesFollowTheOsTextExactlyAndTheState) {
  struct Case {
    const char* os;
    std::uint16_t state;
    int image;
  };
  const Case cases[] = {
      {"Windows 95", kPcRunning, 1},         {"Windows 98", kPcUpWithoutClient, 5},
      {"Windows NT", kPcDown, 9},            {"Windows 2000", kPcDown, 12},
      {"Windows ME", kPcRunning, 13},        {"Windows XP", kPcDown, 18},
      {"", kPcUpWithoutClient, 19},          {"WINDOWS 2000", kPcDown, 20},
      {"Debian GNU/Linux 12", kPcRunning, 24}, {"Windows 98", 0x1234, 5},
      {"Debian GNU/Linux 12", 0x1234, 19},
  };
  for (const Case& c : cases) EXPECT_EQ(PcImage(c.os, c.state), c.image) << c.os << " " << c.state;
}

TEST(NetworkTree, EveryPcCanBeSelectedAndExported) {
  for (int image = 0; image < kTreeImageCount; ++image) {
    const bool pc = (image >= 1 && image <= 20) || image == 23 || image == 24;
    EXPECT_EQ(SelectsPc(image), pc) << image;
    EXPECT_EQ(IsExportableImage(image), pc || image == 0 || image == 22) << image;
  }
  const std::vector<TreeChild> children = {
      {"Alpha", 10}, {"Beta", 16}, {"Gamma", 24}, {"Old", 20}};
  EXPECT_EQ(ExportNames("Entire Network", kImageEntireNetwork, children),
            (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Old"}));
  EXPECT_EQ(ExportNames("Alpha", 10, {}), (std::vector<std::string>{"Alpha"}));
  EXPECT_EQ(ExportNames("Query", kImageQueryRoot, children), (std::vector<std::string>{}));
  EXPECT_EQ(ExportNames("Office", kImageSavedQuery, {{"Pc1", kImageQueryPc}}), (std::vector<std::string>{"Pc1"}));
}

TEST(NetworkTree, ResultNamesNeedTheirSemicolon) {
  EXPECT_EQ(ResultNames("ALPHA;beta;"), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(ResultNames("ALPHA;beta"), (std::vector<std::string>{"Alpha"}));
  EXPECT_EQ(ResultNames(""), (std::vector<std::string>{}));
}

class SavedQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override { RememberWorkingDirectory(dir_.path()); }
  void TearDown() override { RememberWorkingDirectory(""); }
  void save(std::uint16_t id, const std::vector<std::uint8_t>& data) {
    ASSERT_EQ(RecordFileWrite(kQueryDataFileName, id, data.data(), static_cast<std::uint32_t>(data.size())), 0);
  }
  void save(std::uint16_t id, const SavedQueryRecord& record) {
    std::vector<std::uint8_t> data;
    ASSERT_EQ(EncodeSavedQueryRecord(record, data), SavedQueryResult::Ok);
    save(id, data);
  }
  quorix::testing::TempFolder dir_{"qx_saved_queries"};
};

TEST_F(SavedQueriesTest, ReadsEveryQueryInFileOrderAndStopsAtADamagedOne) {
  std::vector<SavedQueryEntry> entries;
  EXPECT_TRUE(ReadSavedQueries(entries));  // no file: no queries
  EXPECT_TRUE(entries.empty());

  save(1, SavedQueryRecord{"Office PCs", {1, 2}, "PC1;pc2;"});
  save(2, SavedQueryRecord{"None", {}, ""});
  save(3, std::vector<std::uint8_t>{4, 0, 'L', 'a', 's', 't', 9, 0});  // the query runs past the record
  save(4, SavedQueryRecord{"Never read", {}, "X;"});
  EXPECT_FALSE(ReadSavedQueries(entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Office PCs");
  EXPECT_EQ(entries[0].pcs, (std::vector<std::string>{"Pc1", "Pc2"}));
  EXPECT_EQ(entries[1].name, "None");
  EXPECT_TRUE(entries[1].pcs.empty());
  EXPECT_EQ(entries[2].name, "Last");  // its name stays; the rest is not shown
}

}  // namespace
}  // namespace quorix::client
