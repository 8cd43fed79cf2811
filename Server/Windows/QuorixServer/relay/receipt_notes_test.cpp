#include "Server/Windows/QuorixServer/relay/receipt_notes.h"

#include <gtest/gtest.h>

namespace quorix::server {
namespace {

std::tm fields(int year, int month, int day, int weekday, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_wday = weekday;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(ReceiptNotes, DateTextUsesTheTwelveHourClockWithoutLeadingZeros) {
  struct Case {
    const char* name;
    std::tm time;
    const char* text;
  } cases[] = {
      {"afternoon", fields(2026, 12, 8, 2, 15, 7, 9), "Tuesday, December 8, 2026   3:7:9 PM"},
      {"morning", fields(2026, 12, 7, 1, 9, 30, 5), "Monday, December 7, 2026   9:30:5 AM"},
      {"midnight", fields(2026, 12, 8, 2, 0, 5, 0), "Tuesday, December 8, 2026   12:5:0 AM"},
      {"noon", fields(2027, 1, 1, 5, 12, 0, 0), "Friday, January 1, 2027   12:0:0 PM"},
      {"one pm", fields(2027, 1, 3, 0, 13, 0, 0), "Sunday, January 3, 2027   1:0:0 PM"},
      {"last second", fields(2027, 7, 31, 6, 23, 59, 59), "Saturday, July 31, 2027   11:59:59 PM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(receiptDateText(c.time), c.text);
  }
}

TEST(ReceiptNotes, ReceiptTextAndNoteInfo) {
  UnsentAckRecord record;
  record.noteSender = "Pc1";
  record.recipient = "Pc2";
  record.noteTime = 0;
  record.deliveryTime = 0;
  const ReceiptNote note = buildReceiptNote(record);
  EXPECT_EQ(note.subject, "Acknowldgement for Note....");
  EXPECT_EQ(note.to, "Pc1");
  EXPECT_EQ(note.frameColour, 0x63B3BEu);
  EXPECT_EQ(note.bodyColour, 0xD3EAEDu);
  EXPECT_EQ(note.titleTextColour, 0xFF0000u);
  EXPECT_EQ(note.priority, 2u);
  EXPECT_EQ(note.stayOnTop, 1u);
  EXPECT_EQ(note.showDate, 0u);
  const std::string& text = note.text;
  EXPECT_EQ(text.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fprq13\\fcharset0 Times "
                       "New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4"
                       "\\uc1\\pard\\cf1\\f0\\fs20 Hello Pc1,\\par\n\\par\n          Your note dated \\b ",
                       0),
            0u);
  EXPECT_NE(text.find("\\b0\\  has been sent to \\b Pc2\\b0  on  \\b "), std::string::npos);
  const std::string tail = "\\b0\\par\n\\par\nRegards,\\par\nQuorixServer\\par\n\\par\n\\cf0\\f1\\par\n}";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(ReceiptNotes, LongAndHostileNamesStayInsideTheirGroup) {
  UnsentAckRecord record;
  record.noteSender.assign(5000, 'a').append("}{\\rtf1 evil");
  record.recipient = std::string(3000, 'b');
  const std::string text = receiptText(record);
  EXPECT_GT(text.size(), 8000u);
  // Braces balance: the name could not close the document's group.
  int depth = 0, lowest = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] == '{') ++depth;
    if (text[i] == '}') --depth;
    if (i + 1 < text.size()) lowest = std::min(lowest, depth);
  }
  EXPECT_EQ(depth, 0);
  EXPECT_GE(lowest, 1);
}

}  // namespace
}  // namespace quorix::server
