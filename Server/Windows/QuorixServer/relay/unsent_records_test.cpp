#include "Server/Windows/QuorixServer/relay/unsent_records.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorix::server {
namespace {

using Bytes = std::vector<std::uint8_t>;

MessageRecord sampleRecord() {
  MessageRecord r;
  r.noteId = 0x01020304;
  r.version = 0x0350;
  r.receiveTime = 1'796'000'000;
  r.secondWord = 7;
  r.sender = "pc1";
  r.to = "pc2;pc3";
  r.cc = "pc4";
  r.third = "";
  r.header = {1, 2, 3, 0, 5};
  r.bodyLength = 200'000;
  r.bodyPath = "20261108";
  r.failedTo = "pc3;";
  r.failedCc = "";
  r.failedThird = "";
  return r;
}

bool sameRecord(const MessageRecord& a, const MessageRecord& b) {
  return a.noteId == b.noteId && a.version == b.version && a.receiveTime == b.receiveTime &&
         a.secondWord == b.secondWord && a.sender == b.sender && a.to == b.to && a.cc == b.cc && a.third == b.third &&
         a.header == b.header && a.bodyLength == b.bodyLength && a.bodyPath == b.bodyPath &&
         a.failedTo == b.failedTo && a.failedCc == b.failedCc && a.failedThird == b.failedThird;
}

TEST(UnsentRecords, NoteRecordHasTheStoredLayout) {
  Bytes bytes;
  ASSERT_EQ(PackNoteRecord(sampleRecord(), bytes), 1);
  // 14 fixed bytes, the header length word, 5 header bytes, the body length
  // word and eight strings.
  EXPECT_EQ(bytes.size(), 14u + 4 + 5 + 4 + (2 + 3) + (2 + 7) + (2 + 3) + 2 + (2 + 8) + (2 + 4) + 2 + 2);
  const Bytes start = {0x04, 0x03, 0x02, 0x01, 0x50, 0x03};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
  MessageRecord back;
  ASSERT_EQ(UnpackNoteRecord(back, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
  EXPECT_TRUE(sameRecord(back, sampleRecord()));
}

TEST(UnsentRecords, EveryTruncationIsRefusedAndLeavesTheOutputAlone) {
  Bytes bytes;
  ASSERT_EQ(PackNoteRecord(sampleRecord(), bytes), 1);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    MessageRecord out;
    out.sender = "untouched";
    EXPECT_EQ(UnpackNoteRecord(out, bytes.data(), static_cast<std::uint32_t>(cut)), 0) << cut;
    EXPECT_EQ(out.sender, "untouched");
  }
}

TEST(UnsentRecords, HugeHeaderLengthIsRefusedWithoutAllocating) {
  Bytes bytes;
  ASSERT_EQ(PackNoteRecord(sampleRecord(), bytes), 1);
  // The header length word sits after 14 bytes and the four lists.
  const std::size_t at = 14 + (2 + 3) + (2 + 7) + (2 + 3) + 2;
  bytes[at] = bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0xFF;
  MessageRecord out;
  EXPECT_EQ(UnpackNoteRecord(out, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);
}

TEST(UnsentRecords, TextsTooLongForTheirCountAreRefused) {
  MessageRecord record = sampleRecord();
  record.failedTo = std::string(0x10000, 'a');
  Bytes bytes = {9};
  EXPECT_EQ(PackNoteRecord(record, bytes), 0);
  EXPECT_EQ(bytes, Bytes{9});
  record.failedTo = std::string(0xFFFF, 'a');
  EXPECT_EQ(PackNoteRecord(record, bytes), 1);

  UnsentAckRecord ack;
  ack.recipient = std::string(0x10000, 'b');
  EXPECT_EQ(PackAckRecord(ack, bytes), 0);
}

TEST(UnsentRecords, AckRecordHasTheStoredLayout) {
  UnsentAckRecord ack;
  ack.version = 0x0300;
  ack.noteSender = "Pc1";
  ack.recipient = "Pc2";
  ack.noteTime = 0x11223344;
  ack.deliveryTime = 0x55667788;
  Bytes bytes;
  ASSERT_EQ(PackAckRecord(ack, bytes), 1);
  const Bytes expected = {0x00, 0x03, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 3, 0, 'P', 'c', '1',
                          3,    0,    'P',  'c',  '2',  6,    0,    'Q',  'u',  'o',  'r', 'i', 'x'};
  EXPECT_EQ(bytes, expected);
  UnsentAckRecord back;
  ASSERT_EQ(UnpackAckRecord(back, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
  EXPECT_EQ(back.recipient, "Pc2");
  EXPECT_EQ(back.fixedText, "Quorix");
  EXPECT_EQ(UnpackAckRecord(back, bytes.data(), static_cast<std::uint32_t>(bytes.size() - 1)), 0);
}

}  // namespace
}  // namespace quorix::server
