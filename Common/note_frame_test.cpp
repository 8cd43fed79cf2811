#include "Common/note_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(NoteEnvelope, LibraryEnvelopeIsTwentyFiveBytesWithItsVersionFirst) {
  NoteEnvelope envelope;
  envelope.version = kLibraryNoteVersion;
  envelope.sender = "srv1";
  envelope.to = "pc2";
  ByteWriter sender;
  ASSERT_TRUE(encodeNoteEnvelope(envelope, EnvelopeByteOrder::SenderForm, sender));
  EXPECT_EQ(sender.size(), 25u);
  EXPECT_EQ(sender.bytes()[0], 0x03);
  EXPECT_EQ(sender.bytes()[1], 0x00);

  envelope.firstWord = 1700000000;
  ByteWriter server;
  ASSERT_TRUE(encodeNoteEnvelope(envelope, EnvelopeByteOrder::ServerForm, server));
  EXPECT_EQ(server.size(), 25u);
  EXPECT_EQ(server.bytes()[0], 0x00);
  EXPECT_EQ(server.bytes()[1], 0x03);
}

TEST(NoteEnvelope, VersionByteOrderDependsOnDirection) {
  NoteEnvelope envelope;
  envelope.sender = "pc1";
  envelope.to = "pc2;pc3";
  envelope.cc = "pc4";
  envelope.third = "pc5";
  for (EnvelopeByteOrder order : {EnvelopeByteOrder::SenderForm, EnvelopeByteOrder::ServerForm}) {
    ByteWriter w;
    ASSERT_TRUE(encodeNoteEnvelope(envelope, order, w));
    NoteEnvelope back;
    ASSERT_EQ(decodeNoteEnvelope(w.bytes(), order, back), DecodeError::None);
    EXPECT_EQ(back.version, 0x0350);
    EXPECT_EQ(back.to, "pc2;pc3");
    EXPECT_EQ(back.third, "pc5");
  }
  ByteWriter w;
  ASSERT_TRUE(encodeNoteEnvelope(envelope, EnvelopeByteOrder::SenderForm, w));
  EXPECT_EQ(w.bytes()[0], 0x03);
  EXPECT_EQ(w.bytes()[1], 0x50);
}

TEST(NoteEnvelope, ShortFormCarriesOnlySenderAndTo) {
  const Bytes bytes{0x02, 0x00, 3, 0, 'p', 'c', '1', 3, 0, 'p', 'c', '2', 0xAA, 0xBB};
  NoteEnvelope envelope;
  ASSERT_EQ(decodeNoteEnvelope(bytes, EnvelopeByteOrder::SenderForm, envelope), DecodeError::None);
  EXPECT_EQ(envelope.version, 0x0200);
  EXPECT_EQ(envelope.to, "pc2");
  EXPECT_TRUE(envelope.cc.empty());
  ByteWriter w;
  ASSERT_TRUE(encodeNoteEnvelope(envelope, EnvelopeByteOrder::ServerForm, w));
  EXPECT_EQ(w.bytes(), (Bytes{0x00, 0x02, 3, 0, 'p', 'c', '1', 3, 0, 'p', 'c', '2'}));
}

TEST(NoteEnvelope, FieldsRunningPastTheEnvelopeAreRefused) {
  const Bytes cases[] = {
      {},
      {0x03},
      {0x03, 0x50, 9, 0, 'a'},
      {0x03, 0x50, 1, 0, 'a', 1, 0, 'b', 0, 0, 0, 0, 1, 2, 3},  // words cut short
  };
  for (const Bytes& bytes : cases) {
    NoteEnvelope envelope;
    EXPECT_EQ(decodeNoteEnvelope(bytes, EnvelopeByteOrder::SenderForm, envelope), DecodeError::ShortInput);
  }
}

TEST(NoteFramePrefix, LengthsAreCheckedAgainstCaps) {
  struct Case {
    const char* name;
    std::uint32_t envelope, header, body;
    DecodeError expected;
  };
  const Case cases[] = {
      {"ordinary", 25, 100, 200000, DecodeError::None},
      {"envelope too short", 5, 0, 0, DecodeError::ShortInput},
      {"envelope over cap", kMaxEnvelopeLength + 1, 0, 0, DecodeError::OverCap},
      {"header over cap", 25, kMaxHeaderLength + 1, 0, DecodeError::OverCap},
      {"body over cap", 25, 0, 0xFFFFFFFFu, DecodeError::OverCap},
  };
  for (const Case& c : cases) {
    std::uint8_t raw[kNoteFramePrefixSize];
    storeU32(raw, 7);
    storeU32(raw + 4, c.envelope);
    storeU32(raw + 8, c.header);
    storeU32(raw + 12, c.body);
    NoteFramePrefix prefix;
    EXPECT_EQ(decodeNoteFramePrefix(raw, prefix), c.expected) << c.name;
  }
}

// Both prefix checks over one table: the whole check (what a reader that
// decodes the envelope uses) and the caps-only check, with the block each
// refuses; a refused prefix leaves the output as it was.
struct PrefixCase {
  const char* name;
  std::uint32_t envelope, header, body;
  DecodeError whole;
  DecodeError capsOnly;
  NoteBlock refusedWhole;
  NoteBlock refusedCapsOnly;
};

TEST(NoteFramePrefix, EachCheckNamesTheBlockItRefuses) {
  const PrefixCase cases[] = {
      {"ordinary", 25, 100, 200000, DecodeError::None, DecodeError::None, NoteBlock::None, NoteBlock::None},
      {"every block at its cap", kMaxEnvelopeLength, kMaxHeaderLength, kMaxBodyLength, DecodeError::None,
       DecodeError::None, NoteBlock::None, NoteBlock::None},
      {"shortest envelope", kMinEnvelopeLength, 0, 0, DecodeError::None, DecodeError::None, NoteBlock::None,
       NoteBlock::None},
      {"envelope one byte short", kMinEnvelopeLength - 1, 0, 0, DecodeError::ShortInput, DecodeError::None,
       NoteBlock::Envelope, NoteBlock::None},
      {"empty envelope", 0, 0, 0, DecodeError::ShortInput, DecodeError::None, NoteBlock::Envelope, NoteBlock::None},
      {"envelope over cap", kMaxEnvelopeLength + 1, 0, 0, DecodeError::OverCap, DecodeError::OverCap,
       NoteBlock::Envelope, NoteBlock::Envelope},
      {"header over cap", 25, kMaxHeaderLength + 1, 0, DecodeError::OverCap, DecodeError::OverCap, NoteBlock::Header,
       NoteBlock::Header},
      {"body over cap", 25, 0, kMaxBodyLength + 1, DecodeError::OverCap, DecodeError::OverCap, NoteBlock::Body,
       NoteBlock::Body},
      {"short envelope before header over cap", 3, kMaxHeaderLength + 1, 0, DecodeError::ShortInput,
       DecodeError::OverCap, NoteBlock::Envelope, NoteBlock::Header},
      {"header before body", 25, 0xFFFFFFFFu, 0xFFFFFFFFu, DecodeError::OverCap, DecodeError::OverCap,
       NoteBlock::Header, NoteBlock::Header},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t raw[kNoteFramePrefixSize];
    storeU32(raw, 7);
    storeU32(raw + 4, c.envelope);
    storeU32(raw + 8, c.header);
    storeU32(raw + 12, c.body);
    NoteFramePrefix whole{99, 99, 99, 99};
    NoteFramePrefix capsOnly{99, 99, 99, 99};
    NoteBlock refused = NoteBlock::Body;
    EXPECT_EQ(decodeNoteFramePrefix(raw, whole, refused), c.whole);
    EXPECT_EQ(refused, c.refusedWhole);
    EXPECT_EQ(decodeNoteFrameLengths(raw, capsOnly, refused), c.capsOnly);
    EXPECT_EQ(refused, c.refusedCapsOnly);
    EXPECT_EQ(whole.noteId, c.whole == DecodeError::None ? 7u : 99u);
    EXPECT_EQ(capsOnly.envelopeLength, c.capsOnly == DecodeError::None ? c.envelope : 99u);
  }
}

TEST(NoteFramePrefix, WrittenPrefixReadsBack) {
  ByteWriter w;
  encodeNoteFramePrefix({42, 25, 3, 70000}, w);
  ASSERT_EQ(w.size(), kNoteFramePrefixSize);
  std::uint8_t raw[kNoteFramePrefixSize];
  std::copy(w.bytes().begin(), w.bytes().end(), raw);
  NoteFramePrefix prefix;
  ASSERT_EQ(decodeNoteFramePrefix(raw, prefix), DecodeError::None);
  EXPECT_EQ(prefix.noteId, 42u);
  EXPECT_EQ(prefix.envelopeLength, 25u);
  EXPECT_EQ(prefix.headerLength, 3u);
  EXPECT_EQ(prefix.bodyLength, 70000u);
}

TEST(NoteFrame, TowardsServerEndsWithClosingWord) {
  NoteFrame frame;
  frame.noteId = 42;
  frame.envelope.sender = "pc1";
  frame.envelope.to = "pc2";
  frame.header = {1, 2, 3};
  frame.body = {'{', '}'};
  ByteWriter toServer, toClient;
  ASSERT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::SenderForm, true, toServer));
  ASSERT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::ServerForm, false, toClient));
  EXPECT_EQ(toServer.size(), toClient.size() + 4);
  const auto& b = toServer.bytes();
  EXPECT_EQ(loadU32(b.data()), 42u);
  EXPECT_EQ(loadU32(b.data() + 8), 3u);
  EXPECT_EQ(loadU32(b.data() + 12), 2u);
  EXPECT_EQ(loadU32(b.data() + b.size() - 4), 0u);
}

TEST(DeliveryReport, AllReachedFullFormIsTenBytes) {
  DeliveryReport report;
  report.noteId = 9;
  ByteWriter w;
  ASSERT_TRUE(encodeDeliveryReport(report, true, w));
  EXPECT_EQ(w.bytes(), (Bytes{10, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DeliveryReport, RoundTripOfBothForms) {
  DeliveryReport report;
  report.noteId = 3;
  report.failedTo = "pc7;pc9;";
  report.failedCc = "pc4;";
  for (bool full : {true, false}) {
    ByteWriter w;
    ASSERT_TRUE(encodeDeliveryReport(report, full, w));
    const Bytes payload(w.bytes().begin() + 4, w.bytes().end());
    DeliveryReport back;
    ASSERT_EQ(decodeDeliveryReport(payload, back), DecodeError::None);
    EXPECT_EQ(back.failedTo, "pc7;pc9;");
    EXPECT_EQ(back.failedCc, full ? "pc4;" : "");
  }
  DeliveryReport back;
  EXPECT_EQ(decodeDeliveryReport(Bytes{1, 0, 0, 0, 5, 0, 'a'}, back), DecodeError::ShortInput);
  // A report that ends after its Cc list has an empty third list.
  ASSERT_EQ(decodeDeliveryReport(Bytes{2, 0, 0, 0, 0, 0, 2, 0, 'p', '7'}, back), DecodeError::None);
  EXPECT_EQ(back.noteId, 2u);
  EXPECT_EQ(back.failedCc, "p7");
  EXPECT_EQ(back.failedThird, "");
  EXPECT_EQ(decodeDeliveryReport(Bytes{2, 0, 0, 0, 0, 0, 2, 0, 'p'}, back), DecodeError::ShortInput);
}

}  // namespace
}  // namespace quorix
