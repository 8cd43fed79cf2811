// The texts of an item of history of the day as the history window shows
// them, and the cleaning of its link.
#pragma once

#include <string>
#include <string_view>

#include "Common/time_layouts.h"

namespace quorix::client {

// The four texts the history library returns for one item.
struct ChronivoItem {
  std::string text1;  // the story
  std::string text2;  // the line after the date
  std::string text3;  // the heading
  std::string text4;  // the link
  bool empty() const { return text1.empty() && text2.empty() && text3.empty() && text4.empty(); }
};

struct ChronivoDisplay {
  std::string heading;
  std::string body;
  std::string link;
};

inline constexpr const char* kDefaultChronivoHeading = "This day in history.";

// The story without line breaks, "News" and ":" (none left, also where
// removing one forms another), trimmed.
std::string CleanStoryText(std::string_view text1);
// The window's texts for an item shown on the local date today: the heading
// (text 3 trimmed, or kDefaultChronivoHeading), the body "DD Month, <text 2>"
// then a line break and the cleaned story, and the link as it came.
ChronivoDisplay ComposeChronivoItem(const ChronivoItem& item, const SystemTime& today);

// The link as the window shows it: trimmed, lower case, every "url" and
// every ":" removed (none left, also where removing one forms another),
// trimmed again.
std::string CleanLinkText(std::string_view link);
// What a double click on a shown link opens: the text in lower case, with
// "http://" in front unless it begins with a known scheme or two
// backslashes, or is shorter than 2 characters. A known scheme whose colon
// the cleaning removed ("http//...") gets it back instead.
std::string LinkToOpen(std::string_view shown);

}  // namespace quorix::client
