#include "Client/Quorix/inventory/device_classes.h"

#include <algorithm>
#include <iterator>

#include "Common/name_lists.h"

namespace quorix::client {

namespace {

constexpr const char* kHiddenDeviceClasses[] = {"System", "USB",       "TapeDetection", "NetTrans", "hdc",
                                                "fdc",    "DiskDrive", "NetService",    "NetClient"};

}  // namespace

bool isHiddenDeviceClass(std::string_view name) {
  return std::any_of(std::begin(kHiddenDeviceClasses), std::end(kHiddenDeviceClasses),
                     [&](const char* hidden) { return sameNameIgnoringCase(name, hidden); });
}

std::string deviceClassTitle(const std::string& name) {
  return sameNameIgnoringCase(name, "nodriver") ? "Others" : name;
}

}  // namespace quorix::client
