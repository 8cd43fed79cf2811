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

void removeAll(std::string& text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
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
  removeAll(text, "\n");
  removeAll(text, "News");
  removeAll(text, ":");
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
  removeAll(text, "url");
  text = trim(text);
  removeAll(text, ":");
  return trim(text);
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
