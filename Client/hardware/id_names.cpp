#include "id_names.h"

#include <optional>

#include "kept_readings.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

constexpr std::size_t kMaxIdListBytes = 32u << 20;

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// "8086  Intel Corporation": four hex digits, blanks, the name.
bool parseIdLine(std::string_view line, std::uint16_t& id, std::string_view& name) {
  if (line.size() < 6) return false;
  std::uint64_t value = 0;
  if (!parseUnsigned(line.substr(0, 4), value, 16) || (line[4] != ' ' && line[4] != '\t')) {
    return false;
  }
  id = static_cast<std::uint16_t>(value);
  name = trimSpace(line.substr(4));
  return !name.empty();
}

}  // namespace

std::string IdNames::vendor(std::uint16_t id) const {
  const auto it = vendors.find(id);
  return it == vendors.end() ? std::string() : it->second;
}

std::string IdNames::model(VendorModel id) const {
  const auto it = models.find(id);
  return it == models.end() ? std::string() : it->second;
}

IdNames parseIdNames(std::string_view text, const std::set<VendorModel>& wanted) {
  IdNames names;
  std::set<std::uint16_t> wantedVendors;
  for (const VendorModel& id : wanted) wantedVendors.insert(id.first);
  bool inWantedVendor = false;
  std::uint16_t vendor = 0;
  bool done = false;
  forEachLine(text, [&](std::string_view line) {
    if (done || line.empty() || line.front() == '#') return;
    if (line.front() == '\t') {
      // A model line of the current vendor; deeper lines are subsystems.
      if (!inWantedVendor || line.size() < 2 || line[1] == '\t') return;
      std::uint16_t model = 0;
      std::string_view name;
      if (parseIdLine(line.substr(1), model, name) && wanted.count({vendor, model}) > 0) {
        names.models.emplace(VendorModel{vendor, model}, std::string(name));
      }
      return;
    }
    // The vendor section ends where the class lists ("C 00 ...") begin.
    if (!isLowerHex(line.front())) {
      done = true;
      return;
    }
    std::string_view name;
    inWantedVendor = parseIdLine(line, vendor, name) && wantedVendors.count(vendor) > 0;
    if (inWantedVendor) names.vendors.emplace(vendor, std::string(name));
  });
  return names;
}

IdNames readIdNames(const SystemRoot& root, const std::vector<std::string_view>& candidates,
                    const std::set<VendorModel>& wanted) {
  if (wanted.empty()) return {};
  // The lists run to megabytes and change with a package update: the names
  // found are kept until the list changes or other ids are wanted.
  static KeptReadings<std::set<VendorModel>, std::optional<IdNames>> kept;
  for (std::string_view candidate : candidates) {
    const std::optional<IdNames> names = kept.get(root, candidate, wanted, [&]() -> std::optional<IdNames> {
      std::string text;
      if (!root.readFile(candidate, text, kMaxIdListBytes)) return std::nullopt;
      return parseIdNames(text, wanted);
    });
    if (names) return *names;
  }
  return {};
}

}  // namespace quorix::hardware
