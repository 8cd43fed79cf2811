// The device class of a bus device and the generic description that stands
// for its name when no database names the model. Class names are those that
// the inventory views know ("Display", "Net", "MEDIA", "USB", "System", ...),
// so that their exclusions and images apply to Linux PCs alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorix::hardware {

struct ClassDescription {
  std::string_view className;
  std::string_view description;
};

// A PCI class code 0xBBSSPP (base class, subclass, programming interface).
// nullopt for unclassified and unassigned codes.
std::optional<ClassDescription> describePciClass(std::uint32_t classCode);

// A USB device or interface class. nullopt for classes without a generic
// description (vendor-specific, per-interface).
std::optional<ClassDescription> describeUsbClass(std::uint8_t usbClass);

// A legacy Plug and Play id such as "PNP0501". nullopt for ids the table
// does not know.
std::optional<ClassDescription> describePnpId(std::string_view id);

}  // namespace quorix::hardware
