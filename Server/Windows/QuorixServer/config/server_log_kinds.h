// The kind of a log line: its text with the names, numbers and addresses
// left out, so that lines which differ only in those count as one kind
// (server_log_repeats.h counts the repeats of a kind).
//
// A line is built from pieces:
//   text   the writer's own words. Within them a name is a text that came
//          from the network, which escapeLogText encloses in kNameStart and
//          kNameEnd (never written: escaping leaves no raw control
//          character that could pass for them, and any other mark in the
//          text, inside a name or outside, is left out); a number is a run
//          of digits, an address four numbers joined by dots.
//   field  a piece left out as a whole (the extra text and the error number
//          of an error.log line).
// The parts left out keep their order, so a summary can show each part that
// was the same in every line it counts and "*" for one that differed. The
// first address in the line outside the names (a field included) is taken
// as the address the line came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::server {

inline constexpr char kNameStart = '\x02';
inline constexpr char kNameEnd = '\x03';
// Where a part was left out of a kind.
inline constexpr char kPartMark = '\x01';
// Shown in a summary for a part that differed between the lines it counts.
inline constexpr const char* kVariedPart = "*";

class LogLine {
 public:
  // Words of the writer, with names marked, numbers and addresses (above).
  void appendText(std::string_view text);
  // A piece left out of the kind whole; an address in it counts.
  void appendField(std::string_view text);
  // The count of a summary goes here.
  void markCount();

  // The line as written (without its time), marks left out.
  const std::string& text() const { return text_; }
  const std::string& kind() const { return kind_; }
  // Where in kind the count of a summary goes.
  std::size_t countAt() const { return countAt_; }
  const std::vector<std::string>& parts() const { return parts_; }
  // The first address (host order) outside the names; none when there is none.
  std::optional<std::uint32_t> address() const { return address_; }

 private:
  void appendPart(std::string_view part);
  void takeAddress(std::string_view text);

  std::string text_;
  std::string kind_;
  std::size_t countAt_ = 0;
  std::vector<std::string> parts_;
  std::optional<std::uint32_t> address_;
};

// The kind with its parts filled in (kVariedPart for each part that varied)
// and countText at its count's place. parts has one entry per part mark.
std::string fillKind(const std::string& kind, std::size_t countAt, const std::vector<std::string>& parts,
                     std::string_view countText);

}  // namespace quorix::server
