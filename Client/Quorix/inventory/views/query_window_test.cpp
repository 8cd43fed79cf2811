// The query builder: pages checked when left and before a run, the query
// run on the server, a failed query shown as one, the result dialog with
// its list, count and summary, and the save that the tree then lists. And
// the local System Information dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QTabBar>
#include <QWheelEvent>
#include <cstdio>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/inventory/keyed_record_file.h"
#include "Client/Quorix/inventory/saved_query_record.h"
#include "Client/Quorix/inventory/views/admin_windows_test_support.h"
#include "Client/Quorix/inventory/views/left_view.h"
#include "Client/Quorix/inventory/views/query_result_dlg.h"
#include "Client/Quorix/inventory/views/query_sheet.h"
#include "Client/Quorix/inventory/views/system_info_dlg.h"
#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Common/byte_codec.h"
#include "Platform/network/tcp_stream.h"
#include "Common/wire_codes.h"

namespace quorix::client::views {
namespace {

using client::testing::Bytes;
using client::testing::ScriptedServer;

// QUERY_REQUEST: the code, a u32 length and the buffer.
bool readQuery(const platform::Socket& connection, Bytes& received) {
  received.resize(6);
  if (!platform::receiveExact(connection, received.data(), 6, std::chrono::seconds(5)).ok()) return false;
  const std::uint32_t length = loadU32(received.data() + 2);
  received.resize(6 + length);
  return platform::receiveExact(connection, received.data() + 6, length, std::chrono::seconds(5)).ok();
}

Bytes resultReply(const std::string& names) {
  ByteWriter w;
  w.writeU16(QUERY_RESULT);
  EXPECT_TRUE(w.writeString16(names));
  return w.take();
}

class QueryWindowTest : public ::testing::Test, public client::testing::AdminWindowsFixture {
 protected:
  void SetUp() override {
    frame_->OpenNetworkDocument();
    sheet_ = std::make_unique<CQuerySheet>(frame_->queryManager(), frame_.get());
    sheet_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet_.get()));
  }
  QLineEdit* edit(int page, std::size_t field) { return qobject_cast<QLineEdit*>(sheet_->page(page).control(field)); }
  // A click on the page's tab, as a person leaves one page for another;
  // true when that page is then the open one.
  bool clickTab(int page) {
    QTabBar* tabs = sheet_->findChild<QTabBar*>();
    if (tabs == nullptr) return false;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    return sheet_->activeIndex() == page;
  }
  // A click on the sheet's button with this text.
  void clickButton(const QString& text) { clickButtonOf(sheet_.get(), text); }
  static void clickButtonOf(QWidget* window, const QString& text) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
      if (button->text().remove(QLatin1Char('&')) == text && button->isVisible()) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
  }
  // A click on OK, and the wait for the server's answer (the sheet goes on
  // answering meanwhile); inside runs with the result dialog when one opens.
  // True when one opened.
  bool runQuery(const std::function<void(CQueryResultDlg*)>& inside) {
    return client::testing::whileModal<CQueryResultDlg>(
        [&] {
          clickButton("OK");
          EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return !frame_->queryManager().running(); }));
        },
        inside);
  }
  // Types the text into the field over what it holds, as a person does.
  static void typeOver(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
  }
  std::unique_ptr<CQuerySheet> sheet_;
};

TEST_F(QueryWindowTest, APageWithAWrongCountCannotBeLeftNorRun) {
  EXPECT_TRUE(widgets::saveScreenshot(*sheet_, "query_sheet"));
  typeOver(edit(kPageProcessor, 1), "7a");
  EXPECT_FALSE(clickTab(kPageWindows));
  EXPECT_EQ(sheet_->activeIndex(), kPageProcessor);
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Processor Speed is wrong."}));
  EXPECT_TRUE(edit(kPageProcessor, 1)->hasFocus());
  // OK checks the open page too: nothing is sent.
  clickButton("OK");
  EXPECT_EQ(boxes_.texts.size(), 2u);
  typeOver(edit(kPageProcessor, 1), " 733 ");
  EXPECT_TRUE(clickTab(kPageComputer));
  EXPECT_EQ(edit(kPageProcessor, 1)->text(), "733");  // trimmed by its check
  EXPECT_TRUE(widgets::saveScreenshot(*sheet_, "query_sheet_computer"));
  EXPECT_TRUE(clickTab(kPageWindows));
  EXPECT_TRUE(widgets::saveScreenshot(*sheet_, "query_sheet_windows"));
  EXPECT_TRUE(clickTab(kPageComputer));
  // Default puts every page back, the open one at once.
  typeOver(edit(kPageComputer, 0), "10.0.*");
  clickButton("Default");
  EXPECT_EQ(edit(kPageComputer, 0)->text(), "*");
  EXPECT_EQ(sheet_->page(kPageProcessor).values()[1], "*");
}

// Typed criteria are kept and checked however the page is left: Ctrl+Tab,
// Ctrl+Shift+Tab and the mouse wheel over the tabs, as a click on a tab.
TEST_F(QueryWindowTest, EveryWayOfLeavingAPageSavesAndChecksIt) {
  QTabBar* tabs = sheet_->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  const auto wheel = [&](int steps) {
    const QPoint at = tabs->tabRect(tabs->currentIndex()).center();
    QWheelEvent turn(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabs, &turn);
  };
  QLineEdit* speed = edit(kPageProcessor, 1);
  QTest::mouseClick(speed, Qt::LeftButton);
  QTest::keyClick(speed, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(speed, "733");
  QTest::keyClick(speed, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(sheet_->activeIndex(), kPageWindows);
  EXPECT_EQ(sheet_->page(kPageProcessor).values()[1], "733");
  QTest::keyClick(sheet_->page(kPageWindows).control(0), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(sheet_->activeIndex(), kPageProcessor);
  EXPECT_EQ(speed->text(), "733");
  wheel(-1);  // down: the next page
  EXPECT_EQ(sheet_->activeIndex(), kPageWindows);
  wheel(1);
  EXPECT_EQ(sheet_->activeIndex(), kPageProcessor);
  EXPECT_EQ(speed->text(), "733");
  EXPECT_TRUE(boxes_.texts.empty());

  // A wrong speed keeps the page, whichever way it is left.
  QTest::mouseClick(speed, Qt::LeftButton);
  QTest::keyClicks(speed, "a");
  QTest::keyClick(speed, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(sheet_->activeIndex(), kPageProcessor);
  wheel(-1);
  EXPECT_EQ(sheet_->activeIndex(), kPageProcessor);
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Processor Speed is wrong.", "Processor Speed is wrong."}));
  EXPECT_EQ(speed->text(), "733a");
  EXPECT_TRUE(widgets::saveScreenshot(*sheet_, "query_sheet_kept_page"));
}

TEST_F(QueryWindowTest, AFailedQueryIsShownAsOneAndNoResultOpens) {
  ScriptedServer failing(readQuery, {0x10, 0x10});
  ports_.push(failing.port());
  EXPECT_FALSE(runQuery([](CQueryResultDlg*) {}));
  EXPECT_TRUE(failing.arrived());
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Unable to Query."}));
  EXPECT_FALSE(frame_->queryManager().hasLastResult());
  EXPECT_TRUE(sheet_->isVisible());  // the sheet stays for the next run
}

// A query the server takes its time over: the sheet shows that it waits,
// OK waits with it, and the program goes on answering (the tray menu
// opens); the answer then opens the result.
TEST_F(QueryWindowTest, TheQueryWaitsForTheServerApartAndTheTrayMenuStillOpens) {
  ScriptedServer slow(readQuery, resultReply("PC1"));
  slow.holdReply();
  ports_.push(slow.port());
  EXPECT_TRUE(client::testing::whileModal<CQueryResultDlg>(
      [&] {
        clickButton("OK");
        ASSERT_TRUE(slow.waitForRequest());
        auto* busy = sheet_->findChild<QProgressBar*>();
        ASSERT_NE(busy, nullptr);
        EXPECT_TRUE(busy->isVisible());
        EXPECT_FALSE(client::testing::buttonOf(sheet_.get(), "OK")->isEnabled());
        EXPECT_TRUE(widgets::saveScreenshot(*sheet_, "query_sheet_waiting_for_the_server"));
        EXPECT_GE(client::testing::trayMenuOpensIn(*frame_), 0.0);
        slow.releaseReply();
        EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return !frame_->queryManager().running(); }));
      },
      [](CQueryResultDlg* result) { EXPECT_EQ(result->resultList()->count(), 1); }));
  EXPECT_FALSE(sheet_->findChild<QProgressBar*>()->isVisible());
  EXPECT_TRUE(client::testing::buttonOf(sheet_.get(), "OK")->isEnabled());
  EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(QueryWindowTest, TheResultListsTheMatchingPcsAndASaveAppearsInTheTree) {
  typeOver(edit(kPageProcessor, 1), "733");
  ASSERT_TRUE(clickTab(kPageComputer));
  typeOver(edit(kPageComputer, 3), "3");
  ScriptedServer answering(readQuery, resultReply("PC1;pc2;ACCOUNTS"));
  ports_.push(answering.port());
  EXPECT_TRUE(runQuery([&](CQueryResultDlg* result) {
    ASSERT_EQ(result->resultList()->count(), 3);
    EXPECT_EQ(result->resultList()->item(0)->text(), "Accounts");
    EXPECT_EQ(result->countText()->text(), "3");
    EXPECT_EQ(result->queryBox()->toPlainText(),
              "Processor\n \tSpeed : 733\nComputer\n \tUp Time : 3 Days,  0 Hours,  0 Minutes");
    EXPECT_TRUE(widgets::saveScreenshot(*result, "query_result"));
    typeOver(result->nameEdit(), "   ");
    clickButtonOf(result, "Save");  // a blank name is refused and the dialog stays
    EXPECT_TRUE(result->isVisible());
    typeOver(result->nameEdit(), " Office ");
    clickButtonOf(result, "OK");
  }));
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Invalid query name."}));
  std::vector<std::uint8_t> data;
  std::uint32_t length = 0;
  std::uint16_t id = 0;
  ASSERT_EQ(RecordFileReadAt(kQueryDataFileName, 0, &data, &length, &id), 1);
  SavedQueryRecord saved;
  ASSERT_EQ(DecodeSavedQueryRecord(data, saved), DecodeError::None);
  EXPECT_EQ(saved.name, "Office");
  EXPECT_EQ(saved.result, "PC1;pc2;ACCOUNTS;");  // the server's case, each name closed
  auto* network = qobject_cast<CChildFrame*>(frame_->activeFrame());
  ASSERT_NE(network, nullptr);
  ASSERT_TRUE(widgets::eventuallyInEventLoop(
      [&] { return network->leftView().topLevelItem(1)->childCount() == 1; }));
  EXPECT_EQ(network->leftView().topLevelItem(1)->child(0)->childCount(), 3);
}

TEST_F(QueryWindowTest, TypedCriteriaAndTheSavedNameTravelAsCodePageBytes) {
  ASSERT_TRUE(clickTab(kPageWindows));
  QLineEdit* owner = edit(kPageWindows, 8);  // Registered User
  owner->setFocus();
  owner->selectAll();
  widgets::typeKeys(owner, QStringLiteral("Müller ✓– GmbH €"));
  EXPECT_EQ(owner->text(), QStringLiteral("Müller – GmbH €"));
  EXPECT_TRUE(widgets::refusalTipOf(owner)->isVisible());
  EXPECT_TRUE(widgets::saveScreenshotWithTip(*sheet_, owner, "query_sheet_refused"));
  ScriptedServer answering(readQuery, resultReply("b\xfcro\x96pc;kasse\x80"));
  ports_.push(answering.port());
  EXPECT_TRUE(runQuery([&](CQueryResultDlg* result) {
    ASSERT_EQ(result->resultList()->count(), 2);
    EXPECT_EQ(result->resultList()->item(0)->text(), QStringLiteral("Büro–pc"));
    EXPECT_EQ(result->resultList()->item(1)->text(), QStringLiteral("Kasse€"));
    EXPECT_TRUE(result->queryBox()->toPlainText().contains(QStringLiteral("Müller – GmbH €")))
        << result->queryBox()->toPlainText().toStdString();
    result->nameEdit()->setFocus();
    widgets::typeKeys(result->nameEdit(), QStringLiteral("Büro – Q1 € ☺"));
    EXPECT_EQ(result->nameEdit()->text(), QStringLiteral("Büro – Q1 € "));
    EXPECT_TRUE(widgets::saveScreenshotWithTip(*result, result->nameEdit(), "query_result_punctuation"));
    clickButtonOf(result, "OK");
  }));
  ASSERT_TRUE(answering.arrived());
  const Bytes& sent = answering.received();
  EXPECT_NE(std::string(sent.begin(), sent.end()).find("M\xfcller \x96 GmbH \x80"), std::string::npos);
  std::vector<std::uint8_t> data;
  std::uint32_t length = 0;
  std::uint16_t id = 0;
  ASSERT_EQ(RecordFileReadAt(kQueryDataFileName, 0, &data, &length, &id), 1);
  SavedQueryRecord saved;
  ASSERT_EQ(DecodeSavedQueryRecord(data, saved), DecodeError::None);
  EXPECT_EQ(saved.name, "B\xfcro \x96 Q1 \x80");
  EXPECT_EQ(saved.result, "b\xfcro\x96pc;kasse\x80;");
  auto* network = qobject_cast<CChildFrame*>(frame_->activeFrame());
  ASSERT_NE(network, nullptr);
  ASSERT_TRUE(widgets::eventuallyInEventLoop(
      [&] { return network->leftView().topLevelItem(1)->childCount() == 1; }));
  QTreeWidgetItem* query = network->leftView().topLevelItem(1)->child(0);
  EXPECT_EQ(query->text(0), QStringLiteral("Büro – Q1 €"));
  ASSERT_EQ(query->childCount(), 2);
  QStringList pcs{query->child(0)->text(0), query->child(1)->text(0)};
  pcs.sort(Qt::CaseInsensitive);
  EXPECT_EQ(pcs.join('|').toLower(), QStringLiteral("büro–pc|kasse€"));
}

// The dialog over fixed records instead of the library's, so the picture
// shows the same PC on every machine.
class FixedSystemInfoDlg : public CSystemInfoDlg {
 public:
  explicit FixedSystemInfoDlg(const char* identifier = "Intel(R) Xeon(R) CPU E3-1225") {
    std::snprintf(identifier_, sizeof identifier_, "%s", identifier);
  }
  int collects = 0, releases = 0;

 protected:
  void CollectInventory() override {
    ++collects;
    records_ = InventoryRecords{};
    processor_.identifier = identifier_;
    processor_.speed = speed_;
    processor_.numberOfProcessors = 2;
    records_.processor = processor_;
    records_.memoryMB = 4096.0f;
    std::snprintf(records_.windows.name, sizeof records_.windows.name, "Debian GNU/Linux 12");
    std::snprintf(records_.ipAddress, sizeof records_.ipAddress, "198.18.0.10");
    records_.computerUser.computerName = computer_;
    drive_ = DriveDetails{};
    std::snprintf(drive_.name, sizeof drive_.name, "C:");
    std::snprintf(drive_.type, sizeof drive_.type, "Hard Drive");
    drive_.totalGB = 40.0f;
    drive_.freeGB = 12.5f;
    records_.drives = &drive_;
    records_.driveCount = 1;
  }
  void ReleaseInventory() override { ++releases; }
  const InventoryRecords& shownRecords() const override { return records_; }

 private:
  InventoryRecords records_{};
  ProcessorDetails processor_{};
  DriveDetails drive_{};
  char identifier_[96] = {};
  char speed_[16] = "3300 MHz";
  char computer_[16] = "office-srv";
};

TEST(SystemInfoDialog, OpensOnGeneralAndHandsTheInventoryBackOnce) {
  widgets::testApplication();
  FixedSystemInfoDlg dialog;
  EXPECT_TRUE(client::testing::whileModal<CSystemInfoDlg>([&] { dialog.exec(); }, [&](CSystemInfoDlg* d) {
    EXPECT_EQ(d->contentGrid().GetTextMatrix(1, 2), " Intel(R) Xeon(R) CPU E3-1225");
    EXPECT_EQ(d->contentGrid().GetTextMatrix(3, 2), "");  // the vendor the library left null
    EXPECT_EQ(d->contentGrid().GetTextMatrix(12, 2), " office-srv");
    EXPECT_EQ(d->tabGrid().GetTextMatrix(1, 0), "Drives      ");
    EXPECT_TRUE(widgets::saveScreenshot(*d, "system_info_dialog"));
    d->reject();
  }));
  EXPECT_EQ(dialog.collects, 1);
  EXPECT_EQ(dialog.releases, 1);
  // Opened again: collected anew, on the General tab.
  EXPECT_TRUE(client::testing::whileModal<CSystemInfoDlg>([&] { dialog.exec(); }, [](CSystemInfoDlg* d) {
    EXPECT_EQ(d->contentGrid().GetCols(), 3);
    d->accept();
  }));
  EXPECT_EQ(dialog.collects, 2);
  EXPECT_EQ(dialog.releases, 2);
}

// Every value reads whole, on the tab the dialog opens with and on a tab
// chosen with a click: the values' column takes the room the others leave,
// up to the grid's right edge, and a value longer still shows whole in the
// tip that a rest of the pointer over it brings up.
TEST(SystemInfoDialog, EveryValueReadsWhole) {
  widgets::testApplication();
  FixedSystemInfoDlg dialog("x86 Family 26 Model 2 Stepping 1 AuthenticAMD ~4200 MHz with a name this long");
  EXPECT_TRUE(client::testing::whileModal<CSystemInfoDlg>([&] { dialog.exec(); }, [&](CSystemInfoDlg* d) {
    widgets::CMSFlexGrid& content = d->contentGrid();
    const auto readable = [&](const char* tab) {
      int widths = 0;
      for (long col = 0; col < content.GetCols(); ++col) widths += content.twipsToPixelsX(content.GetColWidth(col));
      EXPECT_NEAR(widths, content.viewport()->width(), 2) << tab;
      // Titles show whole (the blanks that pad them need not).
      for (long col = 0; col < content.GetCols(); ++col) {
        QFont font = content.font();
        font.setBold(content.LookOf(0, col).bold);
        const QString title = content.GetTextMatrix(0, col).trimmed();
        EXPECT_GE(content.twipsToPixelsX(content.GetColWidth(col)), QFontMetrics(font).horizontalAdvance(title))
            << tab << " title " << col;
      }
      for (long row = 1; row < content.GetRows(); ++row) {
        for (long col = 0; col + 1 < content.GetCols(); ++col) {
          EXPECT_EQ(content.CutText(row, col), "") << tab << " " << row << ", " << col;
        }
        const QString cut = content.CutText(row, content.GetCols() - 1);
        if (cut.isEmpty()) continue;
        const QRect cell = content.visualRect(content.model()->index(static_cast<int>(row) - 1, static_cast<int>(content.GetCols()) - 1));
        QTest::mouseMove(content.viewport(), cell.center());
        const auto tipShows = [&] {
          for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* label = qobject_cast<QLabel*>(widget);
            if (label != nullptr && label->isVisible() && label->text() == cut) return true;
          }
          return false;
        };
        EXPECT_TRUE(widgets::eventuallyInEventLoop(tipShows, 10'000)) << tab << " " << row << ": " << cut.toStdString();
      }
    };
    ASSERT_EQ(content.GetTextMatrix(1, 2), " x86 Family 26 Model 2 Stepping 1 AuthenticAMD ~4200 MHz with a name this long");
    readable("General");
    EXPECT_TRUE(widgets::saveScreenshot(*d, "system_info_dialog_whole_values"));
    const QRect drives = d->tabGrid().visualRect(d->tabGrid().model()->index(1, 0));
    QTest::mouseClick(d->tabGrid().viewport(), Qt::LeftButton, {}, drives.center());
    ASSERT_EQ(content.GetTextMatrix(1, 1), " C:");
    readable("Drives");
    EXPECT_TRUE(widgets::saveScreenshot(*d, "system_info_dialog_drives"));
    d->reject();
  }));
}

TEST(SystemInfoDialog, ShowsThisPcsOwnInventory) {
  widgets::testApplication();
  CSystemInfoDlg dialog;
  dialog.OnInitDialog();
  EXPECT_FALSE(dialog.contentGrid().GetTextMatrix(12, 2).trimmed().isEmpty());  // the computer name
  EXPECT_EQ(dialog.contentGrid().GetTextMatrix(1, 0), "Processor");
  dialog.done(QDialog::Accepted);
}

}  // namespace
}  // namespace quorix::client::views
