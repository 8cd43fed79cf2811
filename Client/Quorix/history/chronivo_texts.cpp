#include "Client/Quorix/history/chronivo_texts.h"

#include "Client/Quorix/opener/desktop_opener.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace quorix::client {
namespace {

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

std::string trim(std::string_view text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Removes every occurrence of what, also those that a removal forms from
// the text around it ("NeNewsws" leaves nothing): after each removal the
// search goes back as far as a new occurrence could start. True when
// anything was removed.
bool removeAll(std::string& text, std::string_view what) {
  bool removed = false;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
    removed = true;
    at = at >= what.size() - 1 ? at - (what.size() - 1) : 0;
  }
  return removed;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string CleanStoryText(std::string_view text1) {
  std::string text(text1);
  // Removing one word can form another ("Ne:ws"): the removals go round
  // until none finds anything.
  for (bool removed = true; removed;) {
    removed = removeAll(text, "\n");
    removed = removeAll(text, "News") || removed;
    removed = removeAll(text, ":") || removed;
  }
  return trim(text);
}

ChronivoDisplay ComposeChronivoItem(const ChronivoItem& item, const SystemTime& today) {
  ChronivoDisplay display;
  display.heading = trim(item.text3);
  if (display.heading.empty()) display.heading = kDefaultChronivoHeading;
  char date[32];
  const int month = std::clamp<int>(today.month, 1, 12);
  std::snprintf(date, sizeof date, "%02d %s", today.day, kMonthNames[month - 1]);
  display.body = std::string(date) + ", " + item.text2 + "\n" + CleanStoryText(item.text1);
  display.link = item.text4;
  return display;
}

std::string CleanLinkText(std::string_view link) {
  std::string text = lower(trim(link));
  // As for the story: until neither word is left.
  for (bool removed = true; removed;) {
    removed = removeAll(text, "url");
    text = trim(text);
    removed = removeAll(text, ":") || removed;
    text = trim(text);
  }
  return text;
}

std::string LinkToOpen(std::string_view shown) {
  const std::string text = lower(shown);
  // A scheme whose colon the cleaning removed ("http//...") gets it back
  // when that makes a known scheme.
  const std::size_t letters = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz");
  if (letters != std::string::npos && letters > 0 && text.compare(letters, 2, "//") == 0) {
    const std::string restored = text.substr(0, letters) + ":" + text.substr(letters);
    if (linkWithScheme(restored) == restored) return restored;
  }
  return linkWithScheme(text);
}

}  // namespace quorix::client
