#include "Client/Quorix/reminders/list_columns.h"

#include <algorithm>
#include <cstddef>

namespace quorix::reminders {
namespace {

// Shares `amount` (at most `totalWeight`, the sum of the weights) out over
// `weights` in proportion, rounding down, then the rest one by one from the
// first column on. A column whose share was rounded down is below its
// weight, and there are at least as many of them as units left over, so one
// pass places the rest and no share exceeds its weight.
std::vector<int> shareOut(int amount, const std::vector<int>& weights, int totalWeight) {
  std::vector<int> shares(weights.size(), 0);
  int given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    shares[i] = static_cast<int>(static_cast<long long>(amount) * weights[i] / totalWeight);
    given += shares[i];
  }
  for (std::size_t i = 0; given < amount && i < weights.size(); ++i) {
    if (shares[i] < weights[i]) {
      ++shares[i];
      ++given;
    }
  }
  return shares;
}

}  // namespace

std::array<long, kReminderListColumns> ReminderColumnTwips(int clientPixels, double twipsPerPixel) {
  const double total = clientPixels * twipsPerPixel;
  const long u = static_cast<long>(total) / 40;
  return {8 * u, 13 * u, 6 * u, 5 * u, static_cast<long>(total - static_cast<double>(32 * u) + 2 * twipsPerPixel)};
}

std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& needed) {
  if (widths.size() != needed.size()) return widths;
  std::vector<int> shortfall(widths.size(), 0);
  std::vector<int> spare(widths.size(), 0);
  int totalShortfall = 0;
  int totalSpare = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    shortfall[i] = std::max(0, needed[i] - widths[i]);
    spare[i] = std::max(0, widths[i] - needed[i]);
    totalShortfall += shortfall[i];
    totalSpare += spare[i];
  }
  if (totalShortfall == 0 || totalSpare == 0) return widths;
  const int moved = std::min(totalShortfall, totalSpare);
  const std::vector<int> taken = shareOut(moved, spare, totalSpare);
  const std::vector<int> given = shareOut(moved, shortfall, totalShortfall);
  std::vector<int> fitted = widths;
  for (std::size_t i = 0; i < widths.size(); ++i) fitted[i] += given[i] - taken[i];
  return fitted;
}

}  // namespace quorix::reminders
