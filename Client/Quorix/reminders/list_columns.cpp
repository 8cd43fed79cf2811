#include "Client/Quorix/reminders/list_columns.h"

namespace quorix::reminders {

std::array<long, kReminderListColumns> ReminderColumnTwips(int clientPixels, double twipsPerPixel) {
  const double total = clientPixels * twipsPerPixel;
  const long u = static_cast<long>(total) / 40;
  return {8 * u, 13 * u, 6 * u, 5 * u, static_cast<long>(total - static_cast<double>(32 * u) + 2 * twipsPerPixel)};
}

}  // namespace quorix::reminders
