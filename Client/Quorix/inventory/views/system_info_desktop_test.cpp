// System Information on a real X display with a window manager (a private
// Xvfb with openbox), given real input as a person gives it (clicks and
// pointer moves through the X test extension):
//   - the System Information dialog's values that their column cuts (a
//     processor identifier, a product id) end in an ellipsis and read whole
//     in the tip under the resting pointer;
//   - in the network window, after a PC was shown, a click on "Entire
//     Network" leaves no PC named or shown: the pane says "System
//     Information" and its tab is empty until a PC is picked again.
// Without Xvfb, openbox and xdotool installed the tests are skipped.
// Pictures go to build/screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <cstdio>

#include "Client/Quorix/inventory/network_tree.h"
#include "Client/Quorix/inventory/views/admin_windows_test_support.h"
#include "Client/Quorix/inventory/views/child_frames.h"
#include "Client/Quorix/inventory/views/left_view.h"
#include "Client/Quorix/inventory/views/quorix_view.h"
#include "Client/Quorix/inventory/views/system_info_dlg.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/widgets/desktop_test.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Common/inventory_buffer.h"
#include "Common/wire_codes.h"

namespace quorix::client::views {
namespace {

using client::testing::Bytes;
using client::testing::ScriptedServer;
using widgets::eventuallyInEventLoop;

const char* const kIdentifier = "x86 Family 6 Model 142 Stepping 12 at 1.80GHz, GenuineIntel";
const char* const kProductId = "4c4c4544-0042-3510-8052-b4c04f564432";

// The dialog over fixed records with long values instead of the library's.
class LongValuesSystemInfoDlg : public CSystemInfoDlg {
 protected:
  void CollectInventory() override {
    records_ = InventoryRecords{};
    std::snprintf(identifier_, sizeof identifier_, "%s", kIdentifier);
    processor_.identifier = identifier_;
    processor_.speed = speed_;
    processor_.numberOfProcessors = 4;
    records_.processor = processor_;
    records_.memoryMB = 8192.0f;
    std::snprintf(records_.windows.name, sizeof records_.windows.name, "Debian GNU/Linux 12");
    std::snprintf(productId_, sizeof productId_, "%s", kProductId);
    records_.windows.ProductId = productId_;
    std::snprintf(records_.ipAddress, sizeof records_.ipAddress, "198.18.0.11");
    records_.computerUser.computerName = computer_;
  }
  void ReleaseInventory() override {}
  const InventoryRecords& shownRecords() const override { return records_; }

 private:
  InventoryRecords records_{};
  ProcessorDetails processor_{};
  char identifier_[96] = {};
  char productId_[64] = {};
  char speed_[16] = "1800 MHz";
  char computer_[16] = "desk1";
};

class SystemInfoOnADesktop : public widgets::DesktopTest {
 protected:
  SystemInfoOnADesktop() : DesktopTest(widgets::managedDesktop(1280, 1024)) {}

  void TearDown() override {
    QToolTip::hideText();
    QApplication::processEvents();
  }

  // What the screen shows around the window, the tips to its right included.
  bool saveScreen(QWidget& window, const QString& name) { return saveScreenAround(window, name, 10, 30, 210, 30); }
  // Waits until the window is where the X server shows it, with the keyboard.
  void waitPlaced(QWidget& window) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(eventuallyInEventLoop([&] { return placedWhereItThinks(window); }));
  }
};

// The values the dialog's value column cuts read whole in their tips, the
// pointer resting on them.
TEST_F(SystemInfoOnADesktop, TheDialogsCutValuesReadWholeInTheirTips) {
  LongValuesSystemInfoDlg dialog;
  int read = 0;
  EXPECT_TRUE(client::testing::whileModal<CSystemInfoDlg>([&] { dialog.exec(); }, [&](CSystemInfoDlg* d) {
    waitPlaced(*d);
    widgets::CMSFlexGrid& content = d->contentGrid();
    struct Value {
      long row;
      const char* text;
    };
    for (const Value& value : {Value{1, kIdentifier}, Value{8, kProductId}}) {
      SCOPED_TRACE(value.text);
      ASSERT_EQ(content.GetTextMatrix(value.row, 2), QString(" ") + value.text);
      ASSERT_EQ(content.CutText(value.row, 2), value.text) << "the value was expected to be cut";
      // Cut, it ends in an ellipsis: there is more to read.
      const QString shown = content.ShownText(value.row, 2);
      EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
      EXPECT_TRUE((QString(" ") + value.text).startsWith(shown.chopped(1))) << shown.toStdString();
      const QRect cell = content.visualRect(content.model()->index(static_cast<int>(value.row) - 1, 2));
      ASSERT_TRUE(rest(content.viewport(), cell.center()));
      EXPECT_TRUE(eventuallyInEventLoop([&] { return QToolTip::isVisible() && QToolTip::text() == value.text; },
                                        10'000))
          << "the tip shows \"" << QToolTip::text().toStdString() << "\"";
      EXPECT_TRUE(saveScreen(*d, value.row == 1 ? "system_info_dialog_identifier_tip"
                                                : "system_info_dialog_product_id_tip"));
      QToolTip::hideText();
      ++read;
    }
  }));
  EXPECT_EQ(read, 2);
}

Bytes statusReply() {
  ByteWriter entries;
  for (const char* pc : {"ACCOUNTS", "desk1"}) {
    EXPECT_TRUE(entries.writeString16(pc));
    EXPECT_TRUE(entries.writeString16("Debian GNU/Linux 12 (bookworm)"));
    entries.writeU16(kPcRunning);
  }
  ByteWriter w;
  w.writeU16(MACHINE_STATUS);
  w.writeU16(2);
  w.writeU16(static_cast<std::uint16_t>(entries.size()));
  w.writeBytes(entries.bytes().data(), entries.size());
  return w.take();
}

InventoryReport pc2() {
  InventoryReport r;
  r.processorIdentifier = kIdentifier;
  r.processorSpeed = "1800 MHz";
  r.windowsName = "Debian GNU/Linux 12 (bookworm)";
  r.productId = kProductId;
  r.computerName = "desk1";
  r.userName = "anna";
  r.software = {"bash"};
  return r;
}

// The main frame and its scripted servers, made once the display stands (the
// application is made on it).
class NetworkOnADesktop : public SystemInfoOnADesktop {
 protected:
  void SetUp() override {
    SystemInfoOnADesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    admin_ = std::make_unique<client::testing::AdminWindowsFixture>();
  }
  void TearDown() override {
    admin_.reset();
    SystemInfoOnADesktop::TearDown();
  }
  std::unique_ptr<client::testing::AdminWindowsFixture> admin_;
};

// A PC shown, then "Entire Network" clicked: the pane names no PC and
// shows none of its values; a PC clicked again is shown again.
TEST_F(NetworkOnADesktop, EntireNetworkLeavesNoPcNamedOrShown) {
  CMainFrame& frame = *admin_->frame_;
  client::testing::PortQueue& ports = admin_->ports_;
  frame.OpenNetworkDocument();
  frame.resize(1000, 560);
  frame.show();
  waitPlaced(frame);
  auto* network = qobject_cast<CChildFrame*>(frame.activeFrame());
  ASSERT_NE(network, nullptr);
  CLeftView& tree = network->leftView();
  CQuorixView& info = network->systemInfoView();
  {
    ScriptedServer server(client::testing::readExactly(2), statusReply());
    ports.push(server.port());
    frame.runCommand(ID_UPDATE_DATABASE);
    ASSERT_TRUE(eventuallyInEventLoop([&] { return tree.topLevelItem(0)->childCount() == 2; }));
  }
  const auto clickItem = [&](QTreeWidgetItem* item) {
    tree.scrollToItem(item);
    EXPECT_TRUE(click(tree.viewport(), tree.visualItemRect(item).center()));
    EXPECT_TRUE(eventuallyInEventLoop([&] { return tree.currentItem() == item; }));
  };
  QTreeWidgetItem* entire = tree.topLevelItem(0);
  QTreeWidgetItem* desk1 = entire->child(1);
  ASSERT_EQ(desk1->text(0), "Desk1");
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ScriptedServer server(client::testing::readExactly(2 + 2 + 5), client::testing::machineInfoReply(pc2()));
    ports.push(server.port());
    clickItem(desk1);
    ASSERT_TRUE(eventuallyInEventLoop([&] { return info.contentGrid().GetTextMatrix(12, 2) == " desk1"; }));
    EXPECT_EQ(info.titleText(), "System Information - Desk1");
    if (round == 1) {
      EXPECT_TRUE(widgets::saveScreenshot(frame, "network_pc_shown"));
    }

    clickItem(entire);
    EXPECT_TRUE(eventuallyInEventLoop([&] { return info.titleText() == "System Information"; }))
        << info.titleText().toStdString();
    widgets::CMSFlexGrid& content = info.contentGrid();
    for (long row = 1; row < content.GetRows(); ++row) {
      for (long col = 0; col < content.GetCols(); ++col) {
        EXPECT_EQ(content.GetTextMatrix(row, col).trimmed(), "") << row << ", " << col;
      }
    }
    if (round == 1) {
      EXPECT_TRUE(widgets::saveScreenshot(frame, "network_entire_network_chosen"));
    }
  }
}

}  // namespace
}  // namespace quorix::client::views
