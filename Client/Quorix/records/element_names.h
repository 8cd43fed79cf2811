// Names of the items inside the client's compound files (notes folders and
// the reminder store). An item's element is one letter and the item's number
// printed "%9d": 'C' a note's header stream (and a reminder type's storage),
// 'D' a note's body stream, 'R' a reminder's stream. New items take the
// highest 'C' (or 'R') number present plus one.
//
// The storage layer takes UTF-16 names; ours are 8-bit and widen byte by byte.
// Numbers run from 0 to 999,999,999, the most that nine columns hold; makers
// refuse any other number rather than produce a longer name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/compound/compound.h"

namespace quorix::client {

inline constexpr std::int64_t kMaxElementNumber = 999'999'999;
inline constexpr std::size_t kElementNameLength = 10;

// Each 8-bit character becomes the 16-bit unit of the same value, and back
// (the low byte of each unit). Both return 1.
int AnsiToWide(std::string_view text, std::u16string& out);
int WideToAnsi(std::u16string_view text, std::string& out);

// The letter and "%9d" of n, widened. 1, or 0 with out empty when n is
// negative or above 999,999,999.
int MakeElementName(std::int64_t n, std::u16string& out);
int MakeBodyElementName(std::int64_t n, std::u16string& out);
int MakeReminderElementName(std::int64_t n, std::u16string& out);
int MakeTypeStorageName(std::int64_t n, std::u16string& out);

// 1 when the name starts with 'C' (or 'R') and, of its first ten characters,
// the nine after the letter are blanks followed only by decimal digits (an
// all-blank or missing remainder passes); else 0.
int IsItemElementName(std::string_view name);
int IsReminderElementName(std::string_view name);

// 1 and the number for a name of at least ten characters whose first is 'C'
// or 'D' (ParseReminderElementId: 'R') and whose next nine, trimmed of blanks,
// are decimal digits or nothing (number 0). Else 0 with the number 0.
int ParseElementId(std::string_view name, std::uint32_t* out);
int ParseReminderElementId(std::string_view name, std::uint32_t* out);

// The next free 'C' (or 'R') number of the storage: the highest present plus
// one, 1 when there is none. Returns 1; 0 with the number 1 when the storage
// is not open or cannot be enumerated, and 0 with the highest number found
// when that is already 999,999,999 (no nameable number follows it).
int NextElementId(const compound::Storage* storage, std::uint32_t* out);
int NextReminderElementId(const compound::Storage* storage, std::uint32_t* out);

}  // namespace quorix::client
