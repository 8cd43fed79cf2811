// Receipts: the text the server writes read back (dates, the PC named), and
// a receipt arriving at the post office as the server sends it, which marks
// the sender's copy of the kept note delivered to that PC.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/post_office_test_support.h"
#include "Client/Quorix/notes/receipt_text.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Platform/time/local_calendar.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::FakeNoteWindow;

// A date as the server's receipts write it, in local time.
std::string dateText(std::uint32_t seconds) {
  static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  std::tm local{};
  EXPECT_TRUE(platform::toLocalCalendar(static_cast<std::time_t>(seconds), local));
  const int hour = local.tm_hour == 0 ? 12 : (local.tm_hour > 12 ? local.tm_hour - 12 : local.tm_hour);
  char text[128];
  std::snprintf(text, sizeof text, "%s, %s %d, %d   %d:%d:%d %s", days[local.tm_wday], months[local.tm_mon],
                local.tm_mday, local.tm_year + 1900, hour, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
  return text;
}

// The body of a receipt, line for line as the server writes it.
std::string receiptBody(const std::string& sender, std::uint32_t noteTime, const std::string& recipient,
                        std::uint32_t deliveryTime) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fprq13\\fcharset0 Times New "
         "Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 "
         "Hello " +
         sender + ",\\par\n\\par\n          Your note dated \\b " + dateText(noteTime) +
         "\\b0\\  has been sent to \\b " + recipient + "\\b0  on  \\b " + dateText(deliveryTime) +
         "\\b0\\par\n\\par\nRegards,\\par\nQuorixServer\\par\n\\par\n\\cf0\\f1\\par\n}";
}

NoteRecord receiptHeader() {
  NoteRecord header;
  header.subject = kReceiptSubject;
  header.priority = 2;
  header.formatWord = kLibraryNoteFormatWord;
  return header;
}

std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return platform::fromLocalCalendar(fields).value_or(0);
}

struct DateCase {
  const char* name;
  const char* text;
  int hour;  // -1: refused
  int minute;
  int second;
};

class ReceiptDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReceiptDates, ReadInLocalTime) {
  const DateCase& c = GetParam();
  std::uint32_t seconds = 0;
  const bool read = parseReceiptDate(c.text, seconds);
  ASSERT_EQ(read, c.hour >= 0);
  if (read) {
    EXPECT_EQ(seconds, static_cast<std::uint32_t>(localTime(2026, 12, 7, c.hour, c.minute, c.second)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReceiptDates,
    ::testing::Values(DateCase{"Morning", "Monday, December 7, 2026   9:30:5 AM", 9, 30, 5},
                      DateCase{"MidnightHour", "Monday, December 7, 2026   12:5:0 AM", 0, 5, 0},
                      DateCase{"Noon", "Monday, December 7, 2026   12:0:0 PM", 12, 0, 0},
                      DateCase{"Afternoon", "Monday, December 7, 2026   1:0:0 PM", 13, 0, 0},
                      DateCase{"LeadingZeros", "Monday, December 07, 2026   09:05:09 PM", 21, 5, 9},
                      DateCase{"NoHalfOfTheDay", "Monday, December 7, 2026   9:30:5", -1, 0, 0},
                      DateCase{"HourPastTwelve", "Monday, December 7, 2026   13:0:0 PM", -1, 0, 0},
                      DateCase{"HourZero", "Monday, December 7, 2026   0:0:0 AM", -1, 0, 0},
                      DateCase{"MinutePastFiftyNine", "Monday, December 7, 2026   9:60:5 AM", -1, 0, 0},
                      DateCase{"UnknownDay", "Funday, December 7, 2026   9:30:5 AM", -1, 0, 0},
                      DateCase{"UnknownMonth", "Monday, Decembre 7, 2026   9:30:5 AM", -1, 0, 0},
                      DateCase{"DayZero", "Monday, December 0, 2026   9:30:5 AM", -1, 0, 0},
                      DateCase{"CutShort", "Monday, December 7, 2026   9:3", -1, 0, 0},
                      DateCase{"MoreAfter", "Monday, December 7, 2026   9:30:5 AMX", -1, 0, 0},
                      DateCase{"Empty", "", -1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReceiptCase {
  const char* name;
  std::string subject;
  std::string body;
  bool read;
};

const std::uint32_t kNoteTime = static_cast<std::uint32_t>(localTime(2026, 12, 7, 9, 30, 5));

class Receipts : public ::testing::TestWithParam<ReceiptCase> {};

TEST_P(Receipts, AreKnownByTheirSubjectAndSentence) {
  const ReceiptCase& c = GetParam();
  NoteRecord header = receiptHeader();
  header.subject = c.subject;
  ReceiptFacts facts;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.body.data());
  ASSERT_EQ(readReceipt(header, bytes, c.body.size(), facts), c.read);
  if (c.read) {
    EXPECT_EQ(facts.recipient, "Pc2");
    EXPECT_EQ(facts.noteTime, kNoteTime);
  }
}

const std::string kWhole = receiptBody("Desk1", kNoteTime, "Pc2", kNoteTime + 600);

INSTANTIATE_TEST_SUITE_P(
    Notes, Receipts,
    ::testing::Values(ReceiptCase{"AsTheServerWritesIt", kReceiptSubject, kWhole, true},
                      ReceiptCase{"AnotherSubject", "Lunch", kWhole, false},
                      ReceiptCase{"NoSentence", kReceiptSubject, "{\\rtf1 Hello}", false},
                      ReceiptCase{"CutInTheName", kReceiptSubject, kWhole.substr(0, kWhole.find("Pc2") + 2), false},
                      ReceiptCase{"CutInTheDate", kReceiptSubject, kWhole.substr(0, kWhole.find(" AM") - 2), false},
                      ReceiptCase{"NameWithAGroup", kReceiptSubject,
                                  receiptBody("Desk1", kNoteTime, "P{c}2", kNoteTime), false},
                      ReceiptCase{"EmptyName", kReceiptSubject, receiptBody("Desk1", kNoteTime, "", kNoteTime),
                                  false},
                      ReceiptCase{"NameTooLong", kReceiptSubject,
                                  receiptBody("Desk1", kNoteTime, std::string(256, 'p'), kNoteTime), false}),
    [](const auto& info) { return std::string(info.param.name); });

// How a note that reads as a receipt reaches the message socket: as the
// server relays its own (note id 0, the note-sending library's envelope
// version, MESSAGE), or otherwise.
struct Arrival {
  std::uint32_t noteId = 0;
  std::uint16_t version = kLibraryNoteVersion;
  bool libraryCode = false;  // API_MESSAGE, the note-sending library's frame sent straight to the PC
};

// The post office with the sender's copies of kept notes in its folders.
class ReceiptArrival : public testing::PostOfficeTest {
 protected:
  // Files a copy as the delivery report leaves it: sent, failed for some.
  std::uint32_t keptCopy(const std::string& folder, std::uint32_t created, const std::string& failedTo,
                         const std::string& failedCc = "") {
    NoteRecord record = testing::noteWith("Agenda", kNoteFlagsSentNote);
    record.created = created;
    record.sentTo = "pc2;pc3;";
    record.failedTo = failedTo;
    record.failedCc = failedCc;
    return testing::saveNote(store_, folder, record, testing::bodyBytes(40));
  }
  // A receipt reaches the message socket as the server relays it.
  void receiptArrives(const std::string& recipient, std::uint32_t noteTime, const Arrival& arrival = {}) {
    NoteFrame frame;
    frame.noteId = arrival.noteId;
    frame.envelope.version = arrival.version;
    frame.envelope.sender = "office";
    frame.envelope.to = "Desk1";
    std::vector<std::uint8_t> packed;
    ASSERT_EQ(PackNoteHeader(receiptHeader(), packed), 1);
    packed.resize(packed.size() - 4);  // the note-sending library writes no creation time
    frame.header = packed;
    const std::string body = receiptBody("Desk1", noteTime, recipient, noteTime + 3600);
    frame.body.assign(body.begin(), body.end());
    ByteWriter out;
    ASSERT_TRUE(encodeNoteFrame(frame, arrival.libraryCode ? EnvelopeByteOrder::SenderForm : EnvelopeByteOrder::ServerForm,
                                arrival.libraryCode, out));
    platform::Socket ours;
    platform::Socket theirs;
    ASSERT_TRUE(platform::openConnectedPair(ours, theirs).ok());
    ASSERT_TRUE(platform::sendAll(theirs, out.bytes().data(), out.size()).ok());
    theirs.close();
    ASSERT_TRUE(arrival.libraryCode ? manager_->ReceiveLibraryNote(ours, 2000ms) : manager_->ReceiveNote(ours, 2000ms));
  }
  NoteRecord stored(const std::string& folder, std::uint32_t id) {
    for (const NoteRecord& header : headersOf(folder)) {
      if (header.noteId == id) return header;
    }
    ADD_FAILURE() << "no note " << id << " in " << folder;
    return {};
  }
};

TEST_F(ReceiptArrival, OpenCopyShowsTheNoteDelivered) {
  const std::uint32_t id = keptCopy("Sent", kNoteTime - 2, "pc2;");
  ASSERT_EQ(manager_->ShowNote("Sent", id, 0), 1);
  FakeNoteWindow* window = factory_.last();
  window->sendState = kSendFailed;  // as the report left it
  receiptArrives("Pc2", kNoteTime);
  EXPECT_EQ(window->sendState, kDelivered);
  EXPECT_EQ(window->record.failedTo, "");
  EXPECT_EQ(stored("Sent", id).failedTo, "");
  EXPECT_EQ(stored("Sent", id).sentTo, "pc2;pc3;");
  EXPECT_EQ(headersOf("Inbox").size(), 1u);  // the receipt itself is filed
}

// Only a receipt the server wrote changes a copy: the server relays its own
// notes in the note-sending library's form and nobody else's, so a note
// that reads as a receipt in any other form (a stranger's, which the
// server relays as a client's note) is filed and shown, and changes
// nothing.
struct ArrivalCase {
  const char* name;
  std::uint32_t noteId;
  std::uint16_t version;
  bool libraryCode;
  bool applied;
};

class ReceiptSources : public ReceiptArrival, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ReceiptSources, OnlyTheServersOwnChangesTheCopy) {
  const ArrivalCase& c = GetParam();
  const std::uint32_t id = keptCopy("Sent", kNoteTime, "pc2;");
  receiptArrives("Pc2", kNoteTime, {c.noteId, c.version, c.libraryCode});
  EXPECT_EQ(stored("Sent", id).failedTo, c.applied ? "" : "pc2;");
  EXPECT_EQ(headersOf("Inbox").size(), 1u);
  EXPECT_EQ(shown_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ReceiptSources,
    ::testing::Values(ArrivalCase{"RelayedFromTheServer", 0, kLibraryNoteVersion, false, true},
                      ArrivalCase{"RelayedAsAClientsNote", 0, kClientNoteVersion, false, false},
                      ArrivalCase{"WithANoteId", 7, kLibraryNoteVersion, false, false},
                      ArrivalCase{"LibraryFrameStraightToThePc", 0, kLibraryNoteVersion, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Which copy a receipt for pc2 at the note time changes, and how.
struct CopyCase {
  const char* name;
  std::vector<std::pair<std::int32_t, std::string>> copies;  // offset from the note time, failed To
  std::string recipient;
  std::vector<std::string> failedAfter;  // each copy's failed To afterwards
};

class ReceiptCopies : public ReceiptArrival, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(ReceiptCopies, TakeTheReceiptThatSpeaksOfThem) {
  const CopyCase& c = GetParam();
  std::vector<std::uint32_t> ids;
  for (const auto& [offset, failed] : c.copies) {
    ids.push_back(keptCopy("Sent", static_cast<std::uint32_t>(static_cast<std::int64_t>(kNoteTime) + offset), failed));
  }
  receiptArrives(c.recipient, kNoteTime);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(stored("Sent", ids[i]).failedTo, c.failedAfter[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, ReceiptCopies,
    ::testing::Values(CopyCase{"OtherFailedPcsStay", {{-1, "pc2;pc3;"}}, "Pc2", {"pc3;"}},
                      CopyCase{"TheNearestOfTwoCopies", {{-600, "pc2;"}, {-3, "pc2;"}}, "Pc2", {"pc2;", ""}},
                      CopyCase{"SentMinutesBeforeOverASlowLink", {{-180, "pc2;"}}, "Pc2", {""}},
                      CopyCase{"HoursAwayIsAnotherNote", {{-2 * 3600, "pc2;"}}, "Pc2", {"pc2;"}},
                      CopyCase{"AnotherPcNamed", {{0, "pc2;"}}, "Pc9", {"pc2;"}},
                      CopyCase{"FailedForEveryoneIsNoKeptNote", {{0, "All"}}, "Pc2", {"All"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptArrival, CopyStillInDraftFailedInCcIsChangedToo) {
  const std::uint32_t id = keptCopy("Draft", kNoteTime, "", "pc2;");
  receiptArrives("Pc2", kNoteTime);
  EXPECT_EQ(stored("Draft", id).failedCc, "");
}

}  // namespace
}  // namespace quorix::client
