// The device classes a PC's system information leaves out, and the title a
// class is shown under: the tabs and the workbook export show the same.
#pragma once

#include <string>
#include <string_view>

namespace quorix::client {

// True for the classes that are not shown (System, USB, disk and network
// plumbing), ASCII case ignored.
bool isHiddenDeviceClass(std::string_view name);

// The title a class is shown under: "Others" for the devices without a
// driver ("nodriver", ASCII case ignored), else the class's own name.
std::string deviceClassTitle(const std::string& name);

}  // namespace quorix::client
