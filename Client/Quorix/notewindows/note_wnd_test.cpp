// The note window offscreen: writing with formats, saving and reopening,
// the toolbar following the caret, sending to a fake server, the delivery
// report, replying, the caption and the body's menu. Each test saves what
// the window shows under build/screenshots.
#include "Client/Quorix/notewindows/note_wnd.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QTextBlock>

#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notewindows/note_toolbar.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/hover_bitmap_button.h"
#include "Client/Quorix/notewindows/note_window_test_support.h"
#include "Client/Quorix/widgets/in_place_edit.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/tip_wnd.h"
#include "Common/byte_codec.h"
#include "Platform/network/socket.h"

namespace quorix::client::notewindows {
namespace {

namespace code = notes_code;
using testing::NoteWindowTest;
using testing::expectScreenshot;

void typeInto(CNoteWnd* window, const QString& text) { QTest::keyClicks(window->body(), text); }

QStringList menuTexts(widgets::COwnerMenu& menu) {
  QStringList texts;
  for (QAction* a : menu.actions()) {
    const auto* item = menu.itemOf(a);
    if (item == nullptr) continue;
    if (item->separator) texts << "-";
    if (item->textEntry) texts << static_cast<const widgets::OwnerMenuTextItem*>(item)->text;
  }
  if (menu.sideBar() != nullptr) texts.prepend(QString::fromLatin1(menu.sideBar()->caption));
  return texts;
}

TEST_F(NoteWindowTest, WrittenNoteIsSavedAndComesBackWithItsFormats) {
  CNoteWnd* window = newNote();
  window->resize(260, 180);
  typeInto(window, "Lunch at ");
  window->body()->SetBold(true);
  typeInto(window, "noon");
  window->body()->SetBold(false);
  typeInto(window, " today {ok}");
  window->record.priority = kNotePriorityHigh;
  expectScreenshot(*window, "note_window");
  window->runCommand(ID_SAVE);
  EXPECT_TRUE(window->stored);
  const std::uint16_t id = window->record.noteId;
  window->runCommand(ID_HIDE);
  EXPECT_TRUE(manager_->windows().empty());
  QApplication::processEvents();
  ASSERT_EQ(manager_->ShowNote("Draft", id, 0), 1);
  auto* reopened = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  EXPECT_EQ(reopened->body()->toPlainText(), "Lunch at noon today {ok}");
  QTextCursor at(reopened->body()->document());
  at.setPosition(11);
  EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
  at.setPosition(4);
  EXPECT_EQ(at.charFormat().fontWeight(), QFont::Normal);
  EXPECT_EQ(reopened->record.priority, kNotePriorityHigh);
  EXPECT_EQ(reopened->size(), QSize(260, 180));
}

TEST_F(NoteWindowTest, ToolbarFollowsTheCaret) {
  CNoteWnd* window = newNote();
  window->resize(480, 200);
  window->runCommand(ID_SHOW_TOOLS_COMMAND);
  ASSERT_NE(window->toolbar(), nullptr);
  CNoteToolbar* tools = window->toolbar();
  typeInto(window, "plain ");
  QTextCharFormat loud;
  loud.setFontWeight(QFont::Bold);
  loud.setFontUnderline(true);
  loud.setFontPointSize(14);
  loud.setFontFamilies({tools->fontList()->itemText(0)});
  window->body()->textCursor().insertText("loud", loud);
  // Into the loud word, then back into the plain one.
  QTextCursor cursor = window->body()->textCursor();
  cursor.setPosition(8);
  window->body()->setTextCursor(cursor);
  EXPECT_TRUE(tools->button(ID_TOOL_BOLD)->checked);
  EXPECT_TRUE(tools->button(ID_TOOL_UNDERLINE)->checked);
  EXPECT_FALSE(tools->button(ID_TOOL_ITALIC)->checked);
  EXPECT_EQ(tools->sizeList()->currentText(), "14");
  EXPECT_EQ(tools->fontList()->currentText(), tools->fontList()->itemText(0));
  expectScreenshot(*window, "note_window_toolbar");
  cursor.setPosition(2);
  window->body()->setTextCursor(cursor);
  EXPECT_FALSE(tools->button(ID_TOOL_BOLD)->checked);
  EXPECT_EQ(tools->sizeList()->currentText(), "10");
  // "Align Center" twice returns to the left, with only the left button pressed.
  window->runCommand(ID_TOOL_ALIGN_CENTRE);
  EXPECT_TRUE(tools->button(ID_TOOL_ALIGN_CENTRE)->checked);
  window->runCommand(ID_TOOL_ALIGN_CENTRE);
  EXPECT_TRUE(tools->button(ID_TOOL_ALIGN_LEFT)->checked);
  EXPECT_FALSE(tools->button(ID_TOOL_ALIGN_CENTRE)->checked);
  int alignment = 0;
  bool bullet = false;
  window->body()->GetParagraphFormat(alignment, bullet);
  EXPECT_EQ(alignment, 1);
  // "Make selection as link" with nothing selected does nothing.
  window->runCommand(ID_TOOL_LINK);
  EXPECT_FALSE(tools->button(ID_TOOL_LINK)->checked);
}

TEST_F(NoteWindowTest, SmileyPickerShowsTwoColumnsOfEightAndInsertsTheChosenFace) {
  CNoteWnd* window = newNote();
  window->resize(480, 200);
  window->runCommand(ID_SHOW_TOOLS_COMMAND);
  ASSERT_NE(window->toolbar(), nullptr);
  QRect first, ninth, third;
  QTimer::singleShot(50, window, [&] {
    auto* menu = qobject_cast<widgets::COwnerMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 16);
    first = menu->entryRect(menu->actions()[0]);
    ninth = menu->entryRect(menu->actions()[8]);
    third = menu->entryRect(menu->actions()[2]);
    expectScreenshot(*menu, "note_smiley_picker");
    QTest::mouseClick(menu, Qt::LeftButton, {}, third.center());
  });
  window->toolbar()->runTool(ID_TOOL_SMILEY);
  EXPECT_EQ(ninth.top(), first.top());  // 2608 heads the second column
  EXPECT_GT(ninth.left(), first.left());
  EXPECT_EQ(third.top(), 2 * first.height());
  EXPECT_TRUE(window->body()->toPlainText().contains(QChar::ObjectReplacementCharacter));
}

TEST_F(NoteWindowTest, SentNoteShowsItsProgressThenHidesOnADeliveredReport) {
  client::testing::FakeServer server;
  serverAddress_ = platform::kLoopbackAddress;
  serverPort_ = server.tcpPort();
  manager_ = std::make_unique<CNoteManager>(services());
  CNoteWnd* window = newNote();
  window->resize(220, 150);
  typeInto(window, "Meeting moved to 3 pm");
  window->address.to = "pc2;";
  window->runCommand(ID_SEND);
  client::testing::Bytes sent;
  ASSERT_TRUE(server.nextConnection(sent));
  EXPECT_GT(sent.size(), 30u);
  EXPECT_TRUE(window->body()->isReadOnly());
  window->animationStep();
  expectScreenshot(*window, "note_window_sending");
  ByteWriter report;
  report.writeU32(window->record.noteId);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(report.writeString16(""));
  manager_->OnSendReport(report.bytes());
  EXPECT_TRUE(manager_->windows().empty());  // sent with Send: hidden when nothing failed
  std::vector<NoteRecord> sentNotes;
  ASSERT_EQ(store_.ReadFolderHeaders("Sent", sentNotes, true), code::kHeadersRead);
  ASSERT_EQ(sentNotes.size(), 1u);
  EXPECT_EQ(sentNotes[0].flags, kNoteFlagsSentNote);
  EXPECT_EQ(sentNotes[0].sentTo, "pc2;");
}

TEST_F(NoteWindowTest, FailedReportShowsTheFailedMarkAndTheFailedList) {
  CNoteWnd* window = newNote();
  window->resize(240, 150);
  typeInto(window, "x");
  window->runCommand(ID_SAVE);
  window->record.flags = kNoteFlagsSentNote;
  window->record.sentTo = "pc2;pc7;";
  ByteWriter report;
  report.writeU32(window->record.noteId);
  ASSERT_TRUE(report.writeString16("pc7;"));
  manager_->OnSendReport(report.bytes());
  EXPECT_EQ(window->sendState, kSendFailed);
  EXPECT_EQ(window->record.folder, "Sent");
  EXPECT_EQ(window->record.failedTo, "pc7;");
  expectScreenshot(*window, "note_window_failed");
  // The header popup shows when the pointer rests on the caption.
  widgets::CTipWnd* popup = window->headerPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->GetToolCount(), 1);
  const QPoint onCaption = window->mapToGlobal(QPoint(40, 8));
  popup->setCursorSource([onCaption] { return onCaption; });
  popup->setForegroundSource([window] { return static_cast<QWidget*>(window); });
  popup->RelayEvent(widgets::TipMessage{widgets::WM_MOUSEMOVE, onCaption});
  popup->OnTimer(widgets::CTipWnd::kInitialDelayTimer);
  EXPECT_EQ(popup->shownTool(), 0);
  expectScreenshot(*popup, "note_header_popup");
}

TEST_F(NoteWindowTest, ReplyToAllOpensADraftAddressedToEveryoneButTheSender) {
  NoteRecord received = client::testing::noteWith("Budget", kNoteFlagsReceivedNote);
  received.sender = "pc7";
  received.to = "me;pc9;";
  received.cc = "pc7;";
  received.right = 240;
  received.bottom = 160;
  const QByteArray body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Numbers attached.\\par}";
  const std::uint32_t id =
      client::testing::saveNote(store_, "Inbox", received, std::vector<std::uint8_t>(body.begin(), body.end()));
  ASSERT_EQ(manager_->ShowNote("Inbox", id, 1), 1);
  auto* source = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  EXPECT_TRUE(source->body()->isReadOnly());
  std::unique_ptr<widgets::COwnerMenu> menu = source->body()->BuildContextMenu();
  EXPECT_EQ(menuTexts(*menu), (QStringList{"Options", "&Send", "Stay on To&p", "-", "C&opy", "Select &All", "-",
                                           "&Hide", "&Destroy"}));
  expectScreenshot(*source, "note_window_received");
  source->runCommand(ID_REPLY_ALL);
  ASSERT_EQ(manager_->windows().size(), 2u);
  auto* reply = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  EXPECT_EQ(reply->address.to, "pc7");
  EXPECT_EQ(reply->address.cc, "me;pc9;");
  EXPECT_EQ(reply->record.subject, "Re: Budget");
  EXPECT_EQ(reply->body()->document()->firstBlock().next().text(), "---- Pc7 wrote ----");
  EXPECT_NE(reply->body()->toPlainText().indexOf("Numbers attached."), -1);
  EXPECT_FALSE(reply->body()->isReadOnly());
  menu = reply->body()->BuildContextMenu();
  EXPECT_EQ(menuTexts(*menu).value(1), "&Send");
  expectScreenshot(*reply, "note_window_reply");
}

TEST_F(NoteWindowTest, AttachedFileTravelsInTheBodyAndIsSavedBackWhole) {
  const std::vector<std::uint8_t> data = client::testing::bodyBytes(5000, 3);
  client::testing::writeFile(dir_.path() + "/plan.bin", data);
  CNoteWnd* window = newNote();
  window->resize(260, 160);
  typeInto(window, "Plan attached: ");
  ASSERT_TRUE(window->body()->InsertFileObject(QString::fromStdString(dir_.path() + "/plan.bin")));
  window->runCommand(ID_SAVE);
  const std::uint16_t id = window->record.noteId;
  window->runCommand(ID_HIDE);
  QApplication::processEvents();
  ASSERT_EQ(manager_->ShowNote("Draft", id, 0), 1);
  auto* reopened = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  expectScreenshot(*reopened, "note_window_attachment");
  // The file's icon sits after the text: find it by its place on the screen.
  QTextCursor at(reopened->body()->document());
  at.setPosition(16);
  const QRect icon = reopened->body()->cursorRect(at);
  const QTextCharFormat attachment = reopened->body()->attachmentAt(icon.center() + QPoint(-4, 0));
  ASSERT_TRUE(attachment.isValid());
  EXPECT_EQ(attachment.property(body::kFileName).toString(), "plan.bin");
  ASSERT_TRUE(CNoteRichEdit::SaveAttachment(attachment, QString::fromStdString(dir_.path() + "/copy.bin")));
  EXPECT_EQ(client::testing::fileBytes(dir_.path() + "/copy.bin"), data);
  // A file that cannot be read is refused with the message.
  EXPECT_FALSE(reopened->body()->InsertFileObject(QString::fromStdString(dir_.path() + "/missing")));
  EXPECT_EQ(boxes_.texts.back(), "Unable to insert image.");
}

TEST_F(NoteWindowTest, CaptionIsCutToTheWidthAndGrowsBack) {
  CNoteWnd* window = newNote();
  window->record.subject = "A rather long subject for such a small note";
  window->applyRecord();
  window->resize(150, 120);
  EXPECT_GE(window->captionCut(), 0);
  EXPECT_TRUE(window->shownCaption().endsWith("..."));
  window->resize(600, 120);
  EXPECT_EQ(window->captionCut(), -1);
  window->resize(20, 20);
  EXPECT_GE(window->width(), kMinimumNoteSize);
  EXPECT_GE(window->height(), kMinimumNoteSize);
}

TEST_F(NoteWindowTest, SubjectIsEditedInPlace) {
  CNoteWnd* window = newNote();
  window->resize(240, 150);
  window->beginSubjectEdit();
  ASSERT_TRUE(window->subjectEdit()->isVisible());
  window->subjectEdit()->setText("New subject");
  expectScreenshot(*window, "note_window_subject");
  // Enter ends the edit; the field reports it and the caption takes the text.
  QTest::keyClick(window->subjectEdit(), Qt::Key_Return);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return window->record.subject == "New subject"; }));
  EXPECT_FALSE(window->subjectEdit()->isVisible());
}

QStringList submenuTexts(widgets::COwnerMenu& menu, const QString& entry) {
  for (QAction* a : menu.actions()) {
    if (a->text() == entry && a->menu() != nullptr) {
      auto* sub = qobject_cast<widgets::COwnerMenu*>(a->menu());
      return sub != nullptr ? menuTexts(*sub) : QStringList{"not an owner-drawn menu"};
    }
  }
  return {};
}

TEST_F(NoteWindowTest, TheSendEntryOpensTheAnswersTheNoteAllows) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    int composeMode;
    QString sendEntry;
    QStringList submenu;  // empty: the entry opens no submenu
  } cases[] = {
      {"received", kNoteFlagReadOnly | kNoteFlagReceived, 0, "&Send", {"Send", "&Reply", "Reply &All", "&Forward"}},
      {"sent", kNoteFlagReadOnly | kNoteFlagSent, 0, "&Send", {"Send", "&Forward"}},
      {"received, being forwarded", kNoteFlagReceived, 2, "Send &To...", {}},
      {"reply being written", 0, 1, "&Send", {}},
      {"draft", 0, 0, "Send &To...", {}},
  };
  for (const Case& c : cases) {
    CNoteRichEdit body;
    body.noteFlags = c.flags;
    body.composeMode = c.composeMode;
    std::unique_ptr<widgets::COwnerMenu> menu = body.BuildContextMenu();
    EXPECT_EQ(menuTexts(*menu).value(1), c.sendEntry) << c.name;
    EXPECT_EQ(submenuTexts(*menu, c.sendEntry), c.submenu) << c.name;
  }
}

TEST_F(NoteWindowTest, RepaintPaintsTheWholeBodyAgain) {
  CNoteRichEdit body;
  body.resize(220, 120);
  body.setPlainText(QStringLiteral("Painted again on its new colour."));
  body.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&body));
  struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } recorder;
  body.viewport()->installEventFilter(&recorder);
  QApplication::processEvents();
  recorder.painted = QRegion();
  body.Repaint();
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return recorder.painted.contains(body.viewport()->rect()); }));
  body.SetBackgroundColour(0x80FFFF);
  EXPECT_EQ(body.grab().toImage().pixelColor(body.width() - 12, body.height() - 12), widgets::colorRef(0x80FFFF));
  expectScreenshot(body, "note_body_repainted");
}

}  // namespace
}  // namespace quorix::client::notewindows
