#include "Client/Quorix/history/chronivo_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace quorix::client {
namespace {

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

constexpr const char* kSchemes[] = {"http://", "file://",   "mailto://", "ftp://",    "https://", "gopher://",
                                    "nntp://", "prospero://", "telnet://", "news://", "wais://"};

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

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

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
  std::string text = lower(shown);
  for (const char* scheme : kSchemes) {
    if (startsWith(text, scheme)) return text;
  }
  if (text.size() < 2 || startsWith(text, "\\\\")) return text;
  for (std::string_view scheme : kSchemes) {
    const std::size_t colon = scheme.find(':');
    const std::string withoutColon = std::string(scheme.substr(0, colon)) + std::string(scheme.substr(colon + 1));
    if (startsWith(text, withoutColon)) return text.insert(colon, ":");
  }
  return "http://" + text;
}

}  // namespace quorix::client
