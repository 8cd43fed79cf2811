#include "Server/notesend/note_blocks.h"

#include <gtest/gtest.h>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"

namespace wisplet {
namespace {

NoteInfo emptyInfo() {
  NoteInfo info{};
  info.frameColour = 0x63B3BE;
  info.clientColour = 0xD3EAED;
  info.titleTextColour = 0xFF0000;
  return info;
}

TEST(PlainTextBody, EachLineFeedBecomesAParagraph) {
  const std::string body = BuildPlainTextBody("a\nb");
  EXPECT_NE(body.find("\n\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 a\\par\nb\\par\n}"), std::string::npos) << body;
  EXPECT_EQ(body.back(), '}');
}

TEST(PlainTextBody, TextNeverBecomesRichTextSyntax) {
  const std::string body = BuildPlainTextBody("C:\\dir {x}\ncaf\xe9");
  EXPECT_NE(body.find("\\fs20 C:\\\\dir \\{x\\}\\par\ncaf\\'e9\\par\n}"), std::string::npos) << body;
}

TEST(PlainTextBody, EmptyTextLeavesTheTemplateWithoutPlaceholder) {
  EXPECT_EQ(BuildPlainTextBody(""),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fprq12\\fcharset0 Times New "
            "Roman;}}\n{\\colortbl ;\\red0\\green0\\blue0;}\n\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 \\par\n}");
}

TEST(NoteBlocks, EmptyListsGiveTheSmallestBlocks) {
  NoteInfo info = emptyInfo();
  info.subject = "Licence";
  auto header = BuildNoteHeaderBlock(info);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->size(), 64u + 7u);
  auto envelope = BuildNoteEnvelope("srv1", info);
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->size(), 18u + 4u);
}

TEST(NoteBlocks, HeaderFieldsInOrder) {
  NoteInfo info = emptyInfo();
  info.subject = "S";
  info.to = "pc2;pc3";
  info.priority = 0x102;
  info.stayOnTop = 7;
  auto header = BuildNoteHeaderBlock(info);
  ASSERT_TRUE(header);
  quorix::ByteReader r(*header);
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint8_t u8 = 0;
  std::string s;
  ASSERT_EQ(r.readU16(u16), quorix::DecodeError::None);
  EXPECT_EQ(u16, 0);
  ASSERT_EQ(r.readString16(s), quorix::DecodeError::None);
  EXPECT_EQ(s, "");
  for (std::uint32_t expected : {0u, 0u, 200u, 200u, 0xD3EAEDu, 0x63B3BEu, 0xFF0000u}) {
    ASSERT_EQ(r.readU32(u32), quorix::DecodeError::None);
    EXPECT_EQ(u32, expected);
  }
  ASSERT_EQ(r.readU16(u16), quorix::DecodeError::None);
  EXPECT_EQ(u16, 1);
  ASSERT_EQ(r.readU8(u8), quorix::DecodeError::None);
  ASSERT_EQ(r.readU8(u8), quorix::DecodeError::None);
  EXPECT_EQ(u8, 2);  // low byte of the priority
  ASSERT_EQ(r.readString16(s), quorix::DecodeError::None);
  EXPECT_EQ(s, "S");
  ASSERT_EQ(r.readU8(u8), quorix::DecodeError::None);
  EXPECT_EQ(u8, 1);
  ASSERT_EQ(r.readU8(u8), quorix::DecodeError::None);
  EXPECT_EQ(u8, 0);
  ASSERT_EQ(r.readU16(u16), quorix::DecodeError::None);
  EXPECT_EQ(u16, 0x0300);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(r.readString16(s), quorix::DecodeError::None);
  ASSERT_EQ(r.readU32(u32), quorix::DecodeError::None);
  ASSERT_EQ(r.readString16(s), quorix::DecodeError::None);
  EXPECT_EQ(s, "pc2;pc3");
}

TEST(NoteBlocks, EnvelopeIsSenderFormVersion0300) {
  NoteInfo info = emptyInfo();
  info.to = "pc2";
  auto envelope = BuildNoteEnvelope("srv1", info);
  ASSERT_TRUE(envelope);
  quorix::NoteEnvelope decoded;
  ASSERT_EQ(quorix::decodeNoteEnvelope(*envelope, quorix::EnvelopeByteOrder::SenderForm, decoded),
            quorix::DecodeError::None);
  EXPECT_EQ((*envelope)[0], 0x03);
  EXPECT_EQ((*envelope)[1], 0x00);
  EXPECT_EQ(decoded.sender, "srv1");
  EXPECT_EQ(decoded.to, "pc2");
  EXPECT_EQ(envelope->size(), 25u);
}

TEST(NoteBlocks, ListTooLongForItsLengthFieldIsRefused) {
  NoteInfo info = emptyInfo();
  const std::string huge(0x10000, 'p');
  info.to = huge.c_str();
  EXPECT_FALSE(BuildNoteHeaderBlock(info));
  EXPECT_FALSE(BuildNoteEnvelope("srv1", info));
}

}  // namespace
}  // namespace wisplet
