#include "Client/Quorix/notes/receipt_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

#include "Platform/time/local_calendar.h"

namespace quorix::client {

namespace {

constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};

constexpr std::string_view kDatedOpen = "Your note dated \\b ";
constexpr std::string_view kBoldClose = "\\b0";
constexpr std::string_view kSentTo = "has been sent to \\b ";
// The receipt is a short text: its sentence lies well within this many
// bytes of the body's start, and no more is searched.
constexpr std::size_t kReceiptReach = 4096;
constexpr std::size_t kLongestName = 255;

// Reads text from a cursor, never past its end.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool atEnd() const { return at_ == text_.size(); }
  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // One or more blanks.
  bool blanks() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    return at_ > from;
  }
  // A whole number of one to digits digits, at most limit.
  bool number(int digits, int limit, int& out) {
    int value = 0;
    int count = 0;
    while (at_ < text_.size() && count < digits && text_[at_] >= '0' && text_[at_] <= '9') {
      value = value * 10 + (text_[at_] - '0');
      ++at_;
      ++count;
    }
    if (count == 0 || value > limit) return false;
    out = value;
    return true;
  }
  // One of the names; its index in out.
  template <std::size_t N>
  bool oneOf(const std::array<std::string_view, N>& names, int& out) {
    for (std::size_t i = 0; i < N; ++i) {
      if (take(names[i])) {
        out = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The text between open and the next bold-off mark, starting the search at
// from; from then points past the mark. Empty when either is missing.
std::string_view boldAfter(std::string_view body, std::string_view open, std::size_t& from) {
  const std::size_t start = body.find(open, from);
  if (start == std::string_view::npos) return {};
  const std::size_t textStart = start + open.size();
  const std::size_t end = body.find(kBoldClose, textStart);
  if (end == std::string_view::npos) return {};
  from = end + kBoldClose.size();
  return body.substr(textStart, end - textStart);
}

bool plainName(std::string_view name) {
  if (name.empty() || name.size() > kLongestName) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x21 || u == 0x7F || c == '\\' || c == '{' || c == '}' || c == ';') return false;
  }
  return true;
}

}  // namespace

bool parseReceiptDate(std::string_view text, std::uint32_t& out) {
  Cursor at(text);
  int day = 0, month = 0, monthDay = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!at.oneOf(kDays, day) || !at.take(", ") || !at.oneOf(kMonths, month) || !at.blanks() ||
      !at.number(2, 31, monthDay) || monthDay == 0 || !at.take(", ") || !at.number(4, 9999, year) || year < 1970 ||
      !at.blanks() || !at.number(2, 12, hour) || hour == 0 || !at.take(":") || !at.number(2, 59, minute) ||
      !at.take(":") || !at.number(2, 60, second) || !at.blanks()) {
    return false;
  }
  // 12 AM is the hour after midnight's start, 12 PM noon.
  if (at.take("AM")) {
    hour = hour == 12 ? 0 : hour;
  } else if (at.take("PM")) {
    hour = hour == 12 ? 12 : hour + 12;
  } else {
    return false;
  }
  if (!at.atEnd()) return false;
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month;
  fields.tm_mday = monthDay;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  const std::optional<std::time_t> seconds = platform::fromLocalCalendar(fields);
  if (!seconds || *seconds < 0 || *seconds > static_cast<std::time_t>(UINT32_MAX)) return false;
  out = static_cast<std::uint32_t>(*seconds);
  return true;
}

bool readReceipt(const NoteRecord& header, const std::uint8_t* body, std::size_t length, ReceiptFacts& out) {
  if (header.subject != kReceiptSubject || body == nullptr) return false;
  const std::string_view text(reinterpret_cast<const char*>(body), std::min(length, kReceiptReach));
  std::size_t from = 0;
  const std::string_view date = boldAfter(text, kDatedOpen, from);
  const std::string_view name = boldAfter(text, kSentTo, from);
  std::uint32_t noteTime = 0;
  if (date.empty() || !plainName(name) || !parseReceiptDate(date, noteTime)) return false;
  out.recipient = std::string(name);
  out.noteTime = noteTime;
  return true;
}

}  // namespace quorix::client
