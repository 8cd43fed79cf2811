// Long notes to a real Quorix program through the real server on the
// simulated LAN: one word of 1 MB and of 5 MB and one paragraph of 5 MB, as
// a careless paste or a stranger may send. The receiving client files each
// without waiting for its window and shows its beginning within a second
// of its window thread's time (the time it waited for a processor on a busy
// machine is the machine's, and is not counted); a small note sent five
// seconds after the first is filed in good time while the long ones are
// still being read; SIGTERM then ends the client within a second, and every
// note is in its Inbox byte for byte.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "Client/Quorix/link/client_lan_fixture.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/notes_test_support.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/testing/thread_times.h"
#include "Server/Windows/QuorixServer/testing/status_reply.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
namespace code = notes_code;

long long millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

Bytes oneWord(std::size_t letters) { return bytesOf("{\\rtf1 MARK x " + std::string(letters, 'B') + "}"); }

Bytes oneParagraph(std::size_t bytes) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20 ";
  while (rtf.size() < bytes) rtf += "The minutes of the meeting were read and agreed by all who came. ";
  return bytesOf(rtf + "\\par}");
}

// A note from desk1 as the client sends it (MESSAGE), its header marked
// hidden, so that the receiving client's showing it can be seen in its store.
Bytes messageFrame(const std::string& subject, const Bytes& body) {
  NoteRecord record = client::testing::noteWith(subject);
  record.displayState = kNoteHidden;
  record.right = 320;
  record.bottom = 240;
  Bytes header;
  PackNoteHeader(record, header);
  NoteEnvelope envelope;
  envelope.version = kClientNoteVersion;
  envelope.sender = "desk1";
  envelope.to = "desk2;";
  ByteWriter packedEnvelope;
  if (!encodeNoteEnvelope(envelope, EnvelopeByteOrder::SenderForm, packedEnvelope)) return {};
  ByteWriter out;
  out.writeU16(MESSAGE);
  encodeNoteFramePrefix({1, static_cast<std::uint32_t>(packedEnvelope.size()), static_cast<std::uint32_t>(header.size()),
                         static_cast<std::uint32_t>(body.size())},
                        out);
  out.writeBytes(packedEnvelope.bytes().data(), packedEnvelope.size());
  out.writeBytes(header.data(), header.size());
  out.writeBytes(body.data(), body.size());
  out.writeU32(kNoteClosingWord);
  return out.take();
}

class LongNotesOnLan : public testing::ClientLanFixture {
 protected:
  LongNotesOnLan() : ClientLanFixture({"office-srv", "desk1", "desk2"}) {}

  // Sends the note from desk1 to the server; false when it could not.
  bool send(const std::string& subject, const Bytes& body) {
    const Bytes frame = messageFrame(subject, body);
    const std::uint32_t server = lan_->pc("office-srv").address;
    platform::Socket socket = lan_->runIn("desk1", [server] {
      platform::Socket s;
      (void)platform::connectTcp({server, kServerTcpPort}, 5000ms, s);
      return s;
    });
    if (!socket.valid() || !platform::sendAll(socket, frame.data(), frame.size(), 30'000ms).ok()) return false;
    socket.shutdownAndClose();
    return true;
  }

  // The note of that subject in desk2's Inbox, when it is there. While the
  // client runs its Inbox is read from a copy of the folder's file, which
  // takes none of the file's locks: the client is never kept from its own
  // folder (a copy taken during a commit may not read; it is taken again).
  std::optional<NoteRecord> inboxNote(const std::string& subject) {
    std::vector<NoteRecord> inbox;
    if (client_ != nullptr && client_->running()) {
      const std::string copy = copies_.path() + "/inbox";
      std::error_code failed;
      std::filesystem::copy_file(inboxPath(), copy, std::filesystem::copy_options::overwrite_existing, failed);
      if (failed || desk2_.ReadFolderHeaders(copy, inbox, false) != code::kHeadersRead) return std::nullopt;
    } else if (desk2_.ReadFolderHeaders(kInboxFolder, inbox, true) != code::kHeadersRead) {
      return std::nullopt;
    }
    for (const NoteRecord& note : inbox) {
      if (note.subject == subject) return note;
    }
    return std::nullopt;
  }
  std::string inboxPath() {
    for (const auto& entry : std::filesystem::directory_iterator(folderOf("desk2") + "/Notes")) {
      std::string name = entry.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name == "inbox") return entry.path().string();
    }
    return {};
  }

  // When the note was first seen filed and first seen shown (its header
  // written back as shown by its window), watching for up to `limit`, with
  // the time the client's window thread had waited for a processor by then.
  struct Seen {
    std::optional<Clock::time_point> filed, shown;
    std::chrono::nanoseconds waitedWhenFiled{0}, waitedWhenShown{0};
    // The time from filed to shown that the window thread did not spend
    // waiting for a processor.
    std::chrono::milliseconds taken() const {
      return std::chrono::duration_cast<std::chrono::milliseconds>(*shown - *filed -
                                                                   (waitedWhenShown - waitedWhenFiled));
    }
  };
  Seen watch(const std::string& subject, std::chrono::milliseconds limit) {
    Seen seen;
    quorix::testing::eventually(
        [&] {
          const std::optional<NoteRecord> note = inboxNote(subject);
          const Clock::time_point now = Clock::now();
          const auto times = quorix::testing::threadTimes(client_->pid(), client_->pid());
          const std::chrono::nanoseconds waited = times ? times->waitedForProcessor : 0ns;
          if (note && !seen.filed) {
            seen.filed = now;
            seen.waitedWhenFiled = waited;
          }
          if (note && note->displayState == kNoteShown) {
            seen.shown = now;
            seen.waitedWhenShown = waited;
          }
          return seen.shown.has_value();
        },
        limit, 50ms);
    return seen;
  }

  bool desk2Running() {
    std::uint8_t request[2];
    storeU16(request, MACHINE_STATUS);
    const auto reply = server::testing::exchangeWithServer(*lan_, "office-srv", "desk1", {request, request + 2});
    std::map<std::string, server::testing::StatusEntry> entries;
    return server::testing::decodeStatusReply(reply, entries) && entries.count("desk2") != 0 &&
           entries["desk2"].state == CLIENT_ALIVE;
  }

  CNotesStore desk2_;
  lan::LanProcess* client_ = nullptr;
  quorix::testing::TempFolder copies_{"qx_long_notes"};
};

TEST_F(LongNotesOnLan, LongNotesShowAtOnceNothingWaitsForThemAndSigtermStillEndsTheClient) {
  startServer("office-srv");
  startClient(QUORIX_PROGRAM, "desk2");
  lan::LanProcess& client = *programs_.back();
  client_ = &client;
  ASSERT_TRUE(quorix::testing::eventually([&] { return desk2Running(); }, 60s, 200ms)) << client.standardError();
  desk2_.SetBasePath(folderOf("desk2"));

  const struct {
    const char* subject;
    Bytes body;
  } kLongNotes[] = {
      {"One word of 1 MB", oneWord(1'000'000)},
      {"One word of 5 MB", oneWord(5'000'000)},
      {"One paragraph of 5 MB", oneParagraph(5'000'000)},
  };
  const Bytes small = bytesOf("{\\rtf1 Lunch at one?\\par}");
  const Clock::time_point first = Clock::now();
  bool smallSent = false;
  for (const auto& note : kLongNotes) {
    ASSERT_TRUE(send(note.subject, note.body)) << note.subject;
    const Seen seen = watch(note.subject, 60s);
    ASSERT_TRUE(seen.filed.has_value()) << note.subject << client.standardError();
    ASSERT_TRUE(seen.shown.has_value()) << note.subject << " was filed but not shown";
    EXPECT_LT(seen.taken(), 1s) << note.subject;
    std::cout << note.subject << ": shown " << millisecondsBetween(*seen.filed, *seen.shown)
              << " ms after it was filed, " << seen.taken().count() << " ms of it not waiting for a processor\n";
    // The small note goes five seconds after the first long one, while the
    // long ones are still being read.
    if (!smallSent && Clock::now() - first >= 5s) {
      ASSERT_TRUE(send("Lunch", small));
      smallSent = true;
    }
  }
  if (!smallSent) {
    std::this_thread::sleep_until(first + 5s);
    ASSERT_TRUE(send("Lunch", small));
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first + 20s - Clock::now());
  EXPECT_TRUE(quorix::testing::eventually([&] { return inboxNote("Lunch").has_value(); }, left, 50ms))
      << "the small note was not filed within 20 s of the first long one";
  std::cout << "The small note: filed " << millisecondsBetween(first, Clock::now()) << " ms after the first long one was sent\n";

  const Clock::time_point signalled = Clock::now();
  client.sendSignal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client.waitForExit(20s, status)) << client.standardError();
  EXPECT_LT(Clock::now() - signalled, 1s);
  EXPECT_EQ(status, 0);
  std::cout << "SIGTERM: ended in " << millisecondsBetween(signalled, Clock::now()) << " ms\n";

  // Each note is in the Inbox as it was sent.
  for (const auto& note : kLongNotes) {
    const std::optional<NoteRecord> filed = inboxNote(note.subject);
    ASSERT_TRUE(filed.has_value()) << note.subject;
    NoteRecord record;
    Bytes body;
    ASSERT_EQ(client::testing::readNote(desk2_, kInboxFolder, filed->noteId, record, body), code::kNoteOpened);
    EXPECT_EQ(body, note.body) << note.subject;
  }
}

}  // namespace
}  // namespace quorix::client
