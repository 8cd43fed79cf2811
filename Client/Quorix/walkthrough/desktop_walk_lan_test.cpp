// A day at two desks of the simulated LAN, done as the people at them do it.
// The server runs headless in its own PC; Ann's and Ben's PCs each have a
// display of their own with a window manager and a panel whose tray holds
// the real Quorix program's icon. Everything is done with real input events
// at places found on the screen; every wait is for a window by name, a file,
// or what the screen shows, each with a time-out. A picture of the whole
// screen is saved at every step under build/screenshots/desktop/.
//
//   Ann: the tray menu opens; she writes a note with bold and italic words
//        and a web address, and sends it to Ben.
//   Ben: the note shows up; a double click on the address opens it (through
//        a stand-in opener that records what it is given); a double click on
//        a word selects it; he replies, and his reply closes once delivered.
//   Ann: her copy has moved to Sent; Ben's reply shows up above her note;
//        the notes browser shows each folder's own notes, and the preview of
//        its first note, when the folder is clicked.
//   Ben: a reminder due in a minute rings; Quit, with the reminders window
//        and the alarm open, ends the program.
//   Ann: a note she sends herself gets its row in the browser's Inbox.
//
// Ann types right after the text colour's dialog, and opens the browser
// while Ben's reply, which stays on top, shows: it comes above the reply.
#include <gtest/gtest.h>

#include <QTime>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "Client/Quorix/link/client_lan_fixture.h"
#include "Client/Quorix/walkthrough/desk_menus.h"
#include "Client/Quorix/notes/note_record.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/walkthrough/screen_reading.h"
#include "Client/Quorix/widgets/dialog_painting.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/testing/desktop_session.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/testing/status_reply.h"

namespace quorix::client::walkthrough {
namespace {

using namespace std::chrono_literals;
using quorix::testing::DesktopSession;
using quorix::testing::WindowId;
using notewindows::kCaptionBand;
using notewindows::kFrameWidth;

const std::string kLinkShown = "http://www.example.org/menu";

// The band across the top of the reminders window's panes, which holds the
// type pane's round buttons (new, modify, delete type) and then the list
// pane's (new, modify, delete reminder): COLORREF 0xE19373.
const QRgb kReminderBand = qRgb(0x73, 0x93, 0xE1);

// The New Reminder dialog's layout in dialog units: its size, the name field
// and the hour of the start time.
constexpr double kReminderDialogWidthDu = 228;
constexpr double kReminderDialogHeightDu = 247;
const QPointF kReminderNameDu(130, 24);
const QPointF kReminderHourDu(178, 81);

struct Desk {
  std::string pc;
  std::string folder;
  std::unique_ptr<DesktopSession> desktop;
  std::unique_ptr<lan::LanProcess> client;
};

// Places on a note window, from its rectangle: the body's text starts past
// the border, the caption band and the text's own margin of 4 pixels.
QPoint textStart(const QRect& note) { return note.topLeft() + QPoint(kFrameWidth + 4, kCaptionBand + 4); }
int firstLineMiddle(const QRect& note) { return textStart(note).y() + 8; }
QRect firstLine(const QRect& note) {
  return QRect(textStart(note).x(), textStart(note).y(), note.width() - 2 * kFrameWidth - 8, 16);
}
// The toolbar's buttons, 23 x 22 along the bottom band: Bold, then Italic.
QPoint toolButton(const QRect& note, int index) {
  return QPoint(note.left() + kFrameWidth + 23 * index + 11, note.top() + note.height() - kFrameWidth - 11);
}

class DeskDayOnLan : public client::testing::ClientLanFixture {
 protected:
  DeskDayOnLan() : ClientLanFixture({"office", "ann", "ben"}) {}

  void SetUp() override {
    ClientLanFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string missing = DesktopSession::missingPrograms();
    ASSERT_TRUE(missing.empty()) << "the desktops need " << missing << " (Debian packages in .ci/packages.txt)";
    // The pictures of this run alone.
    std::error_code ignored;
    std::filesystem::remove_all(kShots, ignored);
    std::filesystem::create_directories(kShots);
    ASSERT_NO_FATAL_FAILURE(startServer("office"));
    ann_.pc = "ann";
    ben_.pc = "ben";
    for (Desk* desk : {&ann_, &ben_}) ASSERT_NO_FATAL_FAILURE(startDesk(*desk));
    for (Desk* desk : {&ann_, &ben_}) {
      ASSERT_NE(desk->desktop->waitForTrayIcon(kClient, 90s), 0u)
          << desk->pc << " shows no tray icon; " << desk->client->standardError();
    }
    ASSERT_TRUE(quorix::testing::eventually(
        [&] { return clientState("ann") == CLIENT_ALIVE && clientState("ben") == CLIENT_ALIVE; }, 120s, 250ms))
        << "the clients did not find the server";
  }

  void TearDown() override {
    for (Desk* desk : {&ann_, &ben_}) {
      if (desk->client) {
        desk->client->sendSignal(SIGTERM);
        int status = 0;
        (void)desk->client->waitForExit(15s, status);
        desk->client.reset();
      }
      desk->desktop.reset();
    }
    ClientLanFixture::TearDown();
  }

  void startDesk(Desk& desk) {
    desk.folder = folderOf(desk.pc);
    std::filesystem::create_directories(desk.folder + "/bin");
    std::string why;
    desk.desktop = DesktopSession::start(lan_->place(desk.pc), desk.folder + "/desktop", why);
    ASSERT_TRUE(desk.desktop) << why;
    // The stand-in for the desktop's opener records what it is asked to open.
    const std::string opener = desk.folder + "/bin/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << desk.folder << "/opened-links'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    std::vector<std::string> environment = desk.desktop->environment();
    const char* path = std::getenv("PATH");
    environment.push_back("PATH=" + desk.folder + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin"));
    environment.push_back("QUORIX_SYSTEM_DIR=" + desk.folder + "/sys");
    environment.push_back("QUORIX_DATA_ROOT=" + desk.folder + "/data");
    environment.push_back("QUORIX_RUNTIME_DIR=" + desk.folder + "/run");
    clientFolders_.push_back(desk.folder);
    desk.client = lan_->start(desk.pc, {QUORIX_PROGRAM}, environment, desk.folder);
    ASSERT_TRUE(desk.client);
  }

  // The PC's state in the server's list of machines.
  std::uint16_t clientState(const std::string& pc) {
    std::uint8_t request[2];
    storeU16(request, MACHINE_STATUS);
    const auto reply = server::testing::exchangeWithServer(*lan_, "office", "office", {request, request + 2});
    std::map<std::string, server::testing::StatusEntry> entries;
    if (!server::testing::decodeStatusReply(reply, entries) || entries.count(pc) == 0) return 0;
    return entries[pc].state;
  }

  // Saves a picture of the desk's whole screen as the next step.
  QImage shot(const Desk& desk, const std::string& step) {
    std::ostringstream name;
    name << kShots;
    name.width(2);
    name.fill('0');
    name << ++shots_ << "-" << desk.pc << "-" << step << ".png";
    QImage picture = desk.desktop->look(name.str());
    EXPECT_FALSE(picture.isNull()) << "no picture of " << desk.pc << "'s screen for " << step;
    return picture;
  }


  // Hides every note with the tray menu's Hide All, so that they leave the
  // screen to the windows that come next.
  void hideAllNotes(const Desk& desk) {
    // "Hide &All" comes before "&About", which shares its key.
    ASSERT_TRUE(chooseFromTray(*desk.desktop, {"a", "Return"})) << desk.desktop->describeWindows(kClient);
    for (WindowId note : desk.desktop->windowsNamed(kNote)) {
      EXPECT_TRUE(desk.desktop->waitUntilGone(note, 20s)) << "Hide All left a note on " << desk.pc << "'s screen";
    }
  }

  // True when the window lies above the other in the window manager's stack.
  static bool above(const DesktopSession& desktop, WindowId upper, WindowId lower) {
    const std::vector<WindowId> stack = desktop.stacking();
    const auto u = std::find(stack.begin(), stack.end(), upper), l = std::find(stack.begin(), stack.end(), lower);
    return u != stack.end() && l != stack.end() && u > l;
  }

  // Closes, as a person would, every window of the client that should not
  // have opened (the tray icon and the expected windows aside).
  void closeUnexpectedWindows(const Desk& desk, const std::set<WindowId>& expected, const std::string& after) {
    for (WindowId other : desk.desktop->windowsOfClass(kClient)) {
      if (expected.count(other) != 0 || desk.desktop->box(other).rect.height() < 60) continue;
      ADD_FAILURE() << after << " opened a window:\n" << desk.desktop->describeWindows(kClient);
      desk.desktop->keys({"Escape"});
      EXPECT_TRUE(desk.desktop->waitUntilGone(other, 10s));
    }
  }

  std::vector<NoteRecord> storedNotes(const std::string& pc, const std::string& folder) {
    CNotesStore store;
    store.SetBasePath(folderOf(pc));
    std::vector<NoteRecord> headers;
    // The running client may hold the store for a moment.
    quorix::testing::eventually(
        [&] { return store.ReadFolderHeaders(folder, headers, true) == notes_code::kHeadersRead; }, 10s, 50ms);
    return headers;
  }

  std::string openedLinks(const Desk& desk) {
    std::ifstream in(desk.folder + "/opened-links");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The reminders window's two groups of three tool buttons, where the
  // screen shows them; empty (after a failure) when they are not seen.
  std::vector<std::vector<QRect>> reminderToolButtons(const DesktopSession& screen, const QRect& window) {
    std::vector<std::vector<QRect>> groups;
    const bool seen = screen.waitToSee(
        [&](const QImage& p) {
          groups = toolButtonGroups(p, window, kReminderBand);
          return groups.size() == 2 && groups[0].size() == 3 && groups[1].size() == 3;
        },
        20s);
    EXPECT_TRUE(seen) << "the reminders window does not show its two groups of three buttons; groups seen: "
                      << groups.size();
    if (!seen) groups.clear();
    return groups;
  }

  void annWritesANoteToBen();
  void benReadsTheNoteAndReplies();
  void annGetsTheReply();
  void benSetsAReminder();
  void annBrowsesHerNotes();
  void benHearsTheAlarmAndQuits();
  void annGetsANoteWhileTheBrowserShowsTheInbox();

  const std::string kShots = QUORIX_SCREENSHOTS "/desktop/";
  int shots_ = 0;
  Desk ann_;
  Desk ben_;
  WindowId annNote_ = 0;
  WindowId annReply_ = 0;
  WindowId annBrowser_ = 0;
  QRect annBrowserListRow_;
  bool replySent_ = false;
  bool replyArrived_ = false;
  bool reminderSet_ = false;
  std::chrono::steady_clock::time_point reminderSetAt_;
};

void DeskDayOnLan::annWritesANoteToBen() {
  const DesktopSession& screen = *ann_.desktop;
  const WindowId menu = openTrayMenu(*ann_.desktop);
  ASSERT_NE(menu, 0u) << "the tray menu did not open; " << screen.describeWindows(kClient);
  shot(ann_, "tray-menu");
  screen.keys({"n"});  // New Note
  ASSERT_TRUE(screen.waitUntilGone(menu, 20s));
  annNote_ = screen.waitForWindow(kNote, 30s);
  ASSERT_NE(annNote_, 0u) << "New Note opened no note; " << screen.describeWindows(kClient);
  const QRect note = screen.box(annNote_).rect;
  screen.click(inBody(note));
  ASSERT_TRUE(screen.waitUntilActive(annNote_, 20s)) << "the new note did not take the keyboard";

  // Show Tools, the fourth entry of the note's menu, brings the toolbar.
  const QImage before = screen.look();
  ASSERT_FALSE(before.isNull()) << "no picture of Ann's screen";
  const QRgb body = before.pixel(toolButton(note, 0));
  const WindowId options = openMenuAt(*ann_.desktop, inBody(note));
  ASSERT_NE(options, 0u) << "the note's menu did not open";
  screen.keys({"Down", "Down", "Down", "Down", "Return"});
  ASSERT_TRUE(screen.waitUntilGone(options, 20s));
  ASSERT_TRUE(screen.waitToSee([&](const QImage& p) { return p.pixel(toolButton(note, 0)) != body; }, 20s))
      << "Show Tools showed no toolbar";

  // The text colour, from its tool: the colour dialog's OK, and the typing
  // goes on in the note at once.
  screen.click(toolButton(note, 3));
  const WindowId colours = screen.waitForWindow("^Select Color$", 20s);
  ASSERT_NE(colours, 0u) << "Text Color opened no dialog; " << screen.describeWindows(kClient);
  ASSERT_TRUE(screen.waitUntilActive(colours, 20s));
  shot(ann_, "text-colour");
  screen.keys({"Return"});
  ASSERT_TRUE(screen.waitUntilGone(colours, 20s));
  ASSERT_TRUE(screen.waitUntilActive(annNote_, 20s)) << "after the colour dialog the note has not the keyboard; "
                                                     << screen.describeWindows(kClient);

  // A web address, then bold and italic words from the toolbar.
  screen.type("Menu: www.example.org/menu");
  EXPECT_TRUE(screen.waitToSee([&](const QImage& p) { return showsText(p, firstLine(note)); }, 20s))
      << "what was typed after the colour dialog is not in the note";
  screen.keys({"Return"});
  screen.click(toolButton(note, 0));
  screen.type("Lunch");
  screen.click(toolButton(note, 0));
  screen.type(" at ");
  screen.click(toolButton(note, 1));
  screen.type("noon");
  screen.click(toolButton(note, 1));
  screen.type(" in the garden.");

  // Send To... from the note's menu, to Ben.
  const WindowId send = openMenuAt(*ann_.desktop, inBody(note));
  ASSERT_NE(send, 0u) << "the note's menu did not open";
  shot(ann_, "note-written");
  screen.keys({"t"});
  ASSERT_TRUE(screen.waitUntilGone(send, 20s));
  const WindowId sendTo = screen.waitForWindow("^Send To\\.\\.\\.$", 20s);
  ASSERT_NE(sendTo, 0u) << "Send To... opened no dialog; " << screen.describeWindows(kClient);
  ASSERT_TRUE(screen.waitUntilActive(sendTo, 20s));
  screen.type("ben");
  // The To field sits 46, 38 into the dialog, 270 x 22.
  const QRect toField(screen.box(sendTo).rect.topLeft() + QPoint(46, 38), QSize(270, 22));
  EXPECT_TRUE(screen.waitToSee([&](const QImage& p) { return showsText(p, toField); }, 20s));
  shot(ann_, "send-to");
  screen.keys({"Return"});
  ASSERT_TRUE(screen.waitUntilGone(sendTo, 20s));

  // The delivery report moves Ann's copy from Draft to Sent.
  std::vector<NoteRecord> sent;
  EXPECT_TRUE(quorix::testing::eventually(
      [&] {
        sent = storedNotes("ann", "Sent");
        return sent.size() == 1;
      },
      60s, 500ms))
      << "Ann's note did not move to Sent";
  EXPECT_TRUE(storedNotes("ann", "Draft").empty());
  if (sent.size() == 1) {
    EXPECT_NE(sent[0].sentTo.find("ben"), std::string::npos) << sent[0].sentTo;
  }
  shot(ann_, "note-delivered");
}

void DeskDayOnLan::benReadsTheNoteAndReplies() {
  const DesktopSession& screen = *ben_.desktop;
  const WindowId received = screen.waitForWindow(kNote, 60s);
  ASSERT_NE(received, 0u) << "Ann's note did not show on Ben's screen; " << screen.describeWindows(kClient);
  const QRect note = screen.box(received).rect;
  EXPECT_TRUE(screen.waitToSee([&](const QImage& p) { return showsText(p, firstLine(note)); }, 20s))
      << "the note shows no text";
  shot(ben_, "note-arrives");

  // A double click on the address hands it to the desktop's opener.
  screen.doubleClick(QPoint(textStart(note).x() + 100, firstLineMiddle(note)));
  EXPECT_TRUE(quorix::testing::eventually([&] { return openedLinks(ben_) == kLinkShown + "\n"; }, 20s, 200ms))
      << "the opener was given: " << openedLinks(ben_);
  shot(ben_, "link-opened");
  closeUnexpectedWindows(ben_, {received}, "the double click on the address");

  // A double click on the word "Menu" selects it, and nothing else opens.
  const QRect word(textStart(note), QSize(30, 16));
  screen.doubleClick(QPoint(textStart(note).x() + 12, firstLineMiddle(note)));
  const bool selected = screen.waitToSee([&](const QImage& p) { return showsSelection(p, word); }, 15s);
  shot(ben_, "word-selected");
  EXPECT_TRUE(selected) << "a double click on a word did not select it; windows shown:\n"
                        << screen.describeWindows(kClient);
  closeUnexpectedWindows(ben_, {received}, "the double click on a word");

  // Reply, from the note's Send menu.
  const WindowId options = openMenuAt(*ben_.desktop, inBody(note));
  ASSERT_NE(options, 0u) << "the note's menu did not open";
  std::set<WindowId> known = clientWindows(*ben_.desktop);
  screen.keys({"s"});
  const WindowId sendMenu = screen.waitForPopup(kClient, known, 20s);
  ASSERT_NE(sendMenu, 0u) << "the Send menu did not open";
  std::this_thread::sleep_for(kMenuSettle);
  screen.keys({"r"});
  ASSERT_TRUE(screen.waitUntilGone(options, 20s));
  const WindowId reply = screen.waitForWindow(kNote, 30s, {received});
  ASSERT_NE(reply, 0u) << "Reply opened no note; " << screen.describeWindows(kClient);
  ASSERT_TRUE(screen.waitUntilActive(reply, 20s)) << "the reply did not take the keyboard";
  ASSERT_TRUE(above(screen, reply, received)) << "the reply opened underneath the note it answers";
  screen.type("Thanks Ann, see you there.");
  const WindowId replyOptions = openMenuAt(*ben_.desktop, inBody(screen.box(reply).rect));
  ASSERT_NE(replyOptions, 0u) << "the reply's menu did not open";
  shot(ben_, "reply-written");
  screen.keys({"Down", "Return"});  // Send, the first entry ("Save" shares its key)
  ASSERT_TRUE(screen.waitUntilGone(replyOptions, 20s));
  // Sent with Send, the reply closes itself once it is delivered.
  ASSERT_TRUE(screen.waitUntilGone(reply, 60s)) << "the reply was not delivered";
  replySent_ = true;
  shot(ben_, "reply-sent");
}

void DeskDayOnLan::annGetsTheReply() {
  const DesktopSession& screen = *ann_.desktop;
  const WindowId reply = screen.waitForWindow(kNote, 60s, {annNote_});
  ASSERT_NE(reply, 0u) << "Ben's reply did not show on Ann's screen; " << screen.describeWindows(kClient);
  EXPECT_TRUE(above(screen, reply, annNote_)) << "Ben's reply opened underneath Ann's note";
  const QRect note = screen.box(reply).rect;
  EXPECT_TRUE(screen.waitToSee([&](const QImage& p) { return showsText(p, note.adjusted(8, 30, -8, -8)); }, 20s));
  replyArrived_ = true;
  annReply_ = reply;
  shot(ann_, "reply-arrives");
}

void DeskDayOnLan::benSetsAReminder() {
  const DesktopSession& screen = *ben_.desktop;
  ASSERT_NO_FATAL_FAILURE(hideAllNotes(ben_));
  ASSERT_TRUE(chooseFromTray(*ben_.desktop, {"r"})) << "the tray menu did not open";
  const WindowId frame = screen.waitForWindow("^Manage Reminders$", 30s);
  ASSERT_NE(frame, 0u) << "Reminders opened no window; " << screen.describeWindows(kClient);
  const QRect window = screen.box(frame).rect;
  // "Create new reminder type" is the first button over the type pane.
  std::vector<std::vector<QRect>> buttons = reminderToolButtons(screen, window);
  ASSERT_FALSE(buttons.empty()) << screen.describeWindows(kClient);
  shot(ben_, "reminders-window");

  screen.click(buttons[0][0].center());
  const WindowId typeDialog = screen.waitForWindow("^New Reminder Type$", 20s);
  ASSERT_NE(typeDialog, 0u) << "no New Reminder Type dialog; " << screen.describeWindows(kClient);
  ASSERT_TRUE(screen.waitUntilActive(typeDialog, 20s));
  screen.type("Meetings");
  screen.keys({"Return"});
  ASSERT_TRUE(screen.waitUntilGone(typeDialog, 20s)) << screen.describeWindows(kClient);

  // One more minute on the start time the dialog offers (now); in the last
  // minute of an hour the minutes cannot go further, so that minute passes first.
  ASSERT_TRUE(quorix::testing::eventually([] { return QTime::currentTime().minute() != 59; }, 70s, 500ms));
  // "New reminder" is the first button over the list.
  buttons = reminderToolButtons(screen, window);
  ASSERT_FALSE(buttons.empty()) << screen.describeWindows(kClient);
  screen.click(buttons[1][0].center());
  const WindowId dialog = screen.waitForWindow("^New Reminder$", 20s);
  ASSERT_NE(dialog, 0u) << "no New Reminder dialog; " << screen.describeWindows(kClient);
  ASSERT_TRUE(screen.waitUntilActive(dialog, 20s));
  const QRect box = screen.box(dialog).rect;
  const widgets::CaptionMetrics m = widgets::dialogCaptionMetrics();
  const QRect client(box.left() + m.fx, box.top() + m.c + 2 * m.fy, box.width() - 2 * m.fx, box.height() - m.c - 3 * m.fy);
  const auto place = [&](QPointF du) {
    return client.topLeft() + QPoint(static_cast<int>(du.x() * client.width() / kReminderDialogWidthDu),
                                     static_cast<int>(du.y() * client.height() / kReminderDialogHeightDu));
  };
  screen.click(place(kReminderNameDu));
  screen.keys({"ctrl+a"});
  screen.type("Stand-up");
  // The time picker: its hour, then the next section (the minutes) one up.
  screen.click(place(kReminderHourDu));
  screen.keys({"Home", "Tab", "Up"});
  shot(ben_, "new-reminder");
  screen.keys({"Return"});
  ASSERT_TRUE(screen.waitUntilGone(dialog, 20s)) << screen.describeWindows(kClient);
  reminderSet_ = true;
  reminderSetAt_ = std::chrono::steady_clock::now();
  shot(ben_, "reminder-set");
}

void DeskDayOnLan::annBrowsesHerNotes() {
  const DesktopSession& screen = *ann_.desktop;
  // Ben's reply stays on top of other windows; the browser asked for while
  // it shows comes above it, with the keyboard.
  const WindowId reply = annReply_;
  ASSERT_FALSE(screen.box(reply).rect.isEmpty()) << "Ben's reply no longer shows";
  ASSERT_TRUE(chooseFromTray(*ann_.desktop, {"s"})) << "the tray menu did not open";
  const WindowId browser = screen.waitForWindow("^Notes Browser$", 30s);
  ASSERT_NE(browser, 0u) << "Show Notes opened no browser; " << screen.describeWindows(kClient);
  EXPECT_TRUE(screen.waitUntilActive(browser, 20s)) << "the browser did not take the keyboard";
  EXPECT_TRUE(quorix::testing::eventually([&] { return above(screen, browser, reply); }, 20s, 200ms))
      << "the browser opened underneath the note that stays on top";
  shot(ann_, "browser-above-the-reply");
  // Maximised with the caption's middle button, so the preview has room.
  const QRect opened = screen.box(browser).rect;
  const widgets::CaptionMetrics m = widgets::frameCaptionMetrics();
  screen.click(opened.topLeft() + QPoint(opened.width() - m.fx - 40 + 9, m.fy + 9));
  ASSERT_TRUE(quorix::testing::eventually([&] { return screen.box(browser).rect.width() == DesktopSession::kWidth; },
                                          20s, 200ms))
      << "the browser was not maximised";
  const QRect area = screen.box(browser).rect;

  // It opens on the Inbox, which holds Ben's reply.
  BrowserPicture inbox;
  EXPECT_TRUE(screen.waitToSee(
      [&](const QImage& p) {
        inbox = readBrowser(p, area);
        return inbox.found && inbox.listRowHasNote && inbox.previewHasText;
      },
      20s))
      << inbox.describe();
  shot(ann_, "browser-opens-on-inbox");
  ASSERT_TRUE(inbox.found) << inbox.describe();
  // The folders below the Inbox, one row each: Draft, Sent, Trash.
  const int inboxRow = inbox.pickedCentre;
  const int pitch = inbox.rowPitch;
  const int treeX = inbox.tree.center().x();

  // Each click shows that folder's notes: the list's current row holds its
  // first note (or is blank) and the preview shows that note (or nothing).
  struct FolderStep {
    const char* folder;
    const char* step;     // its screenshot's name
    int row;              // rows below the Inbox
    bool holdsNote;
    bool sameAsOpening;   // the note shown when the browser opened
  };
  const FolderStep steps[] = {
      {"Sent", "browser-sent", 2, true, false},
      {"Draft", "browser-draft", 1, false, false},
      {"Trash", "browser-trash", 3, false, false},
      {"Inbox", "browser-inbox-again", 0, true, true}};
  for (const FolderStep& step : steps) {
    SCOPED_TRACE(step.folder);
    const int y = inboxRow + step.row * pitch;
    screen.click(QPoint(treeX, y));
    BrowserPicture seen;
    const bool shows = screen.waitToSee(
        [&](const QImage& p) {
          seen = readBrowser(p, area);
          return seen.found && std::abs(seen.pickedCentre - y) <= pitch / 3 && seen.listRowHasNote == step.holdsNote &&
                 seen.previewHasText == step.holdsNote &&
                 (!step.holdsNote || sameView(seen.previewPicture, inbox.previewPicture) == step.sameAsOpening);
        },
        20s);
    shot(ann_, step.step);
    EXPECT_TRUE(shows) << "after a click on " << step.folder << " the browser shows: " << seen.describe()
                       << (seen.previewHasText && sameView(seen.previewPicture, inbox.previewPicture)
                               ? ", the Inbox's note in the preview"
                               : "");
    if (shows && std::string(step.folder) == "Inbox") {
      annBrowser_ = browser;
      annBrowserListRow_ = seen.listRow;
    }
  }
}

// The last step, and one of its own: a note that arrives while the browser
// shows the Inbox gets its row in the list at once. Ann sends it to herself.
void DeskDayOnLan::annGetsANoteWhileTheBrowserShowsTheInbox() {
  const DesktopSession& screen = *ann_.desktop;
  // The Inbox lists one note, its current row; the row below it is blank.
  // (The current row's text is white on the selection, the others' dark.)
  const QRect nextRow = annBrowserListRow_.translated(0, annBrowserListRow_.height());
  ASSERT_TRUE(screen.waitToSee([&](const QImage& p) { return !showsText(p, nextRow); }, 20s))
      << "the Inbox lists more than the one note before the new one is sent";
  const std::set<WindowId> before = clientWindows(*ann_.desktop);
  ASSERT_TRUE(chooseFromTray(*ann_.desktop, {"n"})) << "the tray menu did not open";
  const WindowId draft = screen.waitForWindow(kNote, 30s, before);
  ASSERT_NE(draft, 0u) << "New Note opened no note; " << screen.describeWindows(kClient);
  ASSERT_TRUE(screen.waitUntilActive(draft, 20s));
  screen.type("A note to myself.");
  const WindowId menu = openMenuAt(*ann_.desktop, inBody(screen.box(draft).rect));
  ASSERT_NE(menu, 0u) << "the note's menu did not open";
  screen.keys({"t"});
  const WindowId sendTo = screen.waitForWindow("^Send To\\.\\.\\.$", 20s);
  ASSERT_NE(sendTo, 0u) << "Send To... opened no dialog; " << screen.describeWindows(kClient);
  ASSERT_TRUE(screen.waitUntilActive(sendTo, 20s));
  screen.type("ann");
  // The windows shown before the note goes: the one it comes back in may
  // open before the dialog is seen gone.
  const std::set<WindowId> beforeSend = clientWindows(*ann_.desktop);
  screen.keys({"Return"});
  ASSERT_TRUE(screen.waitUntilGone(sendTo, 20s));
  const WindowId arrived = screen.waitForWindow(kNote, 60s, beforeSend);
  ASSERT_NE(arrived, 0u) << "the note did not come back to Ann; " << screen.describeWindows(kClient);
  // A click on the browser's caption brings it to the front, above the note
  // that arrived, which stays on top.
  screen.click(screen.box(annBrowser_).rect.topLeft() + QPoint(DesktopSession::kWidth / 2, 10));
  ASSERT_TRUE(screen.waitUntilActive(annBrowser_, 20s));
  // (Only then does the picture of the list show the browser's own rows.)
  ASSERT_TRUE(quorix::testing::eventually([&] { return above(screen, annBrowser_, arrived); }, 20s, 200ms))
      << "a click on its caption left the browser underneath the note";
  // The new note's row comes below the current one, which stays current.
  const QRect browserArea = screen.box(annBrowser_).rect;
  const bool listed = screen.waitToSee(
      [&](const QImage& p) {
        const BrowserPicture seen = readBrowser(p, browserArea);
        return seen.found && seen.listRow == annBrowserListRow_ && seen.listRowHasNote && showsText(p, nextRow);
      },
      20s);
  shot(ann_, "browser-lists-the-note-that-arrived");
  EXPECT_TRUE(listed) << "the note that arrived has no row in the browser's Inbox";
}

void DeskDayOnLan::benHearsTheAlarmAndQuits() {
  const DesktopSession& screen = *ben_.desktop;
  // Due at the next minute, checked every 20 seconds: rung within about 80.
  const auto limit = std::chrono::duration_cast<std::chrono::seconds>(
      reminderSetAt_ + 150s - std::chrono::steady_clock::now());
  const WindowId alarm = screen.waitForWindow("^Reminder$", std::max(limit, std::chrono::seconds(1)));
  ASSERT_NE(alarm, 0u) << "the reminder did not ring; " << screen.describeWindows(kClient);
  EXPECT_TRUE(screen.waitToSee([&](const QImage& p) { return showsText(p, screen.box(alarm).rect); }, 20s));
  shot(ben_, "alarm-rings");
  ASSERT_FALSE(screen.windowsNamed("^Manage Reminders$").empty()) << "the reminders window has gone";

  // Quit, the last entry of the tray menu, asks first.
  ASSERT_TRUE(chooseFromTray(*ben_.desktop, {"Up", "Return"})) << "the tray menu did not open";
  const WindowId question = screen.waitForWindow(kClient, 20s);
  ASSERT_NE(question, 0u) << "Quit asked nothing; " << screen.describeWindows(kClient);
  ASSERT_TRUE(screen.waitUntilActive(question, 20s));
  shot(ben_, "quit-question");
  screen.keys({"Return"});  // Yes
  int status = -1;
  const bool ended = ben_.client->waitForExit(30s, status);
  shot(ben_, "after-quit");
  EXPECT_TRUE(ended) << "Quit left the program running; windows still shown:\n" << screen.describeWindows(kClient);
  if (ended) {
    EXPECT_EQ(status, 0);
  }
}

TEST_F(DeskDayOnLan, NotesLinkBrowserReminderAndQuitAtTwoDesks) {
  annWritesANoteToBen();
  if (annNote_ != 0) benReadsTheNoteAndReplies();
  if (replySent_) annGetsTheReply();
  // The reminder rings while Ann browses her notes.
  benSetsAReminder();
  if (replyArrived_) annBrowsesHerNotes();
  if (reminderSet_) benHearsTheAlarmAndQuits();
  // Last: it needs the browser left on the Inbox.
  if (annBrowser_ != 0) annGetsANoteWhileTheBrowserShowsTheInbox();
}

}  // namespace
}  // namespace quorix::client::walkthrough
