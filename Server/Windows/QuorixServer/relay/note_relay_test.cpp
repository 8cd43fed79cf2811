#include "Server/Windows/QuorixServer/relay/note_relay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/socket.h>
#include <sstream>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/paths.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::DeliveredNote;
using testing::RelayEnvironment;

std::string msgLog(const RelayEnvironment& env) {
  std::ifstream in(platform::joinPath(env.folder(), "quorixdb/log/msg.log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(NoteRelay, DeliversToEveryRecipientAndReportsTheOthers) {
  RelayEnvironment env;
  testing::MessageSocket& pc1 = env.addRunningPc("pc1");
  testing::MessageSocket& pc2 = env.addRunningPc("pc2");
  env.addStoppedPc("pc3");
  const NoteFrame note = testing::makeNote(41, "pc1", "pc2;pc3", testing::patternBytes(5000, 1), 0x0350, "pc4", "");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, note)), 0);

  ASSERT_TRUE(pc2.waitForConnections(1, 5s));
  DeliveredNote delivered;
  ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[0], delivered));
  EXPECT_EQ(delivered.noteId, 41u);
  EXPECT_EQ(delivered.envelope.version, 0x0350);
  EXPECT_EQ(pc2.received()[0][2 + 16], 0x50);  // the version goes low byte first towards clients
  EXPECT_EQ(delivered.envelope.sender, "pc1");
  EXPECT_EQ(delivered.envelope.to, "pc2;pc3");
  EXPECT_EQ(delivered.envelope.cc, "pc4");
  EXPECT_EQ(delivered.envelope.firstWord, static_cast<std::uint32_t>(env.clock().now()));
  EXPECT_EQ(delivered.header, note.header);
  EXPECT_EQ(delivered.body, note.body);

  ASSERT_TRUE(pc1.waitForConnections(1, 5s));
  DeliveryReport report;
  ASSERT_TRUE(testing::decodeAck(pc1.received()[0], report));
  EXPECT_EQ(report.noteId, 41u);
  EXPECT_EQ(report.failedTo, "pc3;");
  EXPECT_EQ(report.failedCc, "pc4;");
  EXPECT_EQ(report.failedThird, "");
  // The note waits in the store with its body file.
  EXPECT_EQ(testing::folderEntries(env.unsentFolderPath()).size(), 2u);
  EXPECT_NE(msgLog(env).find("MessageDispatcher:Message send failed. Recipient = <pc3>; From = <pc1>\n"),
            std::string::npos);
  EXPECT_NE(env.errorLog().find("\"SendMessageToClientEx\":Can't get IP address for::pc4:"), std::string::npos);
}

TEST(NoteRelay, BodiesOfEverySizeArriveIdentical) {
  RelayEnvironment env;
  testing::MessageSocket& pc1 = env.addRunningPc("pc1");
  testing::MessageSocket& pc2 = env.addRunningPc("pc2");
  const std::size_t sizes[] = {0, 1, 65'534, 65'535, 65'536, 131'070, 200'000};
  std::size_t count = 0;
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const NoteFrame note = testing::makeNote(static_cast<std::uint32_t>(size), "pc1", "pc2",
                                             testing::patternBytes(size, static_cast<unsigned>(size)));
    ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, note)), 0);
    ++count;
    ASSERT_TRUE(pc2.waitForConnections(count, 5s));
    ASSERT_TRUE(pc1.waitForConnections(count, 5s));
    DeliveredNote delivered;
    ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[count - 1], delivered));
    EXPECT_EQ(delivered.body, note.body);
    // Everybody was reached: an empty report, and the body file is gone
    // (the store it was kept in while it was delivered stays, empty).
    EXPECT_EQ(pc1.received()[count - 1],
              (Bytes{0x11, 0x10, 10, 0, 0, 0, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                     static_cast<std::uint8_t>(size >> 16), 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(testing::folderEntries(env.unsentFolderPath()), std::vector<std::string>{"UnSentMsg"});
  }
}

TEST(NoteRelay, ARecipientThatTakesLittleAtATimeGetsTheWholeNote) {
  RelayEnvironment env;
  env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  // A receive buffer of a few kilobytes: every send of the relay is cut short
  // by the kernel and has to go on where it stopped.
  platform::Socket listener = testing::openTestListener({platform::kLoopbackAddress, 0});
  const int small = 2048;
  ASSERT_EQ(::setsockopt(listener.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
  testing::MessageSocket& pc2 = env.startPc("pc2", std::move(listener));
  const NoteFrame note = testing::makeNote(6, "pc1", "pc2", testing::patternBytes(1 << 20, 6));
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, note)), 0);
  ASSERT_TRUE(pc2.waitForConnections(1, 10s));
  DeliveredNote delivered;
  ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[0], delivered));
  EXPECT_EQ(delivered.body, note.body);
}

TEST(NoteRelay, ShortEnvelopeCarriesOnlySenderAndTo) {
  RelayEnvironment env;
  testing::MessageSocket& pc1 = env.addRunningPc("pc1");
  testing::MessageSocket& pc2 = env.addRunningPc("pc2");
  NoteFrame note = testing::makeNote(3, "pc1", "pc2;pc5", testing::patternBytes(10, 3), 0x0200);
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, note)), 0);
  ASSERT_TRUE(pc2.waitForConnections(1, 5s));
  const Bytes bytes = pc2.received()[0];
  EXPECT_EQ(loadU32(bytes.data() + 6), 2u + 5 + 9);  // E: version, sender, To
  EXPECT_EQ(bytes[18], 0x00);
  EXPECT_EQ(bytes[19], 0x02);
  ASSERT_TRUE(pc1.waitForConnections(1, 5s));
  EXPECT_EQ(pc1.received()[0], (Bytes{0x11, 0x10, 10, 0, 0, 0, 3, 0, 0, 0, 4, 0, 'p', 'c', '5', ';'}));
}

TEST(NoteRelay, LibraryNotesGetNoReport) {
  RelayEnvironment env;
  testing::MessageSocket& pc1 = env.addRunningPc("pc1");
  testing::MessageSocket& pc2 = env.addRunningPc("pc2");
  env.addStoppedPc("pc3");
  const NoteFrame note = testing::makeNote(0, "pc1", "pc2;pc3", testing::patternBytes(100, 4), 0x0300);
  ASSERT_EQ(env.relay(testing::senderBytes(API_MESSAGE, note), 2), 0);
  ASSERT_TRUE(pc2.waitForConnections(1, 5s));
  EXPECT_FALSE(pc1.waitForConnections(1, 300ms));
  EXPECT_EQ(testing::folderEntries(env.unsentFolderPath()).size(), 2u);  // stored like any note
}

TEST(NoteRelay, ANameRightAfterItsOwnFailureGetsOneAttempt) {
  RelayEnvironment env;
  testing::MessageSocket& pc1 = env.addRunningPc("pc1");
  env.addStoppedPc("pcx");
  const NoteFrame note = testing::makeNote(5, "pc1", "pcx;pcx", testing::patternBytes(10, 5));
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, note)), 0);
  ASSERT_TRUE(pc1.waitForConnections(1, 5s));
  DeliveryReport report;
  ASSERT_TRUE(testing::decodeAck(pc1.received()[0], report));
  EXPECT_EQ(report.failedTo, "pcx;pcx;");
  EXPECT_EQ(occurrences(msgLog(env), "Recipient = <pcx>"), 3u);
}

TEST(NoteRelay, HostileFramesAreRefusedAndTheServerGoesOn) {
  RelayEnvironment env;
  testing::MessageSocket& pc1 = env.addRunningPc("pc1");
  testing::MessageSocket& pc2 = env.addRunningPc("pc2");
  const Bytes good = testing::senderBytes(MESSAGE, testing::makeNote(9, "pc1", "pc2", testing::patternBytes(70'000, 9)));
  const auto prefix = [](std::uint32_t e, std::uint32_t h, std::uint32_t b) {
    return testing::frameHead(MESSAGE, e, h, b);
  };
  const auto cut = [&good](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
  // An envelope whose To field runs past its length E.
  Bytes overrun = prefix(8, 0, 0);
  const Bytes fields = {0x03, 0x50, 1, 0, 'a', 200, 0, 'b', 0, 0, 0, 0};
  overrun.insert(overrun.end(), fields.begin(), fields.end());
  struct Case {
    const char* name;
    Bytes bytes;
    const char* logged;
  } cases[] = {
      {"no note id", Bytes{0x05, 0x10, 1, 2}, "\"ReadDataToMessageRecord\":Unable to read message ID:"},
      {"envelope of 4 GiB", prefix(0xFFFFFFFF, 0, 0), "\"ReadDataToMessageRecord\":Unable to allocate for header buffer:"},
      {"envelope too short to hold its fields", prefix(2, 0, 0), "\"ReadDataToMessageRecord\":Unable to allocate for header buffer:"},
      {"header of 4 GiB", prefix(30, 0xFFFFFFFF, 0), "\"ReadDataToMessageRecord\":Unable to allocate for control buffer:"},
      {"body of 4 GiB", prefix(30, 0, 0xFFFFFFFF), "\"ReadDataToMessageRecord\":Unable to allocate for data buffer:"},
      {"truncated envelope", cut(2 + 16 + 5), "\"ReadDataToMessageRecord\":Unable to read header buffer:"},
      {"fields past the envelope", overrun, "\"ReadDataToMessageRecord\":Unable to read header buffer:"},
      {"truncated header", cut(2 + 16 + 25 + 10), "\"ReadDataToMessageRecord\":Unable to read control buffer:"},
      {"truncated body", cut(good.size() - 1000), "\"RecvDataBuffer\":Unable to recv data buffer:127.0.0.1:"},
      {"no closing word", cut(good.size() - 4), "\"ReadDataToMessageRecord\":Unable to read data buffer length:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t logged = env.errorLog().size();
    EXPECT_EQ(env.relay(c.bytes), 1);
    EXPECT_NE(env.errorLog().find(c.logged, logged), std::string::npos);
    EXPECT_TRUE(testing::folderEntries(env.unsentFolderPath()).empty());
  }
  EXPECT_TRUE(pc2.received().empty());
  EXPECT_TRUE(pc1.received().empty());
  ASSERT_EQ(env.relay(good), 0);
  EXPECT_TRUE(pc2.waitForConnections(1, 5s));
}

}  // namespace
}  // namespace quorix::server
