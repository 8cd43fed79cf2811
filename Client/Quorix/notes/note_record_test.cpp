#include "Client/Quorix/notes/note_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Client/Quorix/settings/client_profile.h"
#include "Platform/time/clock.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kNow = 0x5F000000;

// Every stored field of two records in its stored form (low bytes, stay on
// top and show date as booleans), compared one by one so a failure names the
// field.
void expectSameStoredFields(const NoteRecord& a, const NoteRecord& b) {
  EXPECT_EQ(a.noteId, b.noteId);
  EXPECT_EQ(a.sender, b.sender);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.bottom, b.bottom);
  EXPECT_EQ(a.bodyColour, b.bodyColour);
  EXPECT_EQ(a.frameColour, b.frameColour);
  EXPECT_EQ(a.titleTextColour, b.titleTextColour);
  EXPECT_EQ(a.displayState, b.displayState);
  EXPECT_EQ(a.reserved & 0xFF, b.reserved & 0xFF);
  EXPECT_EQ(a.priority & 0xFF, b.priority & 0xFF);
  EXPECT_EQ(a.subject, b.subject);
  EXPECT_EQ(a.stayOnTop != 0, b.stayOnTop != 0);
  EXPECT_EQ(a.showDate != 0, b.showDate != 0);
  EXPECT_EQ(a.created, b.created);
  EXPECT_EQ(a.formatWord, b.formatWord);
  EXPECT_EQ(a.to, b.to);
  EXPECT_EQ(a.cc, b.cc);
  EXPECT_EQ(a.thirdList, b.thirdList);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.sentTo, b.sentTo);
  EXPECT_EQ(a.sentCc, b.sentCc);
  EXPECT_EQ(a.sentThirdList, b.sentThirdList);
  EXPECT_EQ(a.failedTo, b.failedTo);
  EXPECT_EQ(a.failedCc, b.failedCc);
  EXPECT_EQ(a.failedThirdList, b.failedThirdList);
}

// A small sent note whose packed form is written out byte by byte below.
NoteRecord smallNote() {
  NoteRecord r;
  r.noteId = 0x0102;
  r.sender = "ab";
  r.left = -1;
  r.top = 2;
  r.right = 0x100;
  r.bottom = 0;
  r.bodyColour = 0xD3EAED;
  r.frameColour = 0x63B3BE;
  r.titleTextColour = 0xFF0000;
  r.displayState = kNoteHidden;
  r.priority = kNotePriorityHigh;
  r.subject = "S";
  r.stayOnTop = 7;
  r.showDate = 0;
  r.to = "t";
  r.flags = kNoteFlagsSentNote;
  r.failedThirdList = "f";
  r.created = 0x01020304;
  return r;
}

const Bytes kSmallNoteBytes = {
    0x02, 0x01,                                      // note id
    0x02, 0x00, 'a', 'b',                            // sender
    0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00,  // left, top
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // right, bottom
    0xED, 0xEA, 0xD3, 0x00, 0xBE, 0xB3, 0x63, 0x00,  // body, frame colour
    0x00, 0x00, 0xFF, 0x00,                          // title text colour
    0x02, 0x00,                                      // display state
    0x00, 0x02,                                      // reserved, priority
    0x01, 0x00, 'S',                                 // subject
    0x01, 0x00,                                      // stay on top 7 as 1, show date
    0x50, 0x03,                                      // format word 848
    0x01, 0x00, 't', 0x00, 0x00, 0x00, 0x00,         // To, Cc, third list
    0x05, 0x00, 0x00, 0x00,                          // flags
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // sent lists
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'f',         // failed lists
    0x04, 0x03, 0x02, 0x01,                          // created
};
// Offsets in kSmallNoteBytes: just after show date, just after the failed
// third list.
constexpr std::size_t kSmallAfterShowDate = 43;
constexpr std::size_t kSmallAfterLists = 69;

Bytes pack(const NoteRecord& r) {
  Bytes out;
  EXPECT_EQ(PackNoteHeader(r, out), 1);
  return out;
}

TEST(NoteRecord, NewRecordHasTheDefaultsOfANewNote) {
  const auto before = static_cast<std::uint32_t>(platform::systemClock().now());
  const NoteRecord r;
  const auto after = static_cast<std::uint32_t>(platform::systemClock().now());
  EXPECT_EQ(r.noteId, 0);
  EXPECT_EQ(r.folder, "Draft");
  EXPECT_EQ(r.sender, "");
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.bottom, 200);
  EXPECT_EQ(r.bodyColour, 0xD3EAEDu);
  EXPECT_EQ(r.frameColour, 0x63B3BEu);
  EXPECT_EQ(r.titleTextColour, 0xFF0000u);
  EXPECT_EQ(r.captionFont, DefaultCaptionFont(96));
  EXPECT_EQ(r.displayState, 1);
  EXPECT_EQ(r.reserved, 0u);
  EXPECT_EQ(r.priority, 0u);
  EXPECT_EQ(r.subject, "QuorixNote");
  EXPECT_EQ(r.stayOnTop, 1u);
  EXPECT_EQ(r.showDate, 0u);
  EXPECT_GE(r.created, before);
  EXPECT_LE(r.created, after);
  EXPECT_EQ(r.formatWord, 848);
  EXPECT_EQ(r.flags, 0u);
  for (const std::string* list : {&r.to, &r.cc, &r.thirdList, &r.sentTo, &r.sentCc, &r.sentThirdList,
                                  &r.failedTo, &r.failedCc, &r.failedThirdList}) {
    EXPECT_EQ(*list, "");
  }
}

TEST(NoteRecord, NewRecordTakesItsColoursFromTheProfile) {
  quorix::testing::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  settings::SettingsStore store;
  ASSERT_EQ(store.open(temp.path() + "/Quorix.settings"), settings::SettingsResult::Ok);
  Profile profile(&store);
  setApplicationProfile(&profile);
  ASSERT_TRUE(profile.WriteProfileInt("Default", "ClientColor", 0x112233));
  ASSERT_TRUE(profile.WriteProfileInt("Default", "FrameColor", 0x445566));
  ASSERT_TRUE(profile.WriteProfileInt("Default", "TitleTextColor", 0x778899));
  const NoteRecord r;
  setApplicationProfile(nullptr);
  EXPECT_EQ(r.bodyColour, 0x112233u);
  EXPECT_EQ(r.frameColour, 0x445566u);
  EXPECT_EQ(r.titleTextColour, 0x778899u);
}

TEST(NoteRecord, CopiesOwnTheirStrings) {
  NoteRecord original = smallNote();
  original.folder = "Inbox";
  NoteRecord copy = original;
  copy.sender[0] = 'z';
  copy.folder += "x";
  copy.captionFont.faceName = "Arial";
  EXPECT_EQ(original.sender, "ab");
  EXPECT_EQ(original.folder, "Inbox");
  EXPECT_EQ(original.captionFont.faceName, "Times New Roman");
}

struct FontCase {
  const char* name;
  int logPixelsY;
  std::int32_t height;
};

class CaptionFontHeight : public ::testing::TestWithParam<FontCase> {};

TEST_P(CaptionFontHeight, IsTenPointsRoundedToTheNearestPixel) {
  const CaptionFont font = DefaultCaptionFont(GetParam().logPixelsY);
  EXPECT_EQ(font.height, GetParam().height);
  EXPECT_EQ(font.width, 6);
  EXPECT_EQ(font.weight, 700);
  EXPECT_EQ(font.italic, 0);
  EXPECT_EQ(font.pitchAndFamily, 0);
  EXPECT_EQ(font.faceName, "Times New Roman");
}

INSTANTIATE_TEST_SUITE_P(Screens, CaptionFontHeight,
                         ::testing::Values(FontCase{"dpi72", 72, -10}, FontCase{"dpi96", 96, -13},
                                           FontCase{"dpi120", 120, -17}, FontCase{"dpi144", 144, -20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteHeader, SmallHeaderHasTheExactLayout) {
  const NoteRecord r = smallNote();
  EXPECT_EQ(NoteHeaderSize(r), kSmallNoteBytes.size());
  EXPECT_EQ(pack(r), kSmallNoteBytes);
}

TEST(NoteHeader, StoredBytesKeepOnlyTheLowByteAndBooleans) {
  NoteRecord r = smallNote();
  r.reserved = 0x1FF;
  r.priority = 0x102;
  r.stayOnTop = 0x100;  // non-zero with a zero low byte: still stored as 1
  r.showDate = 7;
  const Bytes bytes = pack(r);
  EXPECT_EQ(bytes[36], 0xFF);
  EXPECT_EQ(bytes[37], 0x02);
  EXPECT_EQ(bytes[41], 1);
  EXPECT_EQ(bytes[42], 1);

  NoteRecord back;
  int at = 0;
  ASSERT_EQ(ReadNoteHeader(bytes.data(), &back, bytes.size(), &at, kNow), NoteHeaderResult::Ok);
  EXPECT_EQ(back.reserved, 0xFFu);
  EXPECT_EQ(back.priority, 2u);
  EXPECT_EQ(back.stayOnTop, 1u);
  EXPECT_EQ(back.showDate, 1u);
}

struct RoundTripCase {
  const char* name;
  NoteRecord (*make)();
};

NoteRecord draftNote() { return NoteRecord(); }
NoteRecord receivedNote() {
  NoteRecord r = smallNote();
  r.flags = kNoteFlagsReceivedNote;
  r.sender = "pc-one";
  r.to = "pc2;pc3";
  r.cc = "pc4";
  r.thirdList = "pc5";
  r.sentTo = "a";
  r.sentCc = "b";
  r.sentThirdList = "c";
  r.failedTo = "d";
  r.failedCc = "e";
  return r;
}
NoteRecord extremeNote() {
  NoteRecord r;
  r.noteId = 0xFFFF;
  r.left = INT32_MIN;
  r.top = INT32_MAX;
  r.right = -200;
  r.bottom = -1;
  r.bodyColour = 0xFFFFFFFF;
  r.displayState = 0xFFFF;
  r.reserved = 0xFF;
  r.priority = 0xFF;
  r.stayOnTop = 0;
  r.showDate = 1;
  r.formatWord = 0xFFFF;
  r.flags = 0xFFFFFFFF;
  r.created = 0xFFFFFFFF;
  r.subject = std::string(1000, 's');
  return r;
}
NoteRecord libraryFormNote() {
  NoteRecord r = smallNote();
  r.formatWord = kLibraryNoteFormatWord;
  return r;
}
NoteRecord largestNote() {
  // Exactly 65,535 bytes: the largest header there may be.
  NoteRecord r = smallNote();
  r.to = std::string(0xFFFF - NoteHeaderSize(r) + 1, 'x');
  return r;
}

class NoteHeaderRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(NoteHeaderRoundTrip, ReadsBackWhatWasPacked) {
  const NoteRecord r = GetParam().make();
  const Bytes bytes = pack(r);
  ASSERT_EQ(bytes.size(), NoteHeaderSize(r));
  NoteRecord back;
  back.folder = "Sent";
  back.captionFont.faceName = "Kept";
  int at = 0;
  ASSERT_EQ(ReadNoteHeader(bytes.data(), &back, bytes.size(), &at, kNow), NoteHeaderResult::Ok);
  EXPECT_EQ(static_cast<std::size_t>(at), bytes.size());
  expectSameStoredFields(back, r);
  // Neither is stored: the reader leaves both alone.
  EXPECT_EQ(back.folder, "Sent");
  EXPECT_EQ(back.captionFont.faceName, "Kept");
}

INSTANTIATE_TEST_SUITE_P(Notes, NoteHeaderRoundTrip,
                         ::testing::Values(RoundTripCase{"draft", draftNote}, RoundTripCase{"sent", smallNote},
                                           RoundTripCase{"received", receivedNote},
                                           RoundTripCase{"extremes", extremeNote},
                                           RoundTripCase{"library_format_word", libraryFormNote},
                                           RoundTripCase{"largest", largestNote}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteHeader, HeaderOf64KIsNotPacked) {
  NoteRecord r = largestNote();
  r.to += "x";
  Bytes out{1, 2, 3};
  EXPECT_EQ(PackNoteHeader(r, out), 0);
  EXPECT_TRUE(out.empty());
}

TEST(NoteHeader, FlagValues) {
  EXPECT_EQ(kNoteFlagReadOnly, 0x1u);
  EXPECT_EQ(kNoteFlagReceived, 0x2u);
  EXPECT_EQ(kNoteFlagSent, 0x4u);
  EXPECT_EQ(kNoteFlagsSentNote, 5u);
  EXPECT_EQ(kNoteFlagsReceivedNote, 3u);
  EXPECT_EQ(kNoteFormatWord, 0x0350);
  EXPECT_EQ(kLibraryNoteFormatWord, 0x0300);
}

// What reading the small header cut to each length gives.
enum class CutOutcome { Refused, OldestForm, NoTime, Whole };

CutOutcome expectedOutcome(std::size_t cut) {
  if (cut < kSmallAfterShowDate) return CutOutcome::Refused;
  if (cut < kSmallAfterShowDate + 2) return CutOutcome::OldestForm;
  if (cut < kSmallAfterLists) return CutOutcome::Refused;
  if (cut < kSmallNoteBytes.size()) return CutOutcome::NoTime;
  return CutOutcome::Whole;
}

TEST(NoteHeader, EveryCutIsRefusedOrReadInAShorterForm) {
  const NoteRecord original = smallNote();
  for (std::size_t cut = 0; cut <= kSmallNoteBytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    // The record read into holds lists, so the oldest form must clear them.
    NoteRecord back = receivedNote();
    const NoteRecord untouched = back;
    int at = 0;
    const NoteHeaderResult result = ReadNoteHeader(kSmallNoteBytes.data(), &back, cut, &at, kNow);
    switch (expectedOutcome(cut)) {
      case CutOutcome::Refused:
        EXPECT_EQ(result, NoteHeaderResult::Truncated);
        EXPECT_EQ(at, 0);
        expectSameStoredFields(back, untouched);
        break;
      case CutOutcome::OldestForm: {
        ASSERT_EQ(result, NoteHeaderResult::Ok);
        EXPECT_EQ(static_cast<std::size_t>(at), kSmallAfterShowDate);
        NoteRecord expected = original;
        expected.to.clear();
        expected.flags = 0;
        expected.failedThirdList.clear();
        expected.created = kNow;
        expectSameStoredFields(back, expected);
        break;
      }
      case CutOutcome::NoTime: {
        ASSERT_EQ(result, NoteHeaderResult::Ok);
        EXPECT_EQ(static_cast<std::size_t>(at), kSmallAfterLists);
        NoteRecord expected = original;
        expected.created = kNow;
        expectSameStoredFields(back, expected);
        break;
      }
      case CutOutcome::Whole:
        ASSERT_EQ(result, NoteHeaderResult::Ok);
        EXPECT_EQ(static_cast<std::size_t>(at), kSmallNoteBytes.size());
        expectSameStoredFields(back, original);
        break;
    }
  }
}

TEST(NoteHeader, LibraryFormReadsWithItsFormatWordAndTheCurrentTime) {
  NoteRecord sent = libraryFormNote();
  Bytes bytes = pack(sent);
  bytes.resize(bytes.size() - 4);
  NoteRecord back;
  int at = 0;
  const auto before = static_cast<std::uint32_t>(platform::systemClock().now());
  ASSERT_EQ(ReadNoteHeader(bytes.data(), &back, bytes.size(), &at), NoteHeaderResult::Ok);
  const auto after = static_cast<std::uint32_t>(platform::systemClock().now());
  EXPECT_EQ(back.formatWord, 768);
  EXPECT_GE(back.created, before);
  EXPECT_LE(back.created, after);
}

struct StringCase {
  const char* name;
  Bytes sender;  // the sender field as stored: count and bytes
  NoteHeaderResult result;
  const char* text;
};

class NoteHeaderSender : public ::testing::TestWithParam<StringCase> {};

// The sender stands for every string: the data ends right after it, so a
// count that reaches past the end runs past the data.
TEST_P(NoteHeaderSender, CountIsCheckedAgainstWhatRemains) {
  Bytes bytes = {0x01, 0x00};
  bytes.insert(bytes.end(), GetParam().sender.begin(), GetParam().sender.end());
  const Bytes tail(kSmallNoteBytes.begin() + 6, kSmallNoteBytes.end());
  const bool whole = GetParam().result == NoteHeaderResult::Ok;
  if (whole) bytes.insert(bytes.end(), tail.begin(), tail.end());
  NoteRecord back;
  int at = 0;
  EXPECT_EQ(ReadNoteHeader(bytes.data(), &back, bytes.size(), &at, kNow), GetParam().result);
  if (whole) {
    EXPECT_EQ(back.sender, GetParam().text);
    EXPECT_EQ(back.created, 0x01020304u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strings, NoteHeaderSender,
    ::testing::Values(StringCase{"empty", {0x00, 0x00}, NoteHeaderResult::Ok, ""},
                      StringCase{"two_bytes", {0x02, 0x00, 'p', 'c'}, NoteHeaderResult::Ok, "pc"},
                      StringCase{"nul_ends_text", {0x03, 0x00, 'p', 0x00, 'c'}, NoteHeaderResult::Ok, "p"},
                      StringCase{"count_one_past_end", {0x03, 0x00, 'p', 'c'}, NoteHeaderResult::Truncated, ""},
                      StringCase{"count_far_past_end", {0xFF, 0xFF, 'p'}, NoteHeaderResult::Truncated, ""},
                      StringCase{"half_a_count", {0x02}, NoteHeaderResult::Truncated, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteHeader, NullArgumentsAndPositionsOutsideTheDataAreRefused) {
  NoteRecord r;
  int at = 0;
  const std::uint8_t* data = kSmallNoteBytes.data();
  const std::size_t size = kSmallNoteBytes.size();
  EXPECT_EQ(ReadNoteHeader(nullptr, &r, size, &at, kNow), NoteHeaderResult::NullArgument);
  EXPECT_EQ(ReadNoteHeader(data, nullptr, size, &at, kNow), NoteHeaderResult::NullArgument);
  EXPECT_EQ(ReadNoteHeader(data, &r, size, nullptr, kNow), NoteHeaderResult::NullArgument);
  at = -1;
  EXPECT_EQ(ReadNoteHeader(data, &r, size, &at, kNow), NoteHeaderResult::BadPosition);
  at = static_cast<int>(size) + 1;
  EXPECT_EQ(ReadNoteHeader(data, &r, size, &at, kNow), NoteHeaderResult::BadPosition);
  EXPECT_EQ(at, static_cast<int>(size) + 1);
  at = static_cast<int>(size);
  EXPECT_EQ(ReadNoteHeader(data, &r, size, &at, kNow), NoteHeaderResult::Truncated);
  EXPECT_STREQ(describe(NoteHeaderResult::Truncated), "header cut short");
}

TEST(NoteHeader, ReadsFromTheCallersPositionAndMovesIt) {
  NoteRecord second = receivedNote();
  second.noteId = 9;
  Bytes bytes = {0xAA};
  bytes.insert(bytes.end(), kSmallNoteBytes.begin(), kSmallNoteBytes.end());
  const Bytes more = pack(second);
  bytes.insert(bytes.end(), more.begin(), more.end());

  NoteRecord back;
  int at = 1;
  ASSERT_EQ(ReadNoteHeader(bytes.data(), &back, bytes.size(), &at, kNow), NoteHeaderResult::Ok);
  EXPECT_EQ(static_cast<std::size_t>(at), 1 + kSmallNoteBytes.size());
  expectSameStoredFields(back, smallNote());
  ASSERT_EQ(ReadNoteHeader(bytes.data(), &back, bytes.size(), &at, kNow), NoteHeaderResult::Ok);
  EXPECT_EQ(static_cast<std::size_t>(at), bytes.size());
  expectSameStoredFields(back, second);
}

TEST(NoteHeader, CopyIntoAnotherFolderKeepsTheCreationTime) {
  NoteRecord read;
  int at = 0;
  ASSERT_EQ(ReadNoteHeader(kSmallNoteBytes.data(), &read, kSmallNoteBytes.size(), &at, kNow),
            NoteHeaderResult::Ok);
  read.noteId = 77;
  read.folder = "Saved";
  const Bytes copy = pack(read);
  NoteRecord back;
  at = 0;
  ASSERT_EQ(ReadNoteHeader(copy.data(), &back, copy.size(), &at, kNow), NoteHeaderResult::Ok);
  EXPECT_EQ(back.created, 0x01020304u);
  EXPECT_EQ(back.noteId, 77);
  EXPECT_EQ(Bytes(copy.begin() + 2, copy.end()), Bytes(kSmallNoteBytes.begin() + 2, kSmallNoteBytes.end()));
}

}  // namespace
}  // namespace quorix::client
