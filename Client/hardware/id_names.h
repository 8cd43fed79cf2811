// Vendor and model names from the hardware id lists that distributions
// install (pci.ids, usb.ids): one pass over the file picks out the names of
// the ids asked for. A list that is not installed names nothing.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system_root.h"

namespace quorix::hardware {

using VendorModel = std::pair<std::uint16_t, std::uint16_t>;

struct IdNames {
  std::map<std::uint16_t, std::string> vendors;
  std::map<VendorModel, std::string> models;

  std::string vendor(std::uint16_t id) const;
  std::string model(VendorModel id) const;
};

// Names of the wanted ids from the first of the candidate files that can be
// read. What a list gave is kept until the list changes (kept_readings.h).
IdNames readIdNames(const SystemRoot& root, const std::vector<std::string_view>& candidates,
                    const std::set<VendorModel>& wanted);

// The same, from the text of such a list.
IdNames parseIdNames(std::string_view text, const std::set<VendorModel>& wanted);

}  // namespace quorix::hardware
