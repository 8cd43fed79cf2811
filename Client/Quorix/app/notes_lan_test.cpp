// A note from one PC to two others through the real QuorixServer on the
// simulated LAN. The sending PC is this test's own client (its main frame,
// post office, note windows and message socket, all inside the PC's network
// namespace); the receiving PCs run the real Quorix program. The note is
// filed in the running recipient's Inbox byte for byte, the delivery report
// moves the sender's copy to Sent with the recipient that was off as failed,
// and that recipient gets the note when its client comes back, after which
// the sender receives the server's receipt note. A receipt that a stranger
// forges for a note still waiting changes nothing; the server's own does.
#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>
#include <sstream>
#include <QTest>

#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/link/client_lan_fixture.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notes/receipt_text.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/processes/named_event.h"
#include "Platform/files/paths.h"
#include "Platform/settings/settings_store.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
namespace code = notes_code;

class NotesOnLan : public testing::ClientLanFixture {
 protected:
  NotesOnLan() : ClientLanFixture({"office-srv", "desk1", "desk2", "desk3"}) {}

  void TearDown() override {
    listener_.reset();
    frame_.reset();
    link_.reset();
    QApplication::processEvents();
    setMessageBoxPresenter(nullptr);
    setApplicationProfile(nullptr);
    ClientLanFixture::TearDown();
  }

  void startClient(const std::string& pc) { ClientLanFixture::startClient(QUORIX_PROGRAM, pc); }

  // This process becomes the client of desk1: its main thread (and every
  // thread it starts) lives in desk1's network from here on.
  void becomeDesk1() {
    ASSERT_TRUE(lan::SimulatedLan::enterNetworkNamespace(lan_->pc("desk1").netns));
    widgets::testApplication();
    settings_.open(home_.path() + "/settings.conf");
    profile_ = std::make_unique<Profile>(&settings_);
    setApplicationProfile(profile_.get());
    setMessageBoxPresenter(&headless_);
    RememberWorkingDirectory(home_.path());
    frame_ = std::make_unique<CMainFrame>();
    frame_->setComputerName([] { return std::string("desk1"); });
    link_ = std::make_unique<ServerLink>(*frame_);
    link_->setServerAddress(lan_->pc("office-srv").address);
    frame_->setServerLink(link_.get());
    MessageSocketConfig config;
    config.receiveTimeout = 10s;
    // Notes and delivery reports count only from the link's server.
    listener_ = std::make_unique<MessageSocketListener>(config, *frame_, frame_->noteManager(), link_.get());
    listener_->start();
    ASSERT_NE(listener_->boundPort(5s), 0);
  }

  // True once the PC's message socket takes connections.
  bool listening(const std::string& pc) {
    platform::Socket socket;
    return platform::connectTcp({lan_->pc(pc).address, kClientTcpPort}, 500ms, socket).ok();
  }

  // The notes of a folder of a PC's store, read while its client may be
  // using it (an open in use is retried).
  std::vector<NoteRecord> notesOf(CNotesStore& store, const std::string& folder) {
    std::vector<NoteRecord> headers;
    quorix::testing::eventually([&] { return store.ReadFolderHeaders(folder, headers, true) == code::kHeadersRead; },
                                5s, 50ms);
    return headers;
  }

  template <typename Condition>
  bool waitWithEvents(Condition condition, std::chrono::seconds limit) {
    return quorix::testing::eventually(
        [&] {
          QApplication::processEvents();
          return condition();
        },
        limit, 50ms);
  }

  quorix::testing::TempFolder home_{"qx_notes_lan"};
  settings::SettingsStore settings_;
  std::unique_ptr<Profile> profile_;
  platform::HeadlessMessageBoxes headless_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<ServerLink> link_;
  std::unique_ptr<MessageSocketListener> listener_;
};

TEST_F(NotesOnLan, NoteReachesTheRunningPcAndTheOneThatComesBack) {
  startServer("office-srv");
  startClient("desk2");
  becomeDesk1();
  ASSERT_TRUE(quorix::testing::eventually([&] { return listening("desk2"); }, 30s, 200ms));

  // Write and send a note to desk2 and desk3; desk3 is off.
  CNoteManager& postOffice = frame_->noteManager();
  ASSERT_EQ(postOffice.NewNote(), 1);
  auto* window = dynamic_cast<notewindows::CNoteWnd*>(postOffice.windows().back());
  ASSERT_NE(window, nullptr);
  QTest::keyClicks(window->body(), "Coffee at ");
  window->body()->SetBold(true);
  QTest::keyClicks(window->body(), "ten");
  window->address.to = "desk2;desk3;";
  window->runCommand(notewindows::ID_SEND);
  // Marked sent once the server has the whole note.
  ASSERT_TRUE(waitWithEvents([&] { return (window->record.flags & kNoteFlagSent) != 0; }, 60s));

  // The report: desk3 failed, the note moves to Sent with it written in.
  ASSERT_TRUE(waitWithEvents([&] { return window->sendState == kSendFailed; }, 60s)) << window->sendState;
  EXPECT_EQ(window->record.folder, "Sent");
  EXPECT_EQ(window->record.failedTo, "desk3;");
  std::vector<NoteRecord> sent = notesOf(frame_->notesStore(), "Sent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].failedTo, "desk3;");
  EXPECT_EQ(sent[0].flags, kNoteFlagsSentNote);
  NoteRecord mine;
  std::vector<std::uint8_t> sentBody;
  ASSERT_EQ(client::testing::readNote(frame_->notesStore(), "Sent", sent[0].noteId, mine, sentBody), code::kNoteOpened);

  // desk2 filed it byte for byte, from desk1.
  CNotesStore desk2;
  desk2.SetBasePath(folderOf("desk2"));
  std::vector<NoteRecord> inbox2;
  ASSERT_TRUE(quorix::testing::eventually(
      [&] {
        inbox2 = notesOf(desk2, "Inbox");
        return !inbox2.empty();
      },
      30s, 200ms));
  EXPECT_EQ(inbox2[0].sender, "desk1");
  EXPECT_EQ(inbox2[0].to, "desk2;desk3;");
  EXPECT_EQ(inbox2[0].flags, kNoteFlagsReceivedNote);
  NoteRecord theirs;
  std::vector<std::uint8_t> receivedBody;
  ASSERT_TRUE(quorix::testing::eventually(
      [&] { return client::testing::readNote(desk2, "Inbox", inbox2[0].noteId, theirs, receivedBody) == code::kNoteOpened; },
      5s, 50ms));
  EXPECT_EQ(receivedBody, sentBody);

  // desk3 comes back and gets the note that waited for it; desk1 then gets
  // the server's receipt.
  startClient("desk3");
  CNotesStore desk3;
  desk3.SetBasePath(folderOf("desk3"));
  std::vector<NoteRecord> inbox3;
  ASSERT_TRUE(waitWithEvents(
      [&] {
        inbox3 = notesOf(desk3, "Inbox");
        return !inbox3.empty();
      },
      90s));
  ASSERT_TRUE(quorix::testing::eventually(
      [&] { return client::testing::readNote(desk3, "Inbox", inbox3[0].noteId, theirs, receivedBody) == code::kNoteOpened; },
      5s, 50ms));
  EXPECT_EQ(receivedBody, sentBody);
  EXPECT_EQ(theirs.sender, "desk1");
  ASSERT_TRUE(waitWithEvents([&] { return !notesOf(frame_->notesStore(), "Inbox").empty(); }, 60s));
  // The receipt opened as a note window on the sender's desk.
  EXPECT_TRUE(waitWithEvents([&] { return postOffice.windows().size() == 2u; }, 10s));
}

}  // namespace
}  // namespace quorix::client

namespace quorix::client {
namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "Monday, December 7, 2026   9:30:5 AM" for a time, in the local zone, as
// the server writes the dates of its receipts.
std::string receiptDate(std::uint32_t seconds) {
  static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  const std::time_t when = seconds;
  std::tm local{};
  localtime_r(&when, &local);
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return std::string(kDays[local.tm_wday]) + ", " + kMonths[local.tm_mon] + " " + std::to_string(local.tm_mday) +
         ", " + std::to_string(1900 + local.tm_year) + "   " + std::to_string(hour) + ":" +
         std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec) + (local.tm_hour < 12 ? " AM" : " PM");
}

// A receipt as the server writes it, forged by a stranger: for desk1's note
// of that date, "sent to" the PC named; as the note-sending library's note
// (note id 0, envelope version 0x0300, the server's PC as sender), posted
// with the code given.
std::vector<std::uint8_t> forgedReceipt(std::uint16_t code, std::uint32_t noteDate, const std::string& pc) {
  const std::string body = "{\\rtf1\\ansi Hello Desk1,\\par\\par          Your note dated \\b " +
                           receiptDate(noteDate) + "\\b0\\  has been sent to \\b " + pc + "\\b0  on  \\b " +
                           receiptDate(noteDate + 60) + "\\b0\\par\\par Regards,\\par QuorixServer\\par}";
  NoteRecord header = client::testing::noteWith(kReceiptSubject);
  header.created += code;  // each forgery a note of its own
  NoteFrame frame;
  frame.noteId = 0;
  PackNoteHeader(header, frame.header);
  frame.envelope.version = kLibraryNoteVersion;
  frame.envelope.sender = "office-srv";
  frame.envelope.to = "Desk1";
  frame.body.assign(body.begin(), body.end());
  ByteWriter out;
  out.writeU16(code);
  EXPECT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::SenderForm, true, out));
  return out.take();
}

TEST_F(NotesOnLan, AForgedReceiptChangesNoCopyTheServersOwnMarksItDelivered) {
  startServer("office-srv");
  becomeDesk1();

  // A note to desk3, which is off: its copy goes to Sent, not delivered to desk3.
  CNoteManager& postOffice = frame_->noteManager();
  ASSERT_EQ(postOffice.NewNote(), 1);
  auto* window = dynamic_cast<notewindows::CNoteWnd*>(postOffice.windows().back());
  ASSERT_NE(window, nullptr);
  QTest::keyClicks(window->body(), "Budget figures");
  window->address.to = "desk3;";
  window->runCommand(notewindows::ID_SEND);
  ASSERT_TRUE(waitWithEvents([&] { return window->sendState == kSendFailed; }, 60s)) << window->sendState;
  const auto copy = [&] {
    std::vector<NoteRecord> sent = notesOf(frame_->notesStore(), "Sent");
    return sent.size() == 1 ? sent[0] : NoteRecord{};
  };
  ASSERT_EQ(copy().failedTo, "desk3;");
  const std::uint32_t dated = copy().created;

  // A stranger at desk2 forges the server's receipt for it, as a client's
  // note and as the note-sending library's: desk1 files both and shows
  // them as notes, and its copy still waits for desk3.
  const std::uint32_t server = lan_->pc("office-srv").address;
  for (const std::uint16_t code : {MESSAGE, API_MESSAGE}) {
    const std::vector<std::uint8_t> forged = forgedReceipt(code, dated, "Desk3");
    ASSERT_TRUE(lan_->runIn("desk2", [&] {
      platform::Socket socket;
      if (!platform::connectTcp({server, kServerTcpPort}, 5000ms, socket).ok()) return false;
      const bool sent = platform::sendAll(socket, forged.data(), forged.size(), 5000ms).ok();
      socket.shutdownAndClose();
      return sent;
    }));
  }
  ASSERT_TRUE(waitWithEvents([&] { return notesOf(frame_->notesStore(), "Inbox").size() == 2u; }, 60s))
      << notesOf(frame_->notesStore(), "Inbox").size() << " notes came; the server's error.log:\n"
      << readText(folderOf("office-srv") + "/data/quorixdb/log/error.log") << "the client log:\n"
      << readText(home_.path() + "/QuorixCliLog");
  EXPECT_TRUE(waitWithEvents([&] { return postOffice.windows().size() == 3u; }, 10s));
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(25ms);
  }
  EXPECT_EQ(copy().failedTo, "desk3;") << "a forged receipt marked the note delivered";
  EXPECT_EQ(window->record.failedTo, "desk3;");

  // desk3 comes up and gets the note; the server's own receipt marks the
  // copy delivered.
  startClient("desk3");
  EXPECT_TRUE(waitWithEvents([&] { return copy().failedTo.empty(); }, 90s))
      << "the server's receipt did not mark the note delivered";
  EXPECT_EQ(notesOf(frame_->notesStore(), "Inbox").size(), 3u);
}

}  // namespace
}  // namespace quorix::client
