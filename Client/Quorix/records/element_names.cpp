#include "Client/Quorix/records/element_names.h"

#include <cstdio>

#include "Common/byte_codec.h"
#include "Platform/compound/format.h"

namespace quorix::client {
namespace {

int makeName(char letter, std::int64_t n, std::u16string& out) {
  out.clear();
  if (n < 0 || n > kMaxElementNumber) return 0;
  char text[kElementNameLength + 1];
  std::snprintf(text, sizeof text, "%c%9d", letter, static_cast<int>(n));
  return AnsiToWide(text, out);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int isNameOf(char letter, std::string_view name) {
  if (name.empty() || name[0] != letter) return 0;
  std::string_view rest = name.substr(1, kElementNameLength - 1);
  std::size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  for (; i < rest.size(); ++i) {
    if (!isDigit(rest[i])) return 0;
  }
  return 1;
}

// The number of a name whose first letter is one of `letters`. The nine
// columns must hold digits only once trimmed: a sign or a letter there would
// otherwise turn into a wrong or wrapped number.
int parseNumber(std::string_view letters, std::string_view name, std::uint32_t* out) {
  if (out == nullptr) return 0;
  *out = 0;
  if (name.size() < kElementNameLength) return 0;
  if (letters.find(name[0]) == std::string_view::npos) return 0;
  std::string_view digits = name.substr(1, kElementNameLength - 1);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  std::uint32_t value = 0;
  for (char c : digits) {
    if (!isDigit(c)) return 0;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');  // at most nine digits: no overflow
  }
  *out = value;
  return 1;
}

// The next number after the highest `letter` item of the storage, found
// without listing the storage: names are fetched one at a time from the last
// in the storage's order (longer names first, then unit by unit upper-cased)
// backwards, and two facts keep the walk short.
//  - An item's name, narrowed, holds the letter and then blanks and digits in
//    its first ten characters. A unit beyond ASCII narrows to one of those
//    only when it is above 0xFF, and then it sorts after every ASCII unit; so
//    a name never sorts before its narrowed form. Among the narrowed forms
//    of numbers above h, the first in the order is the plain name of h + 1
//    (fewest digits, no leading zeros). Once the walk has passed below that
//    name, no item above h is left.
//  - Ten-unit names whose first unit sorts after the letter but below 0x100
//    (the 'D' bodies after the 'C' headers) hold no item; the walk jumps over
//    them at once.
int nextNumber(const compound::Storage* storage, std::uint32_t* out, char letter, int (*isName)(std::string_view),
               int (*parse)(std::string_view, std::uint32_t*)) {
  if (out == nullptr) return 0;
  *out = 1;
  if (storage == nullptr || !*storage) return 0;
  const auto unit = static_cast<char16_t>(static_cast<unsigned char>(letter));
  std::u16string afterGroup(1, unit);
  afterGroup.append(kElementNameLength - 1, char16_t{0xFFFF});  // the last name the letter's group can hold
  std::u16string bound(compound::kMaxNameLength + 1, char16_t{0xFFFF});  // after every name
  bool inclusive = true;
  // The first name in the order that could still be an item above the
  // highest found: the letter and nine blanks while none is found.
  std::u16string firstCandidate(1, unit);
  firstCandidate.append(kElementNameLength - 1, u' ');
  std::uint32_t highest = 1;
  bool found = false;
  for (;;) {
    std::u16string name;
    const compound::Result result = storage->findNameBefore(bound, inclusive, name);
    if (result == compound::Result::notFound) break;
    if (result != compound::Result::ok) return 0;
    if (compound::compareElementNames(name, firstCandidate) < 0) break;
    const char16_t first = compound::upperCaseUnit(name[0]);
    if (name.size() == kElementNameLength && first > unit && first < 0x100) {
      bound = afterGroup;
      inclusive = true;
      continue;
    }
    std::string narrow;
    WideToAnsi(name, narrow);
    std::uint32_t number = 0;
    if (isName(narrow) == 1 && parse(narrow, &number) == 1) {
      if (number > highest) highest = number;
      found = true;
      if (highest >= kMaxElementNumber) break;
      makeName(letter, std::int64_t{highest} + 1, firstCandidate);
    }
    bound = std::move(name);
    inclusive = false;
  }
  if (!found) return 1;
  if (highest >= kMaxElementNumber) {
    *out = highest;
    return 0;
  }
  *out = highest + 1;
  return 1;
}

}  // namespace

int AnsiToWide(std::string_view text, std::u16string& out) {
  out = NarrowToWide(text);
  return 1;
}

int WideToAnsi(std::u16string_view text, std::string& out) {
  out = WideToNarrow(text);
  return 1;
}

int MakeElementName(std::int64_t n, std::u16string& out) { return makeName('C', n, out); }
int MakeBodyElementName(std::int64_t n, std::u16string& out) { return makeName('D', n, out); }
int MakeReminderElementName(std::int64_t n, std::u16string& out) { return makeName('R', n, out); }
int MakeTypeStorageName(std::int64_t n, std::u16string& out) { return makeName('C', n, out); }

int IsItemElementName(std::string_view name) { return isNameOf('C', name); }
int IsReminderElementName(std::string_view name) { return isNameOf('R', name); }

int ParseElementId(std::string_view name, std::uint32_t* out) { return parseNumber("CD", name, out); }
int ParseReminderElementId(std::string_view name, std::uint32_t* out) { return parseNumber("R", name, out); }

int NextElementId(const compound::Storage* storage, std::uint32_t* out) {
  return nextNumber(storage, out, 'C', IsItemElementName, ParseElementId);
}

int NextReminderElementId(const compound::Storage* storage, std::uint32_t* out) {
  return nextNumber(storage, out, 'R', IsReminderElementName, ParseReminderElementId);
}

}  // namespace quorix::client
