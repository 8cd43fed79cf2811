#include "sorted_order.h"

#include <algorithm>

#include "text_fields.h"

namespace quorix::hardware {

std::vector<std::size_t> insertionOrder(const std::vector<std::string_view>& keys) {
  std::vector<std::size_t> order;
  order.reserve(keys.size());
  for (std::size_t index = 0; index < keys.size(); ++index) {
    const std::string_view key = keys[index];
    if (order.empty() || compareNoCase(key, keys[order.front()]) < 0) {
      order.insert(order.begin(), index);
      continue;
    }
    // Every node after the first is in ascending order, so the first of them
    // that is not less than the key is a lower bound.
    const auto at = std::lower_bound(order.begin() + 1, order.end(), key,
                                     [&keys](std::size_t existing, std::string_view wanted) {
                                       return compareNoCase(keys[existing], wanted) < 0;
                                     });
    order.insert(at, index);
  }
  return order;
}

}  // namespace quorix::hardware
