// Notes on their way between desks of the simulated LAN, with the real
// programs: the server headless in its PC, Ann's Quorix on a desktop of its
// own (Xvfb, openbox, tint2) driven with input events, the other PCs'
// clients without a display. Every wait is bounded and waits for a window,
// a stored note or what the screen shows; pictures of Ann's screen are
// saved under build/screenshots/on-their-way/.
//
//   A large note over a slow link: Ann sends a note with a 1.5 MB
//   attachment (3.2 MB of rich text) to Ben while her PC's link carries
//   80 kB/s, so that it goes for well over 30 seconds (with
//   QUORIX_LAN_FULL_SCALE=1: a 5 MB attachment, 10.5 MB of rich text, for
//   minutes); meanwhile its face shows it is on its way and the tray menu
//   opens within a second each time she asks for it. Ben gets the whole
//   note, and Ann's copy is filed in Sent, delivered.
//
//   A kept note's receipt: Ann sends a note to Carl, whose PC is not
//   running Quorix; the server keeps it and her copy shows it failed for
//   Carl. Once Carl's Quorix starts, the server delivers the note and sends
//   Ann its receipt: her copy, still open, shows the note delivered.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QImage>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "Client/Quorix/link/client_lan_fixture.h"
#include "Client/Quorix/walkthrough/desk_menus.h"
#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/note_record.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notewindows/note_pictures.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/testing/desktop_session.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/lan_scale.h"
#include "Platform/testing/menu_watch.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/testing/status_reply.h"

namespace quorix::client::walkthrough {
namespace {

using namespace std::chrono_literals;
using quorix::testing::DesktopSession;
using quorix::testing::MenuWatch;
using quorix::testing::WindowId;
using Clock = std::chrono::steady_clock;
using notewindows::kFrameWidth;

// The link of Ann's PC while the large note goes, as tc's token bucket
// gives it: 80 kB/s.
const std::vector<std::string> kSlowLink = {"root", "tbf", "rate", "80kbps", "burst", "16kb", "latency", "400ms"};
// The least time the large note takes over it: longer than a sender that
// gives up after 30 seconds waits.
constexpr auto kLongerThanAGiveUp = 30s;
// How often Ann asks for the tray menu while the note goes.
constexpr auto kMenuEvery = 5s;

// The large note's attachment and the least size of its rich text: 3.2 MB
// take 40 s over the slow link, 10.5 MB (the full scale) over two minutes.
struct LargeNote {
  int attachmentBytes;
  std::size_t leastBodyBytes;
};
LargeNote largeNote() {
  if (quorix::testing::lanFullScale()) return {5 << 20, 10'400'000};
  return {3 << 19, 3'100'000};
}

// The 16 x 16 picture of a note's send state as a note of the frame colour shows it.
QImage statePicture(int picture, std::uint32_t frameColour) {
  widgets::testApplication();
  return notewindows::notePicture(picture, widgets::colorRef(frameColour)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows the picture at the place, pixel for pixel but a few.
bool showsPicture(const QImage& screen, QPoint at, const QImage& picture) {
  if (screen.isNull() || picture.isNull()) return false;
  int same = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QPoint p = at + QPoint(x, y);
      if (screen.rect().contains(p) && (screen.pixel(p) & 0xFFFFFF) == (picture.pixel(x, y) & 0xFFFFFF)) ++same;
    }
  }
  return same >= picture.width() * picture.height() * 9 / 10;
}

// Where a note window shows its send state on the screen.
QPoint stateIconAt(const QRect& note) { return note.topLeft() + QPoint(kFrameWidth, kFrameWidth); }

class NotesOnTheirWay : public client::testing::ClientLanFixture {
 protected:
  NotesOnTheirWay() : ClientLanFixture({"office", "ann", "ben", "carl"}) {}

  void SetUp() override {
    ClientLanFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string missing = DesktopSession::missingPrograms();
    ASSERT_TRUE(missing.empty()) << "the desktop needs " << missing << " (Debian packages in .ci/packages.txt)";
    std::error_code ignored;
    std::filesystem::create_directories(kShots, ignored);
    ASSERT_NO_FATAL_FAILURE(startServer("office"));
  }

  void TearDown() override {
    if (annClient_) {
      annClient_->sendSignal(SIGTERM);
      int status = 0;
      (void)annClient_->waitForExit(15s, status);
      annClient_.reset();
    }
    annDesktop_.reset();
    ClientLanFixture::TearDown();
  }

  // Ann's desktop and her Quorix on it, working in her PC's folder.
  void startAnnsDesk() {
    const std::string folder = folderOf("ann");
    std::filesystem::create_directories(folder);
    std::string why;
    annDesktop_ = DesktopSession::start(lan_->place("ann"), folder + "/desktop", why);
    ASSERT_TRUE(annDesktop_) << why;
    std::vector<std::string> environment = annDesktop_->environment();
    environment.push_back("QUORIX_SYSTEM_DIR=" + folder + "/sys");
    environment.push_back("QUORIX_DATA_ROOT=" + folder + "/data");
    environment.push_back("QUORIX_RUNTIME_DIR=" + folder + "/run");
    clientFolders_.push_back(folder);
    annClient_ = lan_->start("ann", {QUORIX_PROGRAM}, environment, folder);
    ASSERT_TRUE(annClient_);
    ASSERT_NE(annDesktop_->waitForTrayIcon(kClient, 90s), 0u) << "no tray icon; " << annClient_->standardError();
  }

  void awaitAlive(const std::vector<std::string>& pcs) {
    ASSERT_TRUE(quorix::testing::eventually(
        [&] {
          return std::all_of(pcs.begin(), pcs.end(), [&](const std::string& pc) { return clientState(pc) == CLIENT_ALIVE; });
        },
        120s, 250ms))
        << "the clients did not find the server";
  }

  // The PC's state in the server's list of machines; 0 while it is not listed.
  std::uint16_t clientState(const std::string& pc) {
    std::uint8_t request[2];
    storeU16(request, MACHINE_STATUS);
    const auto reply = server::testing::exchangeWithServer(*lan_, "office", "office", {request, request + 2});
    std::map<std::string, server::testing::StatusEntry> entries;
    if (!server::testing::decodeStatusReply(reply, entries) || entries.count(pc) == 0) return 0;
    return entries[pc].state;
  }

  std::vector<NoteRecord> storedNotes(const std::string& pc, const std::string& folder) {
    CNotesStore store;
    store.SetBasePath(folderOf(pc));
    std::vector<NoteRecord> headers;
    quorix::testing::eventually(
        [&] { return store.ReadFolderHeaders(folder, headers, true) == notes_code::kHeadersRead; }, 10s, 50ms);
    return headers;
  }

  std::vector<std::uint8_t> storedBody(const std::string& pc, const std::string& folder, std::uint32_t id) {
    CNotesStore store;
    store.SetBasePath(folderOf(pc));
    NoteRecord record;
    std::vector<std::uint8_t> body;
    quorix::testing::eventually(
        [&] { return client::testing::readNote(store, folder, id, record, body) == notes_code::kNoteOpened; }, 10s,
        50ms);
    return body;
  }

  QImage shot(const std::string& step) {
    std::ostringstream name;
    name << kShots;
    name.width(2);
    name.fill('0');
    name << ++shots_ << "-" << step << ".png";
    QImage picture = annDesktop_->look(name.str());
    EXPECT_FALSE(picture.isNull()) << "no picture of Ann's screen for " << step;
    return picture;
  }


  // Sends the note in the window to the PC with Send To... from its menu.
  void sendTo(WindowId note, const std::string& pc) {
    const WindowId menu = openMenuAt(*annDesktop_, inBody(annDesktop_->box(note).rect));
    ASSERT_NE(menu, 0u) << "the note's menu did not open; " << annDesktop_->describeWindows(kClient);
    annDesktop_->keys({"t"});
    ASSERT_TRUE(annDesktop_->waitUntilGone(menu, 20s));
    const WindowId dialog = annDesktop_->waitForWindow("^Send To\\.\\.\\.$", 20s);
    ASSERT_NE(dialog, 0u) << "Send To... opened no dialog; " << annDesktop_->describeWindows(kClient);
    ASSERT_TRUE(annDesktop_->waitUntilActive(dialog, 20s));
    annDesktop_->type(pc);
    shot("send-to-" + pc);
    annDesktop_->keys({"Return"});
    ASSERT_TRUE(annDesktop_->waitUntilGone(dialog, 20s));
  }

  const std::string kShots = QUORIX_SCREENSHOTS "/on-their-way/";
  int shots_ = 0;
  std::unique_ptr<DesktopSession> annDesktop_;
  std::unique_ptr<lan::LanProcess> annClient_;
};

// The rich text of a note that says a line and carries the file.
std::string noteWithAttachment(const QByteArray& file) {
  client::body::PackagedFile package;
  package.name = QStringLiteral("plans.bin");
  package.data = file;
  const QByteArray hex = client::body::toRtfHex(client::body::encodePackage(package));
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs20 The plans, attached: "
         "{\\object\\objemb{\\*\\objclass Package}\\objw960\\objh960{\\*\\objdata\n" +
         hex.toStdString() + "}}\\par\n}";
}

TEST_F(NotesOnTheirWay, LargeNoteCrossesASlowLinkWhileTheTrayMenuKeepsOpening) {
  // Ann's draft, left on her screen: it comes back when Quorix starts.
  const LargeNote scale = largeNote();
  std::uint32_t frameColour = 0;
  QByteArray file(scale.attachmentBytes, '\0');
  for (int i = 0; i < file.size(); ++i) file[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  const std::string body = noteWithAttachment(file);
  ASSERT_GT(body.size(), scale.leastBodyBytes);
  {
    std::filesystem::create_directories(folderOf("ann") + "/Notes");
    CNotesStore store;
    store.SetBasePath(folderOf("ann"));
    ASSERT_EQ(store.CreateDefaultFolders(), 1);
    NoteRecord draft;
    draft.subject = "Plans";
    draft.stayOnTop = 0;
    draft.left = 300, draft.top = 150, draft.right = 600, draft.bottom = 350;
    ASSERT_NE(client::testing::saveNote(store, "Draft", draft, {body.begin(), body.end()}), 0u);
    frameColour = draft.frameColour;
  }
  startClient(QUORIX_PROGRAM, "ben");
  ASSERT_NO_FATAL_FAILURE(startAnnsDesk());
  ASSERT_NO_FATAL_FAILURE(awaitAlive({"ann", "ben"}));
  const WindowId note = annDesktop_->waitForWindow(kNote, 120s);
  ASSERT_NE(note, 0u) << "the draft did not come back; " << annDesktop_->describeWindows(kClient);
  const QRect noteBox = annDesktop_->box(note).rect;
  shot("draft-with-attachment");

  // From here on Ann's PC sends at 80 kB/s.
  std::string output;
  std::vector<std::string> shape = {"ip", "netns", "exec", lan_->pc("ann").netns, "tc", "qdisc", "add", "dev", "eth0"};
  shape.insert(shape.end(), kSlowLink.begin(), kSlowLink.end());
  ASSERT_EQ(lan::runCommand(shape, &output), 0) << output;

  ASSERT_NO_FATAL_FAILURE(sendTo(note, "ben"));
  const Clock::time_point sentAt = Clock::now();
  // The face shows the note on its way: one of the two pictures it turns
  // between while it goes. (Each differs from the idle face by a small
  // arrow only, too little to tell from the idle face by the pixels that
  // differ.)
  const QPoint face = stateIconAt(noteBox);
  const QImage goingFirst = statePicture(notewindows::IDB_SENDING_1, frameColour);
  const QImage goingSecond = statePicture(notewindows::IDB_SENDING_2, frameColour);
  EXPECT_TRUE(annDesktop_->waitToSee(
      [&](const QImage& p) { return showsPicture(p, face, goingFirst) || showsPicture(p, face, goingSecond); }, 20s))
      << "the note's face does not show it on its way";
  shot("note-on-its-way");

  // While it goes, the tray menu opens each time Ann asks for it.
  MenuWatch menus(annDesktop_->display().connect(), "Quorix");
  ASSERT_TRUE(menus.ready()) << "no connection to Ann's display";
  const WindowId icon = annDesktop_->waitForTrayIcon(kClient, 20s);
  ASSERT_NE(icon, 0u);
  std::vector<double> openings;  // seconds from the click to the menu
  bool arrived = false;
  // At 80 kB/s the note takes 40 s, or a little over two minutes at full scale.
  const Clock::time_point giveUpAt = sentAt + 400s;
  for (int round = 0; round < 40 && !arrived && Clock::now() < giveUpAt; ++round) {
    // Asked for only while the note is still on its way.
    if (!storedNotes("ben", "Inbox").empty()) break;
    const std::set<WindowId> before = clientWindows(*annDesktop_);
    menus.clear();
    // Timed from before the click: the time to give it is counted too.
    const QPoint at = annDesktop_->box(icon).rect.center();
    const Clock::time_point clicked = Clock::now();
    annDesktop_->rightClick(at);
    const std::optional<Clock::duration> took = menus.waitForMenu(clicked, 30s);
    ASSERT_TRUE(took.has_value()) << "the tray menu did not open within 30 s while the note was on its way";
    openings.push_back(std::chrono::duration<double>(*took).count());
    // A menu that keeps Ann waiting ends the tries: the program is not
    // answering her.
    if (openings.back() >= 1.0) break;
    const WindowId menu = annDesktop_->waitForPopup(kClient, before, 20s);
    if (round == 0) shot("tray-menu-while-the-note-goes");
    annDesktop_->keys({"Escape"});
    if (menu != 0) {
      EXPECT_TRUE(annDesktop_->waitUntilGone(menu, 20s));
    }
    // The next try when the note has arrived, or in a while.
    arrived = quorix::testing::eventually([&] { return !storedNotes("ben", "Inbox").empty(); }, kMenuEvery, 1s);
  }
  const double slowest = openings.empty() ? 0 : *std::max_element(openings.begin(), openings.end());
  std::cout << openings.size() << " tray menus asked for while the note went; the slowest opened after " << slowest
            << " s\n";
  EXPECT_LT(slowest, 1.0) << "a tray menu took " << slowest << " s to open while the note was on its way";
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(giveUpAt - Clock::now());
  ASSERT_TRUE(quorix::testing::eventually([&] { return !storedNotes("ben", "Inbox").empty(); },
                                          std::max(left, std::chrono::seconds(1)), 2s))
      << "Ben did not get the note within 400 s";
  const double sendSeconds = std::chrono::duration<double>(Clock::now() - sentAt).count();
  ASSERT_GE(openings.size(), 3u) << "the note went too fast to try the menu while it went";
  EXPECT_GT(sendSeconds, std::chrono::duration<double>(kLongerThanAGiveUp).count())
      << "the note went in less time than a sender that gives up waits: the link was not slow";
  std::cout << "note of " << body.size() << " bytes over 80 kB/s: arrived after " << sendSeconds << " s; "
            << openings.size() << " tray menus opened meanwhile, the slowest after " << slowest << " s\n";
  RecordProperty("send_seconds", std::to_string(sendSeconds));
  RecordProperty("slowest_tray_menu_seconds", std::to_string(slowest));

  // Ben has the whole note: the attachment's bytes as Ann's copy holds them.
  std::vector<NoteRecord> sent;
  ASSERT_TRUE(quorix::testing::eventually(
      [&] {
        sent = storedNotes("ann", "Sent");
        return sent.size() == 1;
      },
      120s, 1s))
      << "Ann's copy was not filed in Sent";
  EXPECT_EQ(sent[0].failedTo, "");
  const std::vector<NoteRecord> inbox = storedNotes("ben", "Inbox");
  ASSERT_EQ(inbox.size(), 1u);
  const std::vector<std::uint8_t> received = storedBody("ben", "Inbox", inbox[0].noteId);
  const std::vector<std::uint8_t> kept = storedBody("ann", "Sent", sent[0].noteId);
  EXPECT_EQ(received.size(), kept.size());
  EXPECT_TRUE(received == kept) << "Ben's note differs from Ann's copy";
  const QByteArray hex = client::body::toRtfHex(client::body::encodePackage({QStringLiteral("plans.bin"), file}));
  EXPECT_NE(std::string(received.begin(), received.end()).find(hex.toStdString()), std::string::npos)
      << "the attachment did not arrive whole";
  shot("note-delivered");
}

TEST_F(NotesOnTheirWay, KeptNoteShowsDeliveredOnceItsReceiptComes) {
  ASSERT_NO_FATAL_FAILURE(startAnnsDesk());
  ASSERT_NO_FATAL_FAILURE(awaitAlive({"ann"}));
  // The server knows Carl's PC, which does not run Quorix yet.
  ASSERT_TRUE(quorix::testing::eventually([&] { return clientState("carl") != 0; }, 180s, 1s))
      << "the server did not find Carl's PC";

  // Ann writes to Carl.
  const WindowId trayIcon = annDesktop_->waitForTrayIcon(kClient, 20s);
  ASSERT_NE(trayIcon, 0u);
  const WindowId menu = openMenuAt(*annDesktop_, annDesktop_->box(trayIcon).rect.center());
  ASSERT_NE(menu, 0u) << "the tray menu did not open";
  annDesktop_->keys({"n"});  // New Note
  ASSERT_TRUE(annDesktop_->waitUntilGone(menu, 20s));
  const WindowId note = annDesktop_->waitForWindow(kNote, 30s);
  ASSERT_NE(note, 0u) << "New Note opened no note";
  annDesktop_->click(inBody(annDesktop_->box(note).rect));
  ASSERT_TRUE(annDesktop_->waitUntilActive(note, 20s));
  annDesktop_->type("Agenda for Friday");
  ASSERT_NO_FATAL_FAILURE(sendTo(note, "carl"));

  // Kept for Carl: Ann's copy fails for him.
  std::vector<NoteRecord> sent;
  ASSERT_TRUE(quorix::testing::eventually(
      [&] {
        sent = storedNotes("ann", "Sent");
        return sent.size() == 1 && sent[0].failedTo == "carl;";
      },
      120s, 1s))
      << "Ann's copy was not filed in Sent as failed for Carl";
  const QRect box = annDesktop_->box(note).rect;
  ASSERT_FALSE(box.isEmpty()) << "Ann's note closed";
  const QPoint face = stateIconAt(box);
  EXPECT_TRUE(annDesktop_->waitToSee(
      [&](const QImage& p) { return showsPicture(p, face, statePicture(notewindows::IDB_SEND_FAILED, sent[0].frameColour)); },
      20s))
      << "the copy does not show the note failed";
  shot("kept-for-carl");

  // Carl starts Quorix: the note is delivered, and its receipt reaches Ann.
  startClient(QUORIX_PROGRAM, "carl");
  ASSERT_TRUE(quorix::testing::eventually(
      [&] {
        sent = storedNotes("ann", "Sent");
        return sent.size() == 1 && sent[0].failedTo.empty() && sent[0].failedCc.empty();
      },
      180s, 1s))
      << "Ann's copy still fails for " << (sent.empty() ? std::string("?") : sent[0].failedTo);
  EXPECT_TRUE(annDesktop_->waitToSee(
      [&](const QImage& p) { return showsPicture(p, face, statePicture(notewindows::IDB_DELIVERED, sent[0].frameColour)); },
      20s))
      << "the copy does not show the note delivered";
  shot("delivered-to-carl");
  const std::vector<NoteRecord> inbox = storedNotes("ann", "Inbox");
  EXPECT_TRUE(std::any_of(inbox.begin(), inbox.end(),
                          [](const NoteRecord& r) { return r.subject == "Acknowldgement for Note...."; }))
      << "no receipt in Ann's Inbox";
  EXPECT_FALSE(storedNotes("carl", "Inbox").empty()) << "Carl did not get the note";
}

}  // namespace
}  // namespace quorix::client::walkthrough
