// The network window: the tree of the PCs the server lists, with their OS
// and state pictures and the saved queries, and the system information of
// the PC selected in it, in five tabs beside the network's counts.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>

#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/inventory/keyed_record_file.h"
#include "Client/Quorix/inventory/network_tree.h"
#include "Client/Quorix/inventory/saved_query_record.h"
#include "Client/Quorix/inventory/views/admin_windows_test_support.h"
#include "Client/Quorix/inventory/views/export_options_dlg.h"
#include "Client/Quorix/inventory/views/left_view.h"
#include "Client/Quorix/inventory/views/quorix_view.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Common/inventory_buffer.h"
#include "Common/wire_codes.h"

namespace quorix::client::views {
namespace {

using client::testing::Bytes;
using client::testing::ScriptedServer;

struct Pc {
  const char* name;
  const char* os;
  std::uint16_t state;
};

const Pc kNetwork[] = {
    {"ACCOUNTS", "Windows 2000", kPcRunning}, {"lab-nt", "Windows NT", kPcDown},
    {"reception", "Windows 98", kPcUpWithoutClient}, {"desk1", "Debian GNU/Linux 12 (bookworm)", kPcRunning},
    {"old95", "Windows 95", kPcRunning},      {"laptop", "Windows XP", kPcUpWithoutClient},
    {"media", "Windows ME", kPcDown},         {"spare", "", kPcDown},
};

Bytes statusReply() {
  ByteWriter entries;
  for (const Pc& pc : kNetwork) {
    EXPECT_TRUE(entries.writeString16(pc.name));
    EXPECT_TRUE(entries.writeString16(pc.os));
    entries.writeU16(pc.state);
  }
  ByteWriter w;
  w.writeU16(MACHINE_STATUS);
  w.writeU16(static_cast<std::uint16_t>(std::size(kNetwork)));
  w.writeU16(static_cast<std::uint16_t>(entries.size()));
  w.writeBytes(entries.bytes().data(), entries.size());
  return w.take();
}

InventoryReport desk1() {
  InventoryReport r;
  r.processorIdentifier = "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz";
  r.processorSpeed = "1800 MHz";
  r.processorVendor = "GenuineIntel";
  r.processorCount = 4;
  r.memoryMB = 8192.0f;
  r.windowsName = "Debian GNU/Linux 12 (bookworm)";
  r.majorVersion = 6;
  r.minorVersion = 1;
  r.buildNumber = 0;
  r.servicePack = "#1 SMP PREEMPT_DYNAMIC";
  r.productId = "4c4c4544-0042-3510-8052-b4c04f564432";
  r.registeredOwner = "Office";
  r.ipAddress = "198.18.0.11";
  r.computerName = "desk1";
  r.userName = "anna";
  r.drives = {{"A:", 0, 0, "Floppy Drive"}, {"C:", 233.67f, 120.25f, "Hard Drive"}, {"D:", 931.5f, 400.0f, "Hard Drive"},
              {"E:", 0, 0, "CD-ROM Drive"}};
  r.printers = {{"HP LaserJet 4250", "ipp://printserver/printers/laser", 0, "Network", "Ready"},
                {"Brother HL-1110", "usb://Brother/HL-1110", 0, "Local", "Busy"}};
  r.upTime = " 3 Days,  5 Hours, 12 Minutes";
  r.deviceClasses = {{"Display", {{"Intel UHD Graphics 620", "card0", "Intel Corporation", 0, 0}}},
                     {"Net", {{"Ethernet Connection I219-LM", "eth0", "Intel Corporation", 0, 0},
                              {"Wireless 8265", "wlan0", "Intel Corporation", 0, 0}}},
                     {"USB", {{"xHCI Host Controller", "usb1", "Linux Foundation", 0, 0}}},
                     {"Mouse", {{"USB Optical Mouse", "mouse0", "Logitech", 0, 0}, {"Broken pad", "", "", 10, 0}}}};
  r.software = {"bash", "coreutils", "LibreOffice 7.4", "Mozilla Firefox", "openssh-client", "Thunderbird"};
  return r;
}

class NetworkWindowTest : public ::testing::Test, public client::testing::AdminWindowsFixture {
 protected:
  void SetUp() override {
    SavedQueryRecord saved{"Office PCs", {}, "ACCOUNTS;desk1;"};
    Bytes data;
    ASSERT_EQ(EncodeSavedQueryRecord(saved, data), SavedQueryResult::Ok);
    ASSERT_EQ(RecordFileWrite(kQueryDataFileName, 1, data.data(), static_cast<std::uint32_t>(data.size())), 0);
    frame_->OpenNetworkDocument();
    frame_->resize(1000, 560);
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    network_ = qobject_cast<CChildFrame*>(frame_->activeFrame());
    ASSERT_NE(network_, nullptr);
  }

  // Update database against a server that lists kNetwork.
  void fetchList() {
    ScriptedServer server(client::testing::readExactly(2), statusReply());
    ports_.push(server.port());
    frame_->runCommand(ID_UPDATE_DATABASE);
    ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return tree().topLevelItem(0)->childCount() == 8; }));
  }

  QTreeWidgetItem* pcItem(const QString& name) {
    QTreeWidgetItem* network = tree().topLevelItem(0);
    for (int i = 0; i < network->childCount(); ++i) {
      if (network->child(i)->text(0) == name) return network->child(i);
    }
    return nullptr;
  }

  // A click on the item, scrolled into view first, as a person picks it.
  void clickItem(QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    tree().scrollToItem(item);
    const QRect place = tree().visualItemRect(item);
    ASSERT_FALSE(place.isEmpty());
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, place.center());
    ASSERT_EQ(tree().currentItem(), item);
  }

  CLeftView& tree() { return network_->leftView(); }
  CQuorixView& info() { return network_->systemInfoView(); }
  CChildFrame* network_ = nullptr;
};

TEST_F(NetworkWindowTest, TheTreeShowsEveryPcWithItsPictureAndTheSavedQueries) {
  EXPECT_EQ(tree().topLevelItem(0)->text(0), "Entire Network");
  EXPECT_EQ(tree().topLevelItem(0)->childCount(), 0);  // no list yet
  fetchList();
  const std::pair<const char*, int> expected[] = {
      {"Accounts", 10}, {"Lab-nt", 9},  {"Reception", 5}, {"Desk1", kImageOtherRunning},
      {"Old95", 1},     {"Laptop", 17}, {"Media", 15},    {"Spare", kImageOtherDown}};
  for (const auto& [name, image] : expected) {
    QTreeWidgetItem* item = pcItem(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(CLeftView::imageOf(item), image) << name;
  }
  // Sorted by name under "Entire Network"; the saved query after it.
  EXPECT_EQ(tree().topLevelItem(0)->child(0)->text(0), "Accounts");
  ASSERT_EQ(tree().topLevelItemCount(), 2);
  QTreeWidgetItem* queries = tree().topLevelItem(1);
  EXPECT_EQ(queries->text(0), "Query");
  ASSERT_EQ(queries->childCount(), 1);
  EXPECT_EQ(queries->child(0)->text(0), "Office PCs");
  ASSERT_EQ(queries->child(0)->childCount(), 2);
  EXPECT_EQ(queries->child(0)->child(1)->text(0), "Desk1");
  // The counts beside the tabs.
  EXPECT_EQ(info().countText(1102), "- 1");
  EXPECT_EQ(info().countText(1109), "- 1");
  EXPECT_EQ(info().countText(1103), " 2");  // the Linux PC and the one without an OS text
  EXPECT_EQ(info().countText(1108), "8");
  EXPECT_EQ(info().countText(1105), " 3");
  EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(NetworkWindowTest, SelectingALinuxPcShowsItsInventoryInFiveTabs) {
  fetchList();
  tree().expandAll();
  ScriptedServer server(client::testing::readExactly(2 + 2 + 5), client::testing::machineInfoReply(desk1()));
  ports_.push(server.port());
  clickItem(pcItem("Desk1"));
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return info().contentGrid().GetTextMatrix(12, 2) == " desk1"; }));
  EXPECT_EQ(server.received(), (Bytes{0x08, 0x20, 5, 0, 'D', 'e', 's', 'k', '1'}));
  EXPECT_EQ(info().titleText(), "System Information - Desk1");
  EXPECT_TRUE(frame_->OnUpdateExport());  // a PC of any OS exports
  widgets::CMSFlexGrid& content = info().contentGrid();
  EXPECT_EQ(content.GetTextMatrix(6, 2), " Debian GNU/Linux 12 (bookworm)");
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "network_tree"));

  const char* shots[] = {"system_info_general", "system_info_drives", "system_info_printers", "system_info_devices",
                         "system_info_software"};
  for (int tab = 0; tab < kTabCount; ++tab) {
    widgets::CMSFlexGrid& tabs = info().tabGrid();
    const QRect cell = tabs.visualRect(tabs.model()->index(tab, 0));
    QTest::mouseClick(tabs.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(tabs.LookOf(tab, 0).foreColour, 0xFF0000u) << tab;  // the chosen tab is blue
    EXPECT_TRUE(widgets::saveScreenshot(info(), shots[tab]));
  }
  // The Software tab holds the programs; the General tab is black again.
  EXPECT_EQ(content.GetCols(), 1);
  EXPECT_EQ(content.GetTextMatrix(3, 0), " LibreOffice 7.4");
  EXPECT_EQ(info().tabGrid().LookOf(0, 0).foreColour, 0x000000u);
  QTest::mouseClick(info().tabGrid().viewport(), Qt::LeftButton, {},
                    info().tabGrid().visualRect(info().tabGrid().model()->index(1, 0)).center());
  EXPECT_EQ(content.GetTextMatrix(4, 2), " 1165.17 GB");  // the drives' totals
}

TEST_F(NetworkWindowTest, InventoryTextsShowAsTheCodePagesCharacters) {
  fetchList();
  InventoryReport report = desk1();
  report.registeredOwner = "J\xfcrgen \x96 B\xfcro \x80";
  report.software.push_back("\x93Quoted\x94 Suite\x99");
  ScriptedServer server(client::testing::readExactly(2 + 2 + 5), client::testing::machineInfoReply(report));
  ports_.push(server.port());
  clickItem(pcItem("Desk1"));
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return info().contentGrid().GetTextMatrix(12, 2) == " desk1"; }));
  const auto shows = [&](const QString& text) {
    widgets::CMSFlexGrid& content = info().contentGrid();
    for (long row = 0; row < content.GetRows(); ++row) {
      for (long col = 0; col < content.GetCols(); ++col) {
        if (content.GetTextMatrix(row, col) == text) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(shows(QStringLiteral(" Jürgen – Büro €")));
  QTest::mouseClick(info().tabGrid().viewport(), Qt::LeftButton, {},
                    info().tabGrid().visualRect(info().tabGrid().model()->index(kTabCount - 1, 0)).center());
  EXPECT_TRUE(shows(QStringLiteral(" “Quoted” Suite™")));
  EXPECT_TRUE(widgets::saveScreenshot(info(), "system_info_code_page_software"));
}

TEST_F(NetworkWindowTest, AFailedFetchIsShownAndTheNextRefreshStartsAtOnce) {
  ScriptedServer wrong(client::testing::readExactly(2), {0x08, 0x20, 0, 0});
  ports_.push(wrong.port());
  frame_->runCommand(ID_UPDATE_DATABASE);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !boxes_.texts.empty(); }));
  EXPECT_EQ(boxes_.texts[0], "Quorix server is not responding.");
  EXPECT_FALSE(frame_->pcList().busy());
  EXPECT_FALSE(frame_->timerRunning(4));  // the progress animation stopped
  fetchList();                            // Refresh works again at once
  EXPECT_EQ(boxes_.texts.size(), 1u);
}

TEST_F(NetworkWindowTest, UpdateDatabaseWhileAFetchRunsStartsNothing) {
  ScriptedServer silent(client::testing::readExactly(2), {}, true);
  ports_.push(silent.port());
  frame_->runCommand(ID_UPDATE_DATABASE);
  EXPECT_TRUE(frame_->pcList().busy());
  EXPECT_TRUE(frame_->timerRunning(4));
  frame_->runCommand(ID_UPDATE_DATABASE);
  EXPECT_EQ(boxes_.texts,
            (std::vector<std::string>{"Previous refresh is in progress and it is waiting for response from server."}));
  // The silent server's connection ends at the test's deadline; the fetch then fails and is shown.
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !frame_->pcList().busy(); }, 8000));
  EXPECT_EQ(boxes_.texts.back(), "Quorix server is not responding.");
}

TEST_F(NetworkWindowTest, ClearQueryEmptiesTheQueryRootAndASavedQueryAppearsAgain) {
  fetchList();
  frame_->runCommand(ID_CLEAR_QUERY);
  ASSERT_EQ(tree().topLevelItemCount(), 2);
  EXPECT_EQ(tree().topLevelItem(1)->childCount(), 0);
  EXPECT_EQ(tree().topLevelItem(0)->childCount(), 8);  // rebuilt with the PCs

  frame_->queryManager().setLastResult("LAPTOP;");
  ASSERT_EQ(frame_->queryManager().SaveQuery("Laptops"), SaveQueryResult::Saved);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return tree().topLevelItem(1)->childCount() == 1; }));
  EXPECT_EQ(tree().topLevelItem(1)->child(0)->text(0), "Laptops");
  EXPECT_EQ(tree().topLevelItem(1)->child(0)->child(0)->text(0), "Laptop");
}

TEST_F(NetworkWindowTest, ExportIsEnabledForPcsTheNetworkAndSavedQueriesOnly) {
  fetchList();
  clickItem(tree().topLevelItem(1));  // "Query"
  EXPECT_FALSE(frame_->OnUpdateExport());
  clickItem(tree().topLevelItem(0));
  EXPECT_TRUE(frame_->OnUpdateExport());
  EXPECT_EQ(tree().ExportSelection().size(), 8u);
  clickItem(tree().topLevelItem(1)->child(0));
  EXPECT_EQ(tree().ExportSelection(), (std::vector<std::string>{"Accounts", "Desk1"}));
}

TEST_F(NetworkWindowTest, TheExportCommandOpensTheOptionsDialogForTheSelectedPcs) {
  fetchList();
  clickItem(tree().topLevelItem(1)->child(0));  // the saved query
  std::vector<std::string> offered;
  EXPECT_TRUE(client::testing::whileModal<CExportOptionsDlg>([&] { frame_->runCommand(ID_EXPORT); },
                                                             [&](CExportOptionsDlg* d) { offered = d->pcNames(); }));
  EXPECT_EQ(offered, (std::vector<std::string>{"Accounts", "Desk1"}));
}

}  // namespace
}  // namespace quorix::client::views
