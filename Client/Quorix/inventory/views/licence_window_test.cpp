// The licence window: the administrator logs in once per server
// connection, the table is fetched and marked (bold over the alert limit,
// red over the licences), an alert is switched with one click, and the
// licence dialogs.
#include <gtest/gtest.h>

#include <QStyleOptionComplex>

#include <QMenuBar>

#include <QHeaderView>
#include <QProgressBar>
#include <iostream>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/inventory/admin_login.h"
#include "Client/Quorix/inventory/views/admin_windows_test_support.h"
#include "Client/Quorix/inventory/views/licence_dialogs.h"
#include "Client/Quorix/inventory/views/licence_info_dlg.h"
#include "Client/Quorix/inventory/views/licence_view.h"
#include "Client/Quorix/inventory/views/login_dlg.h"
#include "Client/Quorix/widgets/busy_dlg.h"
#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Common/administrator_account.h"
#include "Platform/files/file_io.h"
#include "Platform/workbook/testing/workbook_readback.h"
#include "Common/wire_codes.h"

namespace quorix::client::views {
namespace {

using client::testing::Bytes;
using client::testing::ScriptedServer;

const std::vector<LicenceRecord> kTable = {
    {1, "LibreOffice 7.4", 12, 10, 8, "ACCOUNTS;desk1;desk2;"},     // over its licences: bold and red
    {0, "Mozilla Firefox", 12, kUnlimitedLicences, 20, "desk1;"},  // unlimited, within its limit
    {1, "Thunderbird", 6, 10, 5, "desk1;desk2;"},                 // over its alert limit: bold
    {0, "WinZip", 2, 5, 4, "reception;"},                          // within both
};

Bytes tableReply(const std::vector<LicenceRecord>& rows) {
  return client::testing::licenceTableReply(rows, static_cast<std::uint32_t>(rows.size()));
}

Bytes loginBlock(std::uint16_t code, const std::string& hash) {
  return client::testing::loginRequest(code, kAdministratorUserName, hash);
}

std::string hashOf(std::string password) {
  EXPECT_EQ(CAdminLogin::HashPassword(password), 1);
  return password;
}

// SET_SOFTWARE_INFO with the login of password: one title's new values.
Bytes changeRequest(const char* password, const std::string& title, std::uint8_t alertFlag, std::uint32_t licences,
                    std::uint32_t alertLimit) {
  ByteWriter change;
  const Bytes head = loginBlock(SET_SOFTWARE_INFO, hashOf(password));
  change.writeBytes(head.data(), head.size());
  change.writeU32(1);
  change.writeU8(alertFlag);
  EXPECT_TRUE(change.writeString16(title));
  change.writeU32(licences);
  change.writeU32(alertLimit);
  return change.take();
}

class LicenceWindowTest : public ::testing::Test, public client::testing::AdminWindowsFixture {
 protected:
  void SetUp() override {
    frame_->OpenNetworkDocument();
    frame_->resize(900, 420);
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  }
  CLicenceView* licenceView() {
    auto* frame = qobject_cast<CLicenceFrm*>(frame_->activeFrame());
    return frame != nullptr ? &frame->licenceView() : nullptr;
  }
  // Opens the licence window while logged in, against a server that sends rows.
  CLicenceView& openWithTable(const std::vector<LicenceRecord>& rows) {
    SetAdminPasswordHash(hashOf("tavik"));
    table_ = std::make_unique<ScriptedServer>(
        client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()), tableReply(rows));
    ports_.push(table_->port());
    frame_->runCommand(ID_LICENCE);
    EXPECT_NE(licenceView(), nullptr);
    CLicenceView& view = *licenceView();
    EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return !view.request().busy() && !view.displayList().empty(); }));
    return view;
  }
  std::unique_ptr<ScriptedServer> table_;
};

TEST_F(LicenceWindowTest, TheTableIsMarkedBoldOverTheAlertLimitAndRedOverTheLicences) {
  CLicenceView& view = openWithTable(kTable);
  EXPECT_EQ(table_->received(), loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")));
  widgets::CMSFlexGrid& grid = view.grid();
  ASSERT_EQ(grid.GetRows(), 5);
  EXPECT_EQ(grid.GetTextMatrix(0, 4), "Alert Limit");
  struct Row {
    const char* licences;
    bool bold;
    bool red;
  };
  const Row expected[] = {{" 10", true, true}, {"Unlimited", false, false}, {" 10", true, false}, {"  5", false, false}};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(grid.GetTextMatrix(r + 1, 0), QString::asprintf("%4d", r + 1));
    EXPECT_EQ(grid.GetTextMatrix(r + 1, 3), expected[r].licences);
    for (int c = 0; c < kLicenceColumns; ++c) {
      const widgets::CMSFlexGrid::CellLook look = grid.LookOf(r + 1, c);
      EXPECT_EQ(look.bold, expected[r].bold) << c;
      EXPECT_EQ(look.foreColour, expected[r].red ? 0x0000FFu : 0u) << c;
    }
    EXPECT_TRUE(grid.LookOf(r + 1, 5).hasPicture);
  }
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "licence_view"));
}

TEST_F(LicenceWindowTest, AClickOnTheAlertBoxSwitchesTheTitlesAlert) {
  CLicenceView& view = openWithTable(kTable);
  const Bytes change = changeRequest("tavik", "Thunderbird", 0, 10, 5);  // alerts off
  // The table is read again first: the switch sends the title's values as
  // the server holds them.
  ScriptedServer table(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                       tableReply(kTable));
  ScriptedServer server(client::testing::readExactly(change.size()), {0x23, 0x10, 0x00, 0x00});
  ports_.push(table.port());
  ports_.push(server.port());
  widgets::CMSFlexGrid& grid = view.grid();
  const QRect cell = grid.visualRect(grid.model()->index(2, 5));  // grid row 3
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return view.displayList()[2].alertFlag == 0; }));
  EXPECT_TRUE(table.arrived());
  EXPECT_EQ(server.received(), change);
  EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(LicenceWindowTest, ExportWritesTheShownTableWithItsMarksAndSaysSo) {
  if (quorix::testing::pythonWithOpenpyxl().empty()) GTEST_SKIP() << "python3-openpyxl is not installed";
  CLicenceView& view = openWithTable(kTable);
  const std::string path = folder_ / "LicenceData.xlsx";
  int asked = 0;
  view.setExportPathChooser([&] { return ++asked == 1 ? std::string() : path; });
  frame_->runCommand(ID_EXPORT);  // the save dialog was cancelled
  EXPECT_EQ(platform::pathKind(path), platform::PathKind::Missing);
  frame_->runCommand(ID_EXPORT);
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{"Export completed."});
  EXPECT_EQ(widgets::CBusyDlg::instance().nestingCount(), 0);

  const quorix::testing::ReadBook book = quorix::testing::readWorkbook(path);
  ASSERT_EQ(book.problem, "");
  const quorix::testing::ReadSheet& sheet = book.sheets.at(0);
  EXPECT_EQ(sheet.lastRow(), 5u);
  EXPECT_EQ(sheet.value("F1"), "Installed PCs");
  EXPECT_EQ(sheet.value("A2"), "LibreOffice 7.4");
  EXPECT_EQ(sheet.cells.at("A2").colour, "FF0000");  // over its licences
  EXPECT_EQ(sheet.value("C3"), "Unlimited");
  EXPECT_FALSE(sheet.cells.at("A3").bold);
  EXPECT_TRUE(sheet.cells.at("E4").bold);  // over its alert limit
  EXPECT_EQ(sheet.cells.at("E4").colour, "-");
}

TEST_F(LicenceWindowTest, ExportToAFolderThatIsMissingSaysWhyAndNotCompleted) {
  CLicenceView& view = openWithTable(kTable);
  const std::string path = folder_ / "missing/LicenceData.xlsx";
  view.setExportPathChooser([&] { return path; });
  view.OnExportView();
  ASSERT_EQ(boxes_.texts.size(), 1u);
  EXPECT_EQ(boxes_.texts[0].rfind("Unable to save " + path + ".\n", 0), 0u);
  EXPECT_EQ(widgets::CBusyDlg::instance().nestingCount(), 0);
}

TEST_F(LicenceWindowTest, AViewWithNoTitlesShowsAnEmptyTableNotTheOldRows) {
  CLicenceView& view = openWithTable({kTable[1], kTable[3]});  // nothing violated
  ScriptedServer again(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                       tableReply({kTable[1], kTable[3]}));
  ports_.push(again.port());
  EXPECT_TRUE(view.OnCommand(ID_VIEW_VIOLATED));
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return again.arrived() && !view.request().busy(); }));
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return view.grid().GetTextMatrix(1, 1).isEmpty(); }));
  EXPECT_EQ(view.displayMode(), LicenceDisplayMode::Violated);
  EXPECT_TRUE(view.displayList().empty());
  EXPECT_EQ(view.grid().GetRows(), 2);
}

TEST_F(LicenceWindowTest, TheLicenceCommandAsksForThePasswordOnceAndAWrongOneOpensNothing) {
  ScriptedServer refusing(client::testing::readExactly(loginBlock(VALIDATE_PASSWORD, hashOf("nope")).size()),
                          {0x24, 0x10, 0xFC, 0xFF});
  ports_.push(refusing.port());
  EXPECT_TRUE(client::testing::whileModal<CLoginDlg>([&] { frame_->runCommand(ID_LICENCE); },
                                                     [](CLoginDlg* login) {
                                                       QTest::keyClicks(login->passwordEdit(), "nope");
                                                       login->accept();
                                                       // It closes once the server has answered.
                                                       EXPECT_TRUE(widgets::eventuallyInEventLoop(
                                                           [&] { return !login->isVisible(); }));
                                                     }));
  EXPECT_EQ(refusing.received(), loginBlock(VALIDATE_PASSWORD, hashOf("nope")));
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Authentication failed, please verify the password."}));
  EXPECT_EQ(AdminPasswordHash(), "");
  EXPECT_EQ(licenceView(), nullptr);

  ScriptedServer accepting(client::testing::readExactly(loginBlock(VALIDATE_PASSWORD, hashOf("tavik")).size()),
                           {0x24, 0x10, 0x00, 0x00});
  ScriptedServer table(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                       tableReply(kTable));
  ports_.push(accepting.port());
  ports_.push(table.port());
  EXPECT_TRUE(client::testing::whileModal<CLoginDlg>([&] { frame_->runCommand(ID_LICENCE); },
                                                     [](CLoginDlg* login) {
                                                       // A ninth character is refused by the edit.
                                                       QTest::keyClicks(login->passwordEdit(), "tavikXXXX");
                                                       EXPECT_EQ(login->passwordEdit()->text(), "tavikXXX");
                                                       login->passwordEdit()->setText("tavik");
                                                       EXPECT_TRUE(widgets::saveScreenshot(*login, "login_dialog"));
                                                       login->accept();
                                                       EXPECT_TRUE(widgets::eventuallyInEventLoop(
                                                           [&] { return !login->isVisible(); }));
                                                     }));
  EXPECT_EQ(AdminPasswordHash(), hashOf("tavik"));
  ASSERT_NE(licenceView(), nullptr);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return licenceView()->displayList().size() == 4; }));

  // Logged in: the command asks no more and, with the licence view active,
  // reads the whole table again.
  ScriptedServer reread(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                        tableReply(kTable));
  ports_.push(reread.port());
  EXPECT_FALSE(client::testing::whileModal<CLoginDlg>([&] { frame_->runCommand(ID_LICENCE); },
                                                      [](CLoginDlg*) {}));
  EXPECT_TRUE(reread.arrived());
  // The server is lost: the next Licence command asks again.
  link_->serverWatchdogExpired();
  EXPECT_EQ(AdminPasswordHash(), "");
}

// The server holds back its answer to a login (it answers wrong passwords
// ever more slowly): the Login dialog shows that it waits, its OK waits
// with it, and the program goes on answering: the tray menu opens. The
// answer then opens the licence window.
TEST_F(LicenceWindowTest, TheLoginWaitsForTheServerApartAndTheTrayMenuStillOpens) {
  ScriptedServer slow(client::testing::readExactly(loginBlock(VALIDATE_PASSWORD, hashOf("tavik")).size()),
                      {0x24, 0x10, 0x00, 0x00});
  slow.holdReply();
  ScriptedServer table(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                       tableReply(kTable));
  ports_.push(slow.port());
  ports_.push(table.port());
  double trayMs = -1;
  EXPECT_TRUE(client::testing::whileModal<CLoginDlg>([&] { frame_->runCommand(ID_LICENCE); }, [&](CLoginDlg* login) {
    auto* password = login->findChild<QLineEdit*>();
    ASSERT_NE(password, nullptr);
    QTest::keyClicks(password, "tavik");
    QPushButton* ok = client::testing::buttonOf(login, "OK");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(slow.waitForRequest());
    // Waiting for the server, as a person sees it.
    auto* busy = login->findChild<QProgressBar*>();
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(widgets::saveScreenshot(*login, "login_waiting_for_the_server"));
    trayMs = client::testing::trayMenuOpensIn(*frame_, "tray_menu_while_the_login_waits");
    slow.releaseReply();
    EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return !login->isVisible(); }));
  }));
  std::cout << "the tray menu opened " << trayMs << " ms after it was asked for, while the server held its answer\n";
  EXPECT_GE(trayMs, 0.0);
  EXPECT_EQ(AdminPasswordHash(), hashOf("tavik"));
  ASSERT_NE(licenceView(), nullptr);
  EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return licenceView()->displayList().size() == 4; }));
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

// Another administrator changed a title since the table was read: the
// Modify Licences dialog offers what the server holds when it opens. The
// change then goes apart from the window, which shows that it waits while
// the tray menu still opens.
TEST_F(LicenceWindowTest, ModifyOffersTheServersValuesAndTheChangeWaitsApart) {
  CLicenceView& view = openWithTable(kTable);
  std::vector<LicenceRecord> changedMeanwhile = kTable;
  changedMeanwhile[2].licences = 15;  // Thunderbird
  changedMeanwhile[2].alertLimit = 12;
  ScriptedServer readAgain(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                           tableReply(changedMeanwhile));
  const Bytes change = changeRequest("tavik", "Thunderbird", 1, 16, 12);
  ScriptedServer modify(client::testing::readExactly(change.size()), {0x23, 0x10, 0x00, 0x00});
  modify.holdReply();
  ports_.push(readAgain.port());
  ports_.push(modify.port());
  widgets::CMSFlexGrid& grid = view.grid();
  const QRect licences = grid.visualRect(grid.model()->index(2, 3));  // grid row 3
  QString offeredLicences, offeredLimit;
  EXPECT_TRUE(client::testing::whileModal<CModifyLicencesDlg>(
      [&] {
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, licences.center());
        widgets::eventuallyInEventLoop([&] { return view.request().changing(); });
      },
      [&](CModifyLicencesDlg* dialog) {
        offeredLicences = dialog->licencesEdit()->text();
        offeredLimit = dialog->alertLimitEdit()->text();
        EXPECT_TRUE(widgets::saveScreenshot(*dialog, "modify_licences_with_the_servers_values"));
        QTest::mouseClick(dialog->licencesEdit(), Qt::LeftButton);
        QTest::keyClick(dialog->licencesEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->licencesEdit(), "16");
        QTest::keyClick(dialog->licencesEdit(), Qt::Key_Return);
      }));
  EXPECT_EQ(offeredLicences, "15");
  EXPECT_EQ(offeredLimit, "12");
  ASSERT_TRUE(modify.waitForRequest());
  EXPECT_TRUE(view.waitSign().isVisible());
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "licence_view_waiting_for_a_change"));
  EXPECT_GE(client::testing::trayMenuOpensIn(*frame_), 0.0);
  modify.releaseReply();
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return grid.GetTextMatrix(3, 3) == " 16"; }));
  EXPECT_FALSE(view.waitSign().isVisible());
  EXPECT_EQ(modify.received(), change);
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

// The login went with a server that was lost (restarted, say) while the
// licence window stayed open, or the server no longer takes it: the window
// asks for the login again, once, and goes on with what it was asked for.
TEST_F(LicenceWindowTest, ALoginTheServerNoLongerTakesIsAskedForAgainOnce) {
  CLicenceView& view = openWithTable(kTable);
  QToolButton* licenceButton = nullptr;
  for (QToolButton* button : frame_->findChildren<QToolButton*>()) {
    if (button->text() == "Licence") licenceButton = button;
  }
  ASSERT_NE(licenceButton, nullptr);
  const auto typePassword = [](const char* password) {
    return [password](CLoginDlg* login) {
      QTest::keyClicks(login->passwordEdit(), password);
      QTest::mouseClick(client::testing::buttonOf(login, "OK"), Qt::LeftButton);
      EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return !login->isVisible(); }));
    };
  };

  // The server was lost: the Licence button asks for the login, then reads the table.
  link_->serverWatchdogExpired();
  ASSERT_EQ(AdminPasswordHash(), "");
  ScriptedServer accepting(client::testing::readExactly(loginBlock(VALIDATE_PASSWORD, hashOf("tavik")).size()),
                           {0x24, 0x10, 0x00, 0x00});
  ScriptedServer table(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                       tableReply(kTable));
  ports_.push(accepting.port());
  ports_.push(table.port());
  EXPECT_TRUE(client::testing::whileModal<CLoginDlg>(
      [&] {
        QTest::mouseClick(licenceButton, Qt::LeftButton);
        widgets::eventuallyInEventLoop([&] { return !view.request().busy() && view.displayList().size() == 4; });
      },
      typePassword("tavik")));
  EXPECT_EQ(table.received(), loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")));
  EXPECT_EQ(view.displayList().size(), 4u);
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();

  // The server refuses the login it took before (its password changed): a
  // change asks for the login again and is sent once more with the new one.
  std::vector<LicenceRecord> current = kTable;
  ScriptedServer readAgain(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                           tableReply(current));
  // Thunderbird's alerts off, with one login and with the other.
  const auto changeWith = [](const char* password) { return changeRequest(password, "Thunderbird", 0, 10, 5); };
  ScriptedServer refused(client::testing::readExactly(changeWith("tavik").size()), {0x23, 0x10, 0xFC, 0xFF});
  ScriptedServer newLogin(client::testing::readExactly(loginBlock(VALIDATE_PASSWORD, hashOf("n3w-pass")).size()),
                          {0x24, 0x10, 0x00, 0x00});
  ScriptedServer accepted(client::testing::readExactly(changeWith("n3w-pass").size()), {0x23, 0x10, 0x00, 0x00});
  for (const ScriptedServer* server : {&readAgain, &refused, &newLogin, &accepted}) ports_.push(server->port());
  const QRect alert = view.grid().visualRect(view.grid().model()->index(2, 5));  // grid row 3
  EXPECT_TRUE(client::testing::whileModal<CLoginDlg>(
      [&] {
        QTest::mouseClick(view.grid().viewport(), Qt::LeftButton, {}, alert.center());
        widgets::eventuallyInEventLoop([&] { return view.displayList()[2].alertFlag == 0 && !view.request().busy(); });
      },
      typePassword("n3w-pass")));
  EXPECT_EQ(refused.received(), changeWith("tavik"));
  EXPECT_EQ(accepted.received(), changeWith("n3w-pass"));
  EXPECT_EQ(view.displayList()[2].alertFlag, 0);
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();

  // Asked once: a table refused again after the new login is said so, and
  // the login is not asked a second time.
  ScriptedServer refusedTable(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("n3w-pass")).size()),
                              {0x22, 0x10, 0xFC, 0xFF});
  ScriptedServer anotherLogin(client::testing::readExactly(loginBlock(VALIDATE_PASSWORD, hashOf("n3w-pass")).size()),
                              {0x24, 0x10, 0x00, 0x00});
  ScriptedServer refusedAgain(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("n3w-pass")).size()),
                              {0x22, 0x10, 0xFC, 0xFF});
  for (const ScriptedServer* server : {&refusedTable, &anotherLogin, &refusedAgain}) ports_.push(server->port());
  // (A second Login dialog would be cancelled by the test's time-out, and
  // the box would then not come.)
  EXPECT_TRUE(client::testing::whileModal<CLoginDlg>(
      [&] {
        frame_->runCommand(ID_REFRESH);
        widgets::eventuallyInEventLoop([&] { return !boxes_.texts.empty(); }, 15'000);
      },
      typePassword("n3w-pass")));
  EXPECT_TRUE(refusedAgain.arrived());
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Error in licence mangement. Server returned code = 65532"}));
}

// A long table: the window opens at its first row (and again when the
// Licence button reads it anew), a licence changed through a double click
// on its row leaves the table where the user had scrolled it, and the
// Licence button brings the minimised window back.
TEST_F(LicenceWindowTest, TheTableOpensAtItsTopAndStaysWhereTheUserScrolledIt) {
  std::vector<LicenceRecord> titles;
  for (int i = 0; i < 40; ++i) {
    titles.push_back({0, "Title " + std::to_string(100 + i), 3, 10, 8, "desk1;"});
  }
  CLicenceView& view = openWithTable(titles);
  widgets::CMSFlexGrid& grid = view.grid();
  const auto rowShown = [&](int row) {
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, 1));
    return grid.viewport()->rect().contains(cell);
  };
  const auto firstColumnShown = [&] { return grid.horizontalHeader()->sectionViewportPosition(0) == 0; };
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return grid.GetRows() == 41; }));
  EXPECT_TRUE(rowShown(1));
  EXPECT_TRUE(firstColumnShown());
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "licence_view_opened"));

  // The Licence button while the licence window is active reads the table
  // anew: it shows from the top again.
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  ScriptedServer reread(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                        tableReply(titles));
  ports_.push(reread.port());
  QToolButton* licenceButton = nullptr;
  for (QToolButton* button : frame_->findChildren<QToolButton*>()) {
    if (button->text() == "Licence") licenceButton = button;
  }
  ASSERT_NE(licenceButton, nullptr);
  QTest::mouseClick(licenceButton, Qt::LeftButton);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return reread.arrived() && !view.request().busy(); }));
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return rowShown(1); }));
  EXPECT_TRUE(firstColumnShown());

  // Scrolled to the 30th title, whose licences are changed.
  grid.scrollTo(grid.model()->index(29, 1), QAbstractItemView::PositionAtCenter);
  ASSERT_TRUE(rowShown(30));
  const int top = grid.verticalScrollBar()->value();
  const Bytes change = changeRequest("tavik", "Title 129", 0, 12, 8);
  ScriptedServer modify(client::testing::readExactly(change.size()), {0x23, 0x10, 0x00, 0x00});
  // The table is read again before the dialog opens.
  ScriptedServer readAgain(client::testing::readExactly(loginBlock(GET_SOFTWARE_INFO, hashOf("tavik")).size()),
                           tableReply(titles));
  ports_.push(readAgain.port());
  ports_.push(modify.port());
  const QRect licences = grid.visualRect(grid.model()->index(29, 3));
  EXPECT_TRUE(client::testing::whileModal<CModifyLicencesDlg>(
      [&] {
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, licences.center());
        widgets::eventuallyInEventLoop([&] { return grid.GetTextMatrix(30, 3) == " 12"; });
      },
      [&](CModifyLicencesDlg* dialog) {
        QTest::mouseClick(dialog->licencesEdit(), Qt::LeftButton);
        QTest::keyClick(dialog->licencesEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->licencesEdit(), "12");
        QTest::keyClick(dialog->licencesEdit(), Qt::Key_Return);
      }));
  EXPECT_EQ(modify.received(), change);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return grid.GetTextMatrix(30, 3) == " 12"; }));
  EXPECT_EQ(grid.verticalScrollBar()->value(), top);
  EXPECT_TRUE(rowShown(30));
  EXPECT_TRUE(firstColumnShown()) << "the grid moved sideways";
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "licence_view_after_modify"));

  // Minimised, the window comes back with the Licence button.
  QMdiSubWindow* licenceWindow = nullptr;
  for (QMdiSubWindow* window : frame_->findChildren<QMdiSubWindow*>()) {
    if (qobject_cast<CLicenceFrm*>(window->widget()) != nullptr) licenceWindow = window;
  }
  ASSERT_NE(licenceWindow, nullptr);
  licenceWindow->showMinimized();
  ASSERT_TRUE(licenceWindow->isMinimized());
  QTest::mouseClick(licenceButton, Qt::LeftButton);
  EXPECT_FALSE(licenceWindow->isMinimized());
  EXPECT_TRUE(licenceWindow->isMaximized());
  EXPECT_TRUE(licenceWindow->widget()->isVisible());
  EXPECT_TRUE(rowShown(30));
  EXPECT_EQ(frame_->activeFrame(), licenceWindow->widget());
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "licence_view_restored"));
}

TEST(LicenceDialogs, ModifyLicencesEnablesItsFieldsByItsChecksAndWantsNumbers) {
  widgets::testApplication();
  client::testing::RecordedBoxes boxes;
  CModifyLicencesDlg dialog;
  dialog.m_name = "Mozilla Firefox";
  dialog.m_unlimited = 1;
  dialog.m_alert = 0;
  dialog.m_alertLimit = 20;
  EXPECT_TRUE(client::testing::whileModal<CModifyLicencesDlg>([&] { dialog.exec(); }, [&](CModifyLicencesDlg* d) {
    EXPECT_FALSE(d->licencesEdit()->isEnabled());
    EXPECT_EQ(d->licencesEdit()->text(), "0");
    EXPECT_FALSE(d->alertLimitEdit()->isEnabled());
    EXPECT_TRUE(widgets::saveScreenshot(*d, "modify_licences"));
    QTest::mouseClick(d->unlimitedCheck(), Qt::LeftButton);
    EXPECT_TRUE(d->licencesEdit()->isEnabled());
    d->licencesEdit()->clear();
    d->accept();  // refused: an empty number
    EXPECT_TRUE(d->isVisible());
    QTest::keyClicks(d->licencesEdit(), "15x");
    EXPECT_EQ(d->licencesEdit()->text(), "15");
    d->accept();
  }));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Please enter an integer."}));
  EXPECT_EQ(dialog.m_unlimited, 0);
  EXPECT_EQ(dialog.m_licences, 15);
  EXPECT_EQ(dialog.m_alertLimit, 20);  // a disabled field still gives its value
  EXPECT_EQ(dialog.m_alert, 0);
}

TEST(LicenceDialogs, SoftwareListsThePcsOfAMachineList) {
  widgets::testApplication();
  CSoftwareDlg dialog;
  dialog.m_machineList = "DESK2;accounts;desk1 ;";
  EXPECT_TRUE(client::testing::whileModal<CSoftwareDlg>([&] { dialog.exec(); }, [](CSoftwareDlg* d) {
    ASSERT_EQ(d->pcList()->count(), 3);
    EXPECT_EQ(d->pcList()->item(0)->text(), "Accounts");  // sorted
    EXPECT_EQ(d->pcList()->item(2)->text(), "Desk2");
    EXPECT_TRUE(widgets::saveScreenshot(*d, "installed_pcs"));
    d->accept();
  }));
}

TEST(LicenceDialogs, LicenceInformationTakesCodePageTextAndRefusesOtherCharacters) {
  widgets::testApplication();
  client::testing::RecordedBoxes boxes;
  CLicenceEntryList entries;
  EXPECT_TRUE(client::testing::whileModal<CLicenceInfoDlg>([&] { entries.AddEntry(nullptr); },
                                                           [](CLicenceInfoDlg* d) {
                                                             const QList<QLineEdit*> edits = d->findChildren<QLineEdit*>();
                                                             ASSERT_GE(edits.size(), 3);
                                                             QLineEdit* name = edits[1];  // ID, Name, Vendor, ...
                                                             name->setFocus();
                                                             widgets::typeKeys(name, QStringLiteral("Büro ✓– Suite™"));
                                                             EXPECT_EQ(name->text(), QStringLiteral("Büro – Suite™"));
                                                             EXPECT_TRUE(widgets::refusalTipOf(name)->isVisible());
                                                             EXPECT_TRUE(widgets::saveScreenshotWithTip(*d, name, "licence_info_refused"));
                                                             d->costEdit()->setText("1");
                                                             d->accept();
                                                           }));
  ASSERT_EQ(entries.GetEntries().size(), 1u);
  EXPECT_EQ(entries.GetEntries()[0].name, "B\xfcro \x96 Suite\x99");
}

TEST(LicenceDialogs, LicenceInformationRefusesAWrongCost) {
  widgets::testApplication();
  client::testing::RecordedBoxes boxes;
  CLicenceEntryList entries;
  EXPECT_TRUE(client::testing::whileModal<CLicenceInfoDlg>([&] { entries.AddEntry(nullptr); },
                                                           [](CLicenceInfoDlg* d) {
                                                             d->costEdit()->setText("12.");
                                                             d->accept();
                                                             EXPECT_TRUE(d->isVisible());
                                                             d->costEdit()->setText("12.50");
                                                             EXPECT_TRUE(widgets::saveScreenshot(*d, "licence_info"));
                                                             d->accept();
                                                           }));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Cost is wrong."}));
  ASSERT_EQ(entries.GetEntries().size(), 1u);
  EXPECT_FLOAT_EQ(entries.GetEntries()[0].cost, 12.5f);
}


// Minimised with the control a maximised window puts at the right end of the
// menu bar, the licence window leaves the network window as it was:
// maximised, its tree and system information whole; the network window,
// minimised the same way, leaves the licence window so too.
TEST_F(LicenceWindowTest, MinimisingOneWindowLeavesTheOtherAsItWas) {
  CLicenceView& view = openWithTable(kTable);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return view.grid().GetRows() == 5; }));
  QMdiSubWindow* licenceWindow = nullptr;
  QMdiSubWindow* networkWindow = nullptr;
  for (QMdiSubWindow* window : frame_->findChildren<QMdiSubWindow*>()) {
    if (qobject_cast<CLicenceFrm*>(window->widget()) != nullptr) licenceWindow = window;
    if (qobject_cast<CChildFrame*>(window->widget()) != nullptr) networkWindow = window;
  }
  ASSERT_NE(licenceWindow, nullptr);
  ASSERT_NE(networkWindow, nullptr);
  ASSERT_TRUE(licenceWindow->isMaximized());
  // The minimise button of the window's controls in the menu bar.
  const auto clickMinimise = [&] {
    QWidget* controls = frame_->menuBar()->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(controls, nullptr);
    QWidget* controller = controls->findChildren<QWidget*>().isEmpty() ? controls : controls->findChildren<QWidget*>().first();
    ASSERT_TRUE(controller->isVisible());
    QStyleOptionComplex option;
    option.initFrom(controller);
    option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    const QRect button = controller->style()->subControlRect(QStyle::CC_MdiControls, &option, QStyle::SC_MdiMinButton, controller);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(controller, Qt::LeftButton, {}, button.center());
  };
  clickMinimise();
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return licenceWindow->isMinimized(); }));
  EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return networkWindow->isMaximized(); }))
      << "the network window is " << networkWindow->width() << " x " << networkWindow->height();
  EXPECT_FALSE(networkWindow->isMinimized());
  EXPECT_GE(networkWindow->width(), frame_->centralWidget()->width() - 4);
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "licence_view_minimised_network_as_it_was"));

  // Brought back with the Licence button, then the network window minimised.
  QToolButton* licenceButton = nullptr;
  for (QToolButton* button : frame_->findChildren<QToolButton*>()) {
    if (button->text() == "Licence") licenceButton = button;
  }
  ASSERT_NE(licenceButton, nullptr);
  QTest::mouseClick(licenceButton, Qt::LeftButton);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return licenceWindow->isMaximized(); }));
  frame_->runCommand(ID_SYSTEM_INFORMATION);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return frame_->activeFrame() == networkWindow->widget(); }));
  clickMinimise();
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return networkWindow->isMinimized(); }));
  EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return licenceWindow->isMaximized(); }));
  EXPECT_GE(licenceWindow->width(), frame_->centralWidget()->width() - 4);
}

}  // namespace
}  // namespace quorix::client::views
