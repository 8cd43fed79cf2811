#include "Client/Quorix/notes/note_texts.h"

#include <gtest/gtest.h>

namespace quorix::client {
namespace {

struct CaptionCase {
  const char* name;
  const char* subject;
  const char* sender;
  bool showDate;
  const char* caption;
};

class Captions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Captions, ShowDateSubjectAndSender) {
  NoteRecord record;
  record.subject = GetParam().subject;
  record.sender = GetParam().sender;
  record.showDate = GetParam().showDate ? 1 : 0;
  record.created = 1'700'000'000;  // November 14, 2023 (UTC)
  EXPECT_EQ(noteCaptionText(record), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, Captions,
    ::testing::Values(CaptionCase{"DateAndEmptySubject", "", "", true, "November 14, 2023  "},
                      CaptionCase{"DateAndSubject", "Lunch", "", true, "November 14, 2023 - Lunch"},
                      CaptionCase{"Sender", "Lunch", "pc7", false, "Lunch From : Pc7"},
                      CaptionCase{"SubjectOnly", "Plan", "", false, "Plan"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderPopup, ReceivedAndSentNotesShowTheirLists) {
  NoteRecord received;
  received.folder = "Inbox";
  received.flags = kNoteFlagsReceivedNote;
  received.sender = "pc7";
  received.to = "me;pc9;";
  received.thirdList = "secret";
  const auto lines = headerPopupLines(received);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], (std::pair<std::string, std::string>{"    Folder : ", "Inbox"}));
  EXPECT_EQ(lines[3], (std::pair<std::string, std::string>{"      From : ", "Pc7"}));
  EXPECT_EQ(lines[4], (std::pair<std::string, std::string>{"        To : ", "me, pc9"}));
  NoteRecord sent;
  sent.flags = kNoteFlagsSentNote;
  sent.sentTo = "pc2;";
  sent.failedTo = "pc2;";
  const auto sentLines = headerPopupLines(sent);
  ASSERT_EQ(sentLines.size(), 5u);
  EXPECT_EQ(sentLines[3].first, "        To : ");
  EXPECT_EQ(sentLines[4], (std::pair<std::string, std::string>{" Failed To : ", "pc2"}));
}

}  // namespace
}  // namespace quorix::client
