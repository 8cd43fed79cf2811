#include "Client/Quorix/notes/stream_helpers.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "Client/Quorix/records/client_codec.h"
#include "Client/Quorix/records/element_names.h"
#include "Common/byte_codec.h"

namespace quorix::client {
namespace {

using Bytes = std::vector<std::uint8_t>;
using compound::Result;

class StreamHelpers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(compound::createInMemory(root_), Result::ok); }

  // Creates a stream holding bytes, with its position at the start.
  compound::Stream makeStream(const std::string& name, const Bytes& bytes) {
    compound::Stream s;
    EXPECT_EQ(root_.createStream(NarrowToWide(name), compound::CreateMode::replace, s), Result::ok);
    std::size_t done = 0;
    if (!bytes.empty()) {
      EXPECT_EQ(s.write(bytes.data(), bytes.size(), done), Result::ok);
    }
    EXPECT_EQ(s.seek(0, compound::SeekOrigin::begin), Result::ok);
    return s;
  }

  Bytes contents(const std::string& name) {
    compound::Stream s;
    EXPECT_EQ(root_.openStream(NarrowToWide(name), compound::Access::read, s), Result::ok);
    Bytes out(70000);
    std::size_t done = 0;
    EXPECT_EQ(s.read(out.data(), out.size(), done), Result::ok);
    out.resize(done);
    return out;
  }

  compound::Storage root_;
};

NoteRecord sampleNote() {
  NoteRecord r;
  r.noteId = 5;
  r.sender = "pc1";
  r.left = -10;
  r.subject = "Hi";
  r.stayOnTop = 7;
  r.priority = 0x102;
  r.to = "pc2";
  r.flags = kNoteFlagSent | kNoteFlagReadOnly;
  r.failedCc = "pc9";
  r.created = 0x11223344;
  return r;
}

TEST_F(StreamHelpers, WriteNoteRecordPacksEveryFieldInOrder) {
  NoteRecord r = sampleNote();
  compound::Stream s = makeStream("C        5", {});
  ASSERT_EQ(WriteNoteRecord(&r, &s), 1);
  s.release();
  const Bytes got = contents("C        5");
  ASSERT_EQ(got.size(), NoteHeaderSize(r));

  const std::uint16_t length = static_cast<std::uint16_t>(got.size());
  int at = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::string text;
  ASSERT_EQ(GetUInt16(got.data(), &u16, length, &at), 1);
  EXPECT_EQ(u16, 5);
  ASSERT_EQ(GetCString(got.data(), text, length, &at), 1);
  EXPECT_EQ(text, "pc1");
  ASSERT_EQ(GetUInt32(got.data(), &u32, length, &at), 1);
  EXPECT_EQ(static_cast<std::int32_t>(u32), -10);
  at += 12;  // top, right, bottom
  ASSERT_EQ(GetUInt32(got.data(), &u32, length, &at), 1);
  EXPECT_EQ(u32, 0xD3EAEDu);
  at += 8;  // frame and title colours
  ASSERT_EQ(GetUInt16(got.data(), &u16, length, &at), 1);
  EXPECT_EQ(u16, 1);
  EXPECT_EQ(got[static_cast<std::size_t>(at)], 0);     // reserved
  EXPECT_EQ(got[static_cast<std::size_t>(at) + 1], 2);  // low byte of the priority
  at += 2;
  ASSERT_EQ(GetCString(got.data(), text, length, &at), 1);
  EXPECT_EQ(text, "Hi");
  EXPECT_EQ(got[static_cast<std::size_t>(at)], 1);  // stay on top 7 stored as 1
  EXPECT_EQ(got[static_cast<std::size_t>(at) + 1], 0);
  at += 2;
  ASSERT_EQ(GetUInt16(got.data(), &u16, length, &at), 1);
  EXPECT_EQ(u16, 848);
  ASSERT_EQ(GetCString(got.data(), text, length, &at), 1);
  EXPECT_EQ(text, "pc2");
  at += 4;  // empty Cc and third list
  ASSERT_EQ(GetUInt32(got.data(), &u32, length, &at), 1);
  EXPECT_EQ(u32, 5u);
  at += 2 * 4;  // sent lists and failed To, all empty
  ASSERT_EQ(GetCString(got.data(), text, length, &at), 1);
  EXPECT_EQ(text, "pc9");
  at += 2;
  ASSERT_EQ(GetUInt32(got.data(), &u32, length, &at), 1);
  EXPECT_EQ(u32, 0x11223344u);
  EXPECT_EQ(static_cast<std::size_t>(at), got.size());
}

TEST_F(StreamHelpers, WriteNoteRecordRefusesHeaderOf64KAndNullArguments) {
  NoteRecord r;
  r.to = std::string(40000, 'a');
  r.cc = std::string(40000, 'b');
  compound::Stream s = makeStream("C        1", {});
  EXPECT_EQ(WriteNoteRecord(&r, &s), 0);
  s.release();
  EXPECT_TRUE(contents("C        1").empty());

  compound::Stream other = makeStream("C        2", {});
  EXPECT_EQ(WriteNoteRecord(nullptr, &other), 0);
  EXPECT_EQ(WriteNoteRecord(&r, nullptr), 0);
  compound::Stream closed;
  NoteRecord small;
  EXPECT_EQ(WriteNoteRecord(&small, &closed), 0);
}

struct FixCase {
  const char* label;
  std::string name;
  Bytes before;
  int result;
  Bytes after;
};

const FixCase kFixCases[] = {
    {"mendsLeadingId", "C        5", {3, 0, 0xAA, 0xBB}, 1, {5, 0, 0xAA, 0xBB}},
    {"alreadyRight", "C        5", {5, 0, 0xAA}, 1, {5, 0, 0xAA}},
    {"largeNumber", "C    65535", {0, 0}, 1, {0xFF, 0xFF}},
    {"numberBeyondU16", "C    65536", {0, 0, 1}, 0, {0, 0, 1}},
    {"tooShort", "C        5", {3}, 0, {3}},
    {"empty", "C        5", {}, 0, {}},
    {"bodyName", "D        5", {3, 0}, 0, {3, 0}},
    {"malformedName", "C      abc", {3, 0}, 0, {3, 0}},
};

class FixStreamIdTest : public StreamHelpers, public ::testing::WithParamInterface<FixCase> {};

TEST_P(FixStreamIdTest, MendsOnlyTheLeadingId) {
  const FixCase& c = GetParam();
  compound::Stream s = makeStream(c.name, c.before);
  s.seek(1, compound::SeekOrigin::begin);  // the helper starts at 0 whatever the position
  EXPECT_EQ(FixStreamIdFromName(&s), c.result);
  s.release();
  EXPECT_EQ(contents(c.name), c.after);
}

INSTANTIATE_TEST_SUITE_P(Headers, FixStreamIdTest, ::testing::ValuesIn(kFixCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(StreamHelpers, FixNoteStreamIdOpensTheNotesHeader) {
  makeStream("C        7", {1, 0, 9}).release();
  EXPECT_EQ(FixNoteStreamId(&root_, 7), 1);
  EXPECT_EQ(contents("C        7"), (Bytes{7, 0, 9}));
  EXPECT_EQ(FixNoteStreamId(&root_, 8), 0);   // no such note
  EXPECT_EQ(FixNoteStreamId(&root_, -1), 0);  // no such name
  EXPECT_EQ(FixNoteStreamId(nullptr, 7), 0);
  compound::Stream held;
  ASSERT_EQ(root_.openStream(u"C        7", compound::Access::read, held), Result::ok);
  EXPECT_EQ(FixNoteStreamId(&root_, 7), 0);  // already open elsewhere
  EXPECT_EQ(FixStreamIdFromName(nullptr), 0);
}

class SocketPair {
 public:
  // Sequenced packets keep each send's boundary, so the reader sees the pieces.
  SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) == 0) {
      sender = platform::Socket(fds[0]);
      receiver = platform::Socket(fds[1]);
    }
  }
  std::vector<std::size_t> pieces() {
    std::vector<std::size_t> sizes;
    Bytes buffer(4096);
    for (;;) {
      const ssize_t got = recv(receiver.fd(), buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (got <= 0) break;
      sizes.push_back(static_cast<std::size_t>(got));
    }
    return sizes;
  }
  platform::Socket sender;
  platform::Socket receiver;
};

TEST_F(StreamHelpers, SendStreamToSocketSendsPiecesOf512) {
  Bytes body(1300);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i);
  compound::Stream s = makeStream("D        1", body);
  SocketPair pair;
  int sent = -1;
  EXPECT_EQ(SendStreamToSocket(&s, pair.sender, &sent), 1);
  EXPECT_EQ(sent, 1300);
  EXPECT_EQ(pair.pieces(), (std::vector<std::size_t>{512, 512, 276}));
}

TEST_F(StreamHelpers, SendStreamToSocketStartsAtThePositionAndReportsFailures) {
  compound::Stream s = makeStream("D        2", Bytes(100, 1));
  ASSERT_EQ(s.seek(40, compound::SeekOrigin::begin), Result::ok);
  SocketPair pair;
  int sent = -1;
  EXPECT_EQ(SendStreamToSocket(&s, pair.sender, &sent), 1);
  EXPECT_EQ(sent, 60);

  compound::Stream empty = makeStream("D        3", {});
  EXPECT_EQ(SendStreamToSocket(&empty, pair.sender, &sent), 1);
  EXPECT_EQ(sent, 0);

  compound::Stream again = makeStream("D        4", Bytes(10, 2));
  pair.receiver = platform::Socket();  // the peer is gone: the send fails
  EXPECT_EQ(SendStreamToSocket(&again, pair.sender, &sent), 0);
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(SendStreamToSocket(nullptr, pair.sender, &sent), 0);
}

}  // namespace
}  // namespace quorix::client
