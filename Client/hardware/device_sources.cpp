// The Plug and Play devices of a Linux PC, read from sysfs: PCI devices,
// USB devices (not their interfaces), legacy Plug and Play devices and the
// disks and optical drives of the block layer.
//
// A device's description is the model name that udev's database records for
// it, else the name from the installed id list (pci.ids, usb.ids), else the
// generic description of its class; a device that none of them describes is
// not listed. The manufacturer comes from the same sources. A device with a
// bound driver works (problem 0, state "driver loaded, started"); one
// without reports the problem "no driver installed".
//
// The devices change only with a device event (a device added or removed,
// a driver bound or unbound, udev's record written again), and their names
// also with the id lists: what was read is kept until the services report
// an event or a list's stamp changes (kept_readings.h).
#include <array>
#include <string>

#include "device_classes.h"
#include "id_names.h"
#include "kept_readings.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

// Where distributions install the id lists: the PCI lists, then the USB ones.
constexpr std::array<std::string_view, 4> kIdLists = {
    "/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids",
    "/usr/share/misc/usb.ids", "/usr/share/hwdata/usb.ids"};

// What the kept devices were read under: the device events so far and the
// stamps of the id lists (none for a list that is not there).
struct DeviceMarks {
  std::uint64_t events = 0;
  std::array<std::optional<FileStamp>, kIdLists.size()> idLists;
  bool operator==(const DeviceMarks&) const = default;
};

constexpr std::uint32_t kProblemNoDriver = 28;
constexpr std::uint32_t kStatusDriverLoaded = 0x02;
constexpr std::uint32_t kStatusStarted = 0x08;

struct UdevProperties {
  std::string model;
  std::string vendor;
};

// "E:ID_MODEL_FROM_DATABASE=..." lines of udev's record of one device.
UdevProperties readUdevProperties(const SystemRoot& root, const std::string& deviceId) {
  UdevProperties properties;
  std::string text;
  if (deviceId.empty() || !root.readFile("/run/udev/data/" + deviceId, text)) return properties;
  forEachLine(text, [&](std::string_view line) {
    if (!line.starts_with("E:")) return;
    std::string_view key;
    std::string_view value;
    if (!splitField(line.substr(2), '=', key, value)) return;
    if (key == "ID_MODEL_FROM_DATABASE") properties.model.assign(value);
    if (key == "ID_VENDOR_FROM_DATABASE") properties.vendor.assign(value);
  });
  return properties;
}

std::string readText(const SystemRoot& root, const std::string& path) {
  std::string text;
  if (!root.readLine(path, text)) return {};
  return std::string(trimSpace(text));
}

std::uint64_t readHex(const SystemRoot& root, const std::string& path) {
  std::uint64_t value = 0;
  if (!parseUnsigned(readText(root, path), value, 16)) return 0;
  return value;
}

void setDriverState(const SystemRoot& root, const std::string& devicePath, DeviceFacts& facts) {
  if (root.exists(devicePath + "/driver")) {
    facts.problem = 0;
    facts.status = kStatusDriverLoaded | kStatusStarted;
  } else {
    facts.problem = kProblemNoDriver;
    facts.status = 0;
  }
}

template <typename... Texts>
std::string firstNonEmpty(const Texts&... texts) {
  std::string result;
  ((result.empty() ? (void)(result = std::string(texts)) : (void)0), ...);
  return result;
}

// A bus device whose name may have to come from an id list.
struct PendingDevice {
  DeviceFacts facts;
  VendorModel ids{};
  UdevProperties udev;
  std::string deviceName;  // from the device itself (USB product)
  std::string deviceMaker;
  std::string_view genericDescription;
};

void finishDevices(const SystemRoot& root, std::vector<PendingDevice>& pending,
                   const std::vector<std::string_view>& idLists, std::vector<DeviceFacts>& out) {
  std::set<VendorModel> unnamed;
  for (const PendingDevice& device : pending) {
    if (device.deviceName.empty() && device.udev.model.empty()) unnamed.insert(device.ids);
  }
  const IdNames names = readIdNames(root, idLists, unnamed);
  for (PendingDevice& device : pending) {
    device.facts.deviceDesc = firstNonEmpty(device.deviceName, device.udev.model,
                                            names.model(device.ids), device.genericDescription);
    device.facts.manufacturer =
        firstNonEmpty(device.deviceMaker, device.udev.vendor, names.vendor(device.ids.first));
    if (!device.facts.deviceDesc.empty()) out.push_back(std::move(device.facts));
  }
}

void readPciDevices(const SystemRoot& root, std::vector<DeviceFacts>& out) {
  std::vector<PendingDevice> pending;
  for (const std::string& name : root.listDirectory("/sys/bus/pci/devices")) {
    const std::string path = "/sys/bus/pci/devices/" + name;
    PendingDevice device;
    const auto classCode = static_cast<std::uint32_t>(readHex(root, path + "/class"));
    const auto description = describePciClass(classCode);
    if (description) {
      device.facts.className.assign(description->className);
      device.genericDescription = description->description;
    }
    device.ids = {static_cast<std::uint16_t>(readHex(root, path + "/vendor")),
                  static_cast<std::uint16_t>(readHex(root, path + "/device"))};
    device.udev = readUdevProperties(root, "+pci:" + name);
    // A label the firmware gives the slot, such as "Onboard LAN".
    device.facts.friendlyName = readText(root, path + "/label");
    setDriverState(root, path, device.facts);
    pending.push_back(std::move(device));
  }
  finishDevices(root, pending, {kIdLists[0], kIdLists[1]}, out);
}

// The class of a USB device, or of its first interface when the device
// leaves the class to its interfaces.
std::uint8_t usbDeviceClass(const SystemRoot& root, const std::string& path,
                            const std::string& name) {
  const auto deviceClass = static_cast<std::uint8_t>(readHex(root, path + "/bDeviceClass"));
  if (deviceClass != 0) return deviceClass;
  for (const std::string& entry : root.listDirectory(path)) {
    if (entry.starts_with(name + ":")) {
      return static_cast<std::uint8_t>(readHex(root, path + "/" + entry + "/bInterfaceClass"));
    }
  }
  return 0;
}

void readUsbDevices(const SystemRoot& root, std::vector<DeviceFacts>& out) {
  std::vector<PendingDevice> pending;
  for (const std::string& name : root.listDirectory("/sys/bus/usb/devices")) {
    const std::string path = "/sys/bus/usb/devices/" + name;
    if (!root.exists(path + "/idVendor")) continue;  // an interface, not a device
    PendingDevice device;
    const auto description = describeUsbClass(usbDeviceClass(root, path, name));
    device.facts.className = description ? std::string(description->className) : "USB";
    if (description) device.genericDescription = description->description;
    device.ids = {static_cast<std::uint16_t>(readHex(root, path + "/idVendor")),
                  static_cast<std::uint16_t>(readHex(root, path + "/idProduct"))};
    device.deviceName = readText(root, path + "/product");
    device.deviceMaker = readText(root, path + "/manufacturer");
    // udev keeps a device with a device node under "c<major>:<minor>".
    const std::string node = readText(root, path + "/dev");
    if (!node.empty()) device.udev = readUdevProperties(root, "c" + node);
    setDriverState(root, path, device.facts);
    pending.push_back(std::move(device));
  }
  finishDevices(root, pending, {kIdLists[2], kIdLists[3]}, out);
}

void readPnpDevices(const SystemRoot& root, std::vector<DeviceFacts>& out) {
  for (const std::string& name : root.listDirectory("/sys/bus/pnp/devices")) {
    const std::string path = "/sys/bus/pnp/devices/" + name;
    std::string ids;
    if (!root.readFile(path + "/id", ids)) continue;
    std::optional<ClassDescription> description;
    forEachLine(ids, [&](std::string_view id) {
      if (!description) description = describePnpId(trimSpace(id));
    });
    if (!description) continue;
    DeviceFacts facts;
    facts.className.assign(description->className);
    facts.deviceDesc.assign(description->description);
    setDriverState(root, path, facts);
    out.push_back(std::move(facts));
  }
}

void readBlockDevices(const SystemRoot& root, std::vector<DeviceFacts>& out) {
  for (const std::string& name : root.listDirectory("/sys/block")) {
    const std::string device = "/sys/block/" + name + "/device";
    if (!root.exists(device)) continue;  // loop, RAM and mapped devices have no hardware
    DeviceFacts facts;
    facts.deviceDesc = readText(root, device + "/model");
    if (facts.deviceDesc.empty()) continue;
    facts.manufacturer = readText(root, device + "/vendor");
    facts.className = name.starts_with("sr") ? "CDROM" : "DiskDrive";
    setDriverState(root, device, facts);
    out.push_back(std::move(facts));
  }
}

}  // namespace

std::vector<DeviceFacts> readDeviceFacts(const SystemRoot& root) {
  std::vector<DeviceFacts> devices;
  readPciDevices(root, devices);
  readUsbDevices(root, devices);
  readPnpDevices(root, devices);
  readBlockDevices(root, devices);
  return devices;
}

std::shared_ptr<const std::vector<DeviceFacts>> keptDeviceFacts(const SystemRoot& root) {
  static KeptUntilChange<DeviceMarks, std::vector<DeviceFacts>> kept;
  std::optional<DeviceMarks> marks;
  if (const std::optional<std::uint64_t> events = root.services().deviceGeneration()) {
    marks.emplace();
    marks->events = *events;
    for (std::size_t i = 0; i < kIdLists.size(); ++i) {
      FileStamp stamp;
      if (root.fileStamp(kIdLists[i], stamp)) marks->idLists[i] = stamp;
    }
  }
  return kept.get(root, marks, [&] { return readDeviceFacts(root); });
}

}  // namespace quorix::hardware
