// The widths of the reminder list's five columns (name, start time, in
// advance, duration, recurrence). The grid's width is shared 8, 13, 6 and 5
// fortieths to the first four columns and the rest, plus two pixels, to the
// recurrence; where a column would cut its text while another has room to
// spare, width moves from the one to the other.
#pragma once

#include <array>
#include <vector>

namespace quorix::reminders {

inline constexpr int kReminderListColumns = 5;

// The shared-out widths in twips of a grid `clientPixels` wide, at
// `twipsPerPixel`: with total = clientPixels × twipsPerPixel and
// u = trunc(total) / 40, the widths 8u, 13u, 6u, 5u and
// trunc(total − 32u + 2 × twipsPerPixel).
std::array<long, kReminderListColumns> ReminderColumnTwips(int clientPixels, double twipsPerPixel);

// Widths (any unit) that keep their sum and show each column's `needed`
// width where they can: when some columns are narrower than they need and
// others wider, the wider ones give up to their spare width, in proportion
// to it, and the narrower ones receive it, each its whole shortfall when
// the spare width covers every shortfall, else in proportion to it. With
// nothing cut, or no room anywhere, or lists of different lengths, the
// widths come back unchanged.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& needed);

}  // namespace quorix::reminders
