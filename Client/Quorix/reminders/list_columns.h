// The widths of the reminder list's five columns (name, start time, in
// advance, duration, recurrence). The grid's width is shared 8, 13, 6 and 5
// fortieths to the first four columns and the rest, plus two pixels, to the
// recurrence.
#pragma once

#include <array>

namespace quorix::reminders {

inline constexpr int kReminderListColumns = 5;

// The shared-out widths in twips of a grid `clientPixels` wide, at
// `twipsPerPixel`: with total = clientPixels × twipsPerPixel and
// u = trunc(total) / 40, the widths 8u, 13u, 6u, 5u and
// trunc(total − 32u + 2 × twipsPerPixel).
std::array<long, kReminderListColumns> ReminderColumnTwips(int clientPixels, double twipsPerPixel);

}  // namespace quorix::reminders
