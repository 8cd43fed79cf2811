#include "Client/Quorix/pickers/send_to_lists.h"

#include <cctype>

namespace quorix::client {

namespace {

std::string trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// ";" appended, "," and " " as separators, repeated separators merged,
// lower case.
std::string normalised(std::string text) {
  text = trimmed(text) + ";";
  for (char& c : text) {
    if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') c = ';';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  while (text.find(";;") != std::string::npos) replaceAll(text, ";;", ";");
  return text;
}

// The names from the start; the first empty name ends the list (only a
// text that begins with a separator yields one).
std::vector<std::string> uniqueNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(';', start);
    const std::string name = text.substr(start, (end == std::string::npos ? text.size() : end) - start);
    if (name.empty()) break;
    bool seen = false;
    for (const std::string& n : names) seen = seen || n == name;
    if (!seen) names.push_back(name);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + ";";
  return text;
}

}  // namespace

SendToLists prepareSendToLists(const std::string& typedTo, const std::string& typedCc) {
  SendToLists lists;
  std::string to = trimmed(typedTo);
  std::string withoutSeparators;
  for (const char c : to) {
    if (c != ';') withoutSeparators += c;
  }
  if (withoutSeparators.empty()) {
    lists.message = "Please specify a PC name.";
    return lists;
  }
  const std::vector<std::string> toNames = uniqueNames(normalised(to));
  std::vector<std::string> ccNames;
  for (const std::string& name : uniqueNames(normalised(typedCc))) {
    bool inTo = false;
    for (const std::string& t : toNames) inTo = inTo || t == name;
    if (!inTo) ccNames.push_back(name);
  }
  lists.to = joined(toNames);
  lists.cc = joined(ccNames);
  return lists;
}

std::vector<std::string> activePcLines(std::string list) {
  list = trimmed(list);
  // One pass: ";;" becomes ";".
  std::string once;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == ';' && i + 1 < list.size() && list[i + 1] == ';') {
      once += ';';
      ++i;
    } else {
      once += list[i];
    }
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = once.find(';'); end != std::string::npos; end = once.find(';', start)) {
    std::string line = once.substr(start, end - start);
    if (!line.empty()) line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string pickedList(const std::vector<std::string>& ticked) { return joined(ticked); }

}  // namespace quorix::client
