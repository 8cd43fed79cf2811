// Nothing a PC did not file counts as delivered, and a note delivered
// twice is filed once: notes of 2 MB from desk1 (this test, with a message
// socket of its own for the delivery reports and receipts) to desk2, which
// runs the real Quorix program, through the real QuorixServer, whose link
// tc holds to 4 Mbit/s so that each note is on its way for seconds.
//   - SIGTERM reaches desk2 once the server has handed the whole note to its
//     system, while the note's tail is on its way;
//   - kill -9 reaches desk2 while it commits the note to its Inbox;
//   - desk2's notes folder is full when the note comes, and room is made
//     after;
//   - the server is stopped once desk2 has the whole note and killed once
//     desk2 has filed it, before the server could take desk2 out of its
//     store, and started again: it delivers the note again.
// After desk2's restart (or its server's) every note is in its Inbox, each
// once, and no delivery report told desk1 that desk2 had a note it did not
// have. QUORIX_LAN_FULL_SCALE=1 sends more notes in each case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "Client/Quorix/link/client_lan_fixture.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Client/Quorix/notes/receipt_text.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/lan_scale.h"
#include "Platform/testing/own_file_system.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/status_reply.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace code = notes_code;
using quorix::testing::eventually;

constexpr std::size_t kNoteBody = 2u << 20;
// The server's link, as tc's token bucket: 2 MB take about four seconds.
const std::vector<std::string> kSlowLink = {"root", "tbf", "rate", "4mbit", "burst", "32kb", "latency", "400ms"};

enum class Mishap { Sigterm, KillDuringCommit, FullFolder, ServerKilledAfterFiling };

struct FilingCase {
  const char* name;
  Mishap mishap;
  int quickNotes;
  int fullNotes;
};

// A body of its own for each note: the same text after the note's number.
Bytes noteBody(int number) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20 Note " + std::to_string(number) + " ";
  while (rtf.size() < kNoteBody) rtf += "The minutes of the meeting were read and agreed by all. ";
  rtf.resize(kNoteBody - 5);
  rtf += "\\par}";
  return Bytes(rtf.begin(), rtf.end());
}

class NoteFilingOnLan : public testing::ClientLanFixture, public ::testing::WithParamInterface<FilingCase> {
 protected:
  NoteFilingOnLan() : ClientLanFixture({"office-srv", "desk1", "desk2"}) {}

  void TearDown() override {
    if (reports_) reports_->stop();
    ClientLanFixture::TearDown();
  }

  // The frame desk1 sends (MESSAGE, the sender's form), and what the server
  // writes of it towards desk2 before the body ends.
  struct Note {
    std::string subject;
    Bytes body;
    Bytes frame;
    std::size_t towardsRecipient = 0;
  };
  Note makeNote(int number) {
    Note note;
    note.subject = "Minutes " + std::to_string(number);
    note.body = noteBody(number);
    NoteRecord record = client::testing::noteWith(note.subject);
    record.displayState = kNoteHidden;
    record.created = 1'790'000'000 + static_cast<std::uint32_t>(number);
    NoteFrame frame;
    frame.noteId = static_cast<std::uint32_t>(number);
    PackNoteHeader(record, frame.header);
    frame.envelope.version = kClientNoteVersion;
    frame.envelope.sender = "desk1";
    frame.envelope.to = "desk2;";
    frame.body = note.body;
    ByteWriter out;
    out.writeU16(MESSAGE);
    EXPECT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::SenderForm, true, out));
    note.frame = out.take();
    ByteWriter towards;
    towards.writeU16(MESSAGE);
    EXPECT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::ServerForm, false, towards));
    note.towardsRecipient = towards.size();
    return note;
  }

  bool send(const Note& note) {
    const std::uint32_t server = lan_->pc("office-srv").address;
    platform::Socket socket = lan_->runIn("desk1", [server] {
      platform::Socket s;
      (void)platform::connectTcp({server, kServerTcpPort}, 5000ms, s);
      return s;
    });
    if (!socket.valid() || !platform::sendAll(socket, note.frame.data(), note.frame.size(), 30'000ms).ok()) {
      return false;
    }
    socket.shutdownAndClose();
    return true;
  }

  void slowServerLink() {
    std::vector<std::string> shape = {"tc", "-n", lan_->pc("office-srv").netns, "qdisc", "add", "dev", "eth0"};
    shape.insert(shape.end(), kSlowLink.begin(), kSlowLink.end());
    std::string output;
    ASSERT_EQ(lan::runCommand(shape, &output), 0) << output;
  }

  // What the server has handed its system on each of its connections to
  // desk2's message socket (but those in TIME-WAIT), by the connection's
  // own port: the bytes desk2 acknowledged plus those still queued (ss, in
  // the server's namespace).
  std::map<std::string, std::uint64_t> handedToDesk2() {
    std::map<std::string, std::uint64_t> handed;
    std::string output;
    if (lan::runCommand({"ip", "netns", "exec", lan_->pc("office-srv").netns, "ss", "-tinH", "exclude", "time-wait",
                         "dst", lan_->pc("desk2").dotted, "dport", "=", ":6504"},
                        &output) != 0) {
      return handed;
    }
    std::istringstream lines(output);
    std::string line;
    std::string connection;
    std::uint64_t queued = 0;
    while (std::getline(lines, line)) {
      if (line.empty()) continue;
      if (!std::isspace(static_cast<unsigned char>(line[0]))) {
        // State, Recv-Q, Send-Q, local address: a connection's first line.
        std::istringstream words(line);
        std::string state, receiveQueue, sendQueue;
        words >> state >> receiveQueue >> sendQueue >> connection;
        queued = std::isdigit(static_cast<unsigned char>(sendQueue.empty() ? 'x' : sendQueue[0])) != 0
                     ? std::stoull(sendQueue)
                     : 0;
        handed[connection] = std::max<std::uint64_t>(handed[connection], queued);
      }
      const std::size_t at = line.find("bytes_acked:");
      if (at != std::string::npos) {
        handed[connection] = std::max<std::uint64_t>(handed[connection], std::stoull(line.substr(at + 12)) + queued);
      }
    }
    return handed;
  }

  // Waits until the server has handed the whole note to its system on a
  // connection that was not there before the note was sent.
  bool serverHandedWhole(const Note& note, const std::map<std::string, std::uint64_t>& before) {
    return eventually(
        [&] {
          for (const auto& [connection, bytes] : handedToDesk2()) {
            if (before.count(connection) == 0 && bytes >= note.towardsRecipient) return true;
          }
          return false;
        },
        60s, 10ms);
  }

  std::string inboxPath() {
    for (const auto& entry : std::filesystem::directory_iterator(folderOf("desk2") + "/Notes")) {
      std::string name = entry.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      if (name == "inbox") return entry.path().string();
    }
    return {};
  }

  // How many times each subject is in desk2's Inbox, with its body as sent.
  // While desk2 runs its Inbox is read from a copy of the folder's file.
  std::map<std::string, int> inbox(const std::map<std::string, Bytes>& sent) {
    std::map<std::string, int> counts;
    CNotesStore store;
    store.SetBasePath(copies_.path());
    std::filesystem::create_directories(copies_.path() + "/Notes");
    std::error_code failed;
    std::filesystem::copy_file(inboxPath(), copies_.path() + "/Notes/Inbox",
                               std::filesystem::copy_options::overwrite_existing, failed);
    std::vector<NoteRecord> headers;
    if (failed || store.ReadFolderHeaders(kInboxFolder, headers, true) != code::kHeadersRead) return counts;
    for (const NoteRecord& header : headers) {
      NoteRecord record;
      Bytes body;
      const auto found = sent.find(header.subject);
      if (found == sent.end() ||
          client::testing::readNote(store, kInboxFolder, header.noteId, record, body) != code::kNoteOpened) {
        continue;
      }
      if (body == found->second) ++counts[header.subject];
    }
    return counts;
  }

  bool desk2Listening() {
    platform::Socket socket;
    const std::uint32_t address = lan_->pc("desk2").address;
    return lan_->runIn("desk1", [&] { return platform::connectTcp({address, kClientTcpPort}, 500ms, socket).ok(); });
  }

  void startDesk2() {
    startClient(QUORIX_PROGRAM, "desk2");
    desk2_ = programs_.back().get();
    ASSERT_TRUE(eventually([&] { return desk2Listening(); }, 60s, 100ms)) << desk2_->standardError();
  }

  // The delivery report of the note from the server, once it came: the
  // PCs it names as not reached.
  std::optional<std::string> reportFor(std::uint32_t noteId) {
    for (const Bytes& bytes : reports_->received()) {
      DeliveryReport report;
      if (server::testing::decodeAck(bytes, report) && report.noteId == noteId) return report.failedTo;
    }
    return std::nullopt;
  }
  // The server's receipts that reached desk1.
  std::size_t receipts() {
    std::size_t count = 0;
    for (const Bytes& bytes : reports_->received()) {
      server::testing::DeliveredNote note;
      count += server::testing::decodeDeliveredNote(bytes, note) && note.noteId == 0;
    }
    return count;
  }

  quorix::testing::TempFolder copies_{"qx_note_filing"};
  std::unique_ptr<server::testing::MessageSocket> reports_;
  lan::LanProcess* desk2_ = nullptr;
};

TEST_P(NoteFilingOnLan, EveryNoteIsFiledOnceAndNoneCountsDeliveredUnfiled) {
  const FilingCase& c = GetParam();
  const int notes = quorix::testing::lanFullScale() ? c.fullNotes : c.quickNotes;
  // The full folder: desk2's notes folder a file system of its own on this
  // thread (and the programs it starts), filled but for 1 MB.
  const std::string notesFolder = folderOf("desk2") + "/Notes";
  const std::string filler = notesFolder + "/filler";
  const auto scenario = [&] {
    if (c.mishap == Mishap::FullFolder) {
      std::ofstream fill(filler, std::ios::binary);
      const std::string block(1 << 20, 'x');
      for (int i = 0; i < 15; ++i) fill << block;
    }
    startServer("office-srv");
    lan::LanProcess* server = programs_.back().get();
    slowServerLink();
    reports_ = server::testing::startMessageSocket(*lan_, "desk1");
    ASSERT_TRUE(reports_);
    startDesk2();
    std::map<std::string, Bytes> sent;
    std::map<std::string, int> toldDelivered;  // subject: how many were in the Inbox when desk1 was told so
    for (int number = 1; number <= notes; ++number) {
      const Note note = makeNote(number);
      sent[note.subject] = note.body;
      const std::map<std::string, std::uint64_t> before = handedToDesk2();
      ASSERT_TRUE(send(note)) << note.subject;
      switch (c.mishap) {
        case Mishap::Sigterm:
          ASSERT_TRUE(serverHandedWhole(note, before)) << note.subject;
          desk2_->sendSignal(SIGTERM);
          break;
        case Mishap::KillDuringCommit: {
          ASSERT_TRUE(serverHandedWhole(note, before)) << note.subject;
          // The Inbox's file grows as the commit writes the note into it.
          const std::string path = inboxPath();
          const auto stamp = [&] {
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0) return std::pair<long long, long long>{0, 0};
            return std::pair<long long, long long>{static_cast<long long>(info.st_size),
                                                   info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
          };
          const auto before = stamp();
          ASSERT_TRUE(eventually([&] { return stamp() != before; }, 60s, 1ms)) << note.subject;
          desk2_->sendSignal(SIGKILL);
          break;
        }
        case Mishap::ServerKilledAfterFiling: {
          ASSERT_TRUE(serverHandedWhole(note, before)) << note.subject;
          server->sendSignal(SIGSTOP);
          ASSERT_TRUE(eventually([&] { return inbox(sent)[note.subject] == 1; }, 60s, 50ms)) << note.subject;
          server->sendSignal(SIGKILL);
          int status = 0;
          ASSERT_TRUE(server->waitForExit(10s, status));
          // Started again, it asks the running clients who they are, and
          // delivers what its store holds for them: the note once more.
          startServer("office-srv");
          server = programs_.back().get();
          ASSERT_TRUE(eventually([&] { return receipts() >= static_cast<std::size_t>(number); }, 60s, 100ms))
              << "the server did not deliver " << note.subject << " again";
          break;
        }
        case Mishap::FullFolder: break;
      }
      if (c.mishap == Mishap::Sigterm || c.mishap == Mishap::KillDuringCommit) {
        int status = 0;
        ASSERT_TRUE(desk2_->waitForExit(20s, status)) << desk2_->standardError();
      }
      if (c.mishap != Mishap::ServerKilledAfterFiling) {
        ASSERT_TRUE(eventually([&] { return reportFor(static_cast<std::uint32_t>(number)).has_value(); }, 60s, 50ms))
            << "no delivery report for " << note.subject;
        if (reportFor(static_cast<std::uint32_t>(number))->empty()) toldDelivered[note.subject] = inbox(sent)[note.subject];
      }
      if (c.mishap == Mishap::Sigterm || c.mishap == Mishap::KillDuringCommit) startDesk2();
    }
    if (c.mishap == Mishap::FullFolder) {
      std::filesystem::remove(filler);
      desk2_->sendSignal(SIGTERM);
      int status = 0;
      ASSERT_TRUE(desk2_->waitForExit(20s, status)) << desk2_->standardError();
      startDesk2();
    }
    // Every note once in the Inbox.
    std::map<std::string, int> filed;
    const bool all = eventually(
        [&] {
          filed = inbox(sent);
          return filed.size() == sent.size();
        },
        90s, 200ms);
    // A note delivered again comes before its receipt.
    if (c.mishap != Mishap::ServerKilledAfterFiling) {
      (void)eventually([&] { return receipts() >= sent.size() - toldDelivered.size(); }, 30s, 100ms);
    }
    filed = inbox(sent);
    int lost = 0;
    int repeated = 0;
    for (const auto& [subject, body] : sent) {
      lost += filed[subject] == 0;
      repeated += std::max(0, filed[subject] - 1);
      EXPECT_EQ(filed[subject], 1) << subject;
    }
    int toldWrongly = 0;
    for (const auto& [subject, inInbox] : toldDelivered) {
      toldWrongly += inInbox == 0;
      EXPECT_EQ(inInbox, 1) << "desk1 was told that desk2 had " << subject;
    }
    EXPECT_TRUE(all);
    std::cout << c.name << ": " << notes << " notes of 2 MB, " << lost << " lost, " << repeated
              << " filed again, " << toldWrongly << " told delivered unfiled\n";
    RecordProperty("notes_lost", lost);
    RecordProperty("notes_filed_again", repeated);
  };
  if (c.mishap == Mishap::FullFolder) {
    const std::string why = quorix::testing::runWithOwnFileSystem(notesFolder, scenario);
    ASSERT_TRUE(why.empty()) << why;
  } else {
    scenario();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mishaps, NoteFilingOnLan,
    ::testing::Values(FilingCase{"SigtermWhileTheTailIsOnItsWay", Mishap::Sigterm, 1, 3},
                      FilingCase{"KillDuringTheInboxCommit", Mishap::KillDuringCommit, 1, 6},
                      FilingCase{"FullNotesFolder", Mishap::FullFolder, 1, 2},
                      FilingCase{"ServerKilledBetweenFilingAndItsStore", Mishap::ServerKilledAfterFiling, 1, 2}),
    [](const ::testing::TestParamInfo<FilingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client
