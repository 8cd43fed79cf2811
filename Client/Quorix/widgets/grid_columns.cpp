#include "Client/Quorix/widgets/grid_columns.h"

#include <algorithm>

namespace quorix::widgets {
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

// Each column its whole weight from the first on while `amount` lasts.
std::vector<int> serveInOrder(int amount, const std::vector<int>& weights) {
  std::vector<int> shares(weights.size(), 0);
  for (std::size_t i = 0; i < weights.size() && amount > 0; ++i) {
    shares[i] = std::min(amount, weights[i]);
    amount -= shares[i];
  }
  return shares;
}

}  // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& needed,
                                 ColumnFitRule rule) {
  if (widths.size() != needed.size()) return widths;
  std::vector<int> shortfall(widths.size(), 0);
  std::vector<int> spare(widths.size(), 0);
  int totalShortfall = 0;
  int totalSpare = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    shortfall[i] = std::max(0, needed[i] - widths[i]);
    if (i >= rule.firstGiver) spare[i] = std::max(0, widths[i] - needed[i]);
    totalShortfall += shortfall[i];
    totalSpare += spare[i];
  }
  if (totalShortfall == 0 || totalSpare == 0) return widths;
  const int moved = std::min(totalShortfall, totalSpare);
  const std::vector<int> taken = shareOut(moved, spare, totalSpare);
  const std::vector<int> given =
      rule.servedInOrder ? serveInOrder(moved, shortfall) : shareOut(moved, shortfall, totalShortfall);
  std::vector<int> fitted = widths;
  for (std::size_t i = 0; i < widths.size(); ++i) fitted[i] += given[i] - taken[i];
  return fitted;
}

}  // namespace quorix::widgets
