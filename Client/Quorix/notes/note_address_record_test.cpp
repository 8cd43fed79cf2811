#include "Client/Quorix/notes/note_address_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix::client {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(NoteAddressRecord, NewRecordIsEmpty) {
  const NoteAddressRecord r;
  EXPECT_EQ(r.to, "");
  EXPECT_EQ(r.cc, "");
  EXPECT_EQ(r.thirdList, "");
  EXPECT_EQ(r.firstWord, 0);
  EXPECT_EQ(r.secondWord, 0);
  EXPECT_EQ(NoteAddressSize(r), 14u);
}

TEST(NoteAddressRecord, PacksListsThenTwoWords) {
  NoteAddressRecord r;
  r.to = "pc2";
  r.cc = "a";
  r.secondWord = -2;
  ByteWriter w;
  ASSERT_TRUE(PackNoteAddress(r, w));
  const Bytes expected = {0x03, 0x00, 'p', 'c', '2', 0x01, 0x00, 'a', 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(w.bytes(), expected);
  EXPECT_EQ(NoteAddressSize(r), expected.size());
}

struct AddressCase {
  const char* name;
  NoteAddressRecord record;
};

class NoteAddressRoundTrip : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NoteAddressRoundTrip, ReadsBackWhatWasPackedAndRefusesEveryCut) {
  const NoteAddressRecord& r = GetParam().record;
  ByteWriter w;
  ASSERT_TRUE(PackNoteAddress(r, w));
  const Bytes& bytes = w.bytes();
  ASSERT_EQ(bytes.size(), NoteAddressSize(r));

  ByteReader whole(bytes);
  NoteAddressRecord back;
  ASSERT_EQ(ReadNoteAddress(whole, back), DecodeError::None);
  EXPECT_EQ(back, r);
  EXPECT_TRUE(whole.atEnd());

  const NoteAddressRecord marker{"keep", "", "", 1, 2};
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ByteReader reader(bytes.data(), cut);
    NoteAddressRecord out = marker;
    EXPECT_EQ(ReadNoteAddress(reader, out), DecodeError::ShortInput) << cut;
    EXPECT_EQ(out, marker) << cut;
    EXPECT_EQ(reader.position(), 0u) << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, NoteAddressRoundTrip,
    ::testing::Values(AddressCase{"empty", {}}, AddressCase{"lists", {"pc2;pc3", "pc4", "pc5", 0, 0}},
                      AddressCase{"words", {"", "", "x", INT32_MIN, INT32_MAX}},
                      AddressCase{"longest_list", {std::string(0xFFFF, 't'), "", "", 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteAddressRecord, ListTooLongForItsCountIsNotPacked) {
  NoteAddressRecord r;
  r.cc = std::string(0x10000, 'c');
  ByteWriter w;
  w.writeU8(9);
  EXPECT_FALSE(PackNoteAddress(r, w));
  EXPECT_EQ(w.size(), 1u);
}

}  // namespace
}  // namespace quorix::client
