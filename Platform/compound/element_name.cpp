#include "Platform/compound/element_name.h"

#include "Platform/compound/format.h"

namespace quorix::compound {

bool isValidElementName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (const char16_t unit : name) {
    if (unit == u'/' || unit == u'\\' || unit == u':' || unit == u'!' || unit == 0) return false;
  }
  return true;
}

char16_t upperCaseUnit(char16_t unit) {
  const auto shifted = [unit](int delta) { return static_cast<char16_t>(unit + delta); };
  if (unit >= u'a' && unit <= u'z') return shifted(-0x20);
  if (unit < 0x80) return unit;
  if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) return shifted(-0x20);
  if (unit == 0xFF) return 0x178;
  if (unit == 0xB5) return 0x39C;
  if ((unit >= 0x100 && unit <= 0x137) || (unit >= 0x14A && unit <= 0x177)) {
    return static_cast<char16_t>(unit & ~1u);  // pairs: upper even, lower odd
  }
  if ((unit >= 0x139 && unit <= 0x148) || (unit >= 0x179 && unit <= 0x17E)) {
    return (unit & 1u) == 0 ? shifted(-1) : unit;  // pairs: upper odd, lower even
  }
  if (unit == 0x17F) return u'S';
  if (unit == 0x3C2) return 0x3A3;
  if ((unit >= 0x3B1 && unit <= 0x3C1) || (unit >= 0x3C3 && unit <= 0x3CB)) return shifted(-0x20);
  if (unit >= 0x430 && unit <= 0x44F) return shifted(-0x20);
  if (unit >= 0x450 && unit <= 0x45F) return shifted(-0x50);
  if (unit >= 0xFF41 && unit <= 0xFF5A) return shifted(-0x20);
  return unit;
}

int compareElementNames(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;  // the same unit has the same upper case
    const char16_t left = upperCaseUnit(a[i]);
    const char16_t right = upperCaseUnit(b[i]);
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

}  // namespace quorix::compound
