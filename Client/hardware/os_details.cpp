// Operating system details. A Linux PC reports its distribution's name from
// os-release, the kernel's version numbers (major.minor.patch of its release)
// and, in the service-pack text, the kernel's full release text. The
// registration is the machine id: ProductId holds it; a Linux system has no
// product key, organisation or owner, so those are empty texts.
//
// The name and the machine id are kept with the stamps of their files until
// a file changes (kept_readings.h); the kernel release is the services' own,
// which the running kernel keeps for the life of the process.
#include <cerrno>
#include <cstring>
#include <string>

#include "collectors.h"
#include "kept_readings.h"
#include "library_heap.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

constexpr std::size_t kNameCapacity = sizeof(WindowsDetails::name) - 1;
constexpr std::size_t kServicePackCapacity = 127;

std::string osReleaseValue(std::string_view osRelease, std::string_view wanted) {
  std::string value;
  forEachLine(osRelease, [&](std::string_view line) {
    std::string_view key;
    std::string_view text;
    if (!line.empty() && line.front() != '#' && splitField(line, '=', key, text) && key == wanted) {
      value = unquoteShellValue(text);
    }
  });
  return value;
}

// The fullest name that fits: the pretty name, else name and version, else
// the name cut to fit.
std::string systemName(std::string_view osRelease) {
  std::string name = osReleaseValue(osRelease, "NAME");
  if (name.empty()) name = "Linux";  // the default os-release gives
  const std::string pretty = osReleaseValue(osRelease, "PRETTY_NAME");
  if (!pretty.empty() && pretty.size() <= kNameCapacity) return pretty;
  const std::string version = osReleaseValue(osRelease, "VERSION_ID");
  if (!version.empty() && name.size() + 1 + version.size() <= kNameCapacity) {
    return name + " " + version;
  }
  if (name.size() > kNameCapacity) name.resize(kNameCapacity);
  return name;
}

// Leading "a.b.c" of a kernel release; missing numbers stay 0.
void parseKernelVersion(std::string_view release, OsFacts& facts) {
  std::uint32_t* targets[] = {&facts.major, &facts.minor, &facts.build};
  for (std::uint32_t* target : targets) {
    std::size_t digits = 0;
    while (digits < release.size() && release[digits] >= '0' && release[digits] <= '9') ++digits;
    std::uint64_t value = 0;
    if (digits == 0 || !parseUnsigned(release.substr(0, digits), value) || value > 0xFFFFFFFFu) return;
    *target = static_cast<std::uint32_t>(value);
    release.remove_prefix(digits);
    if (release.empty() || release.front() != '.') return;
    release.remove_prefix(1);
  }
}

// The system's name from os-release; the file kept in /etc, or the one the
// distribution ships when that cannot be read.
std::string readSystemName(const SystemRoot& root) {
  std::string osRelease;
  if (!root.readFile("/etc/os-release", osRelease)) root.readFile("/usr/lib/os-release", osRelease);
  return systemName(osRelease);
}

// The machine id as the registration reads it: its first line, or the
// reason (an error number) why neither file could be read.
struct MachineIdReading {
  std::string line;
  int error = 0;  // 0 when read
};

MachineIdReading readMachineId(const SystemRoot& root) {
  MachineIdReading reading;
  errno = 0;
  if (!root.readLine("/etc/machine-id", reading.line) &&
      !root.readLine("/var/lib/dbus/machine-id", reading.line)) {
    reading.error = errno != 0 ? errno : ENOENT;
  }
  return reading;
}

void copyInline(char* target, std::size_t capacity, std::string_view text) {
  const std::size_t length = text.size() < capacity ? text.size() : capacity;
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

}  // namespace

OsFacts readOsFacts(const SystemRoot& root) {
  OsFacts facts;
  static KeptReadings<bool, std::string> names;
  facts.name = names.get(root, "/etc/os-release", true, [&] { return readSystemName(root); });
  std::string release;
  if (root.services().kernelRelease(release)) {
    parseKernelVersion(release, facts);
    if (release.size() > kServicePackCapacity) release.resize(kServicePackCapacity);
    facts.servicePack = release;
  }
  return facts;
}

int collectWindowsDetails(const SystemRoot& root, WindowsDetails* details) {
  if (details == nullptr) return EINVAL;
  details->ProductId = nullptr;
  details->ProductKey = nullptr;
  details->RegisteredOrganization = nullptr;
  details->RegisteredOwner = nullptr;
  details->name[0] = '\0';
  details->servicePack[0] = '\0';

  const OsFacts facts = readOsFacts(root);
  copyInline(details->name, kNameCapacity, facts.name);
  details->majorVersion = facts.major;
  details->minorVersion = facts.minor;
  details->buildNumber = facts.build;
  copyInline(details->servicePack, kServicePackCapacity, facts.servicePack);

  static KeptReadings<bool, MachineIdReading> machineIds;
  const MachineIdReading machineId =
      machineIds.get(root, "/etc/machine-id", true, [&] { return readMachineId(root); });
  if (machineId.error != 0) return machineId.error;
  // An allocation failure is a failure, not success with missing texts.
  if ((details->ProductId = allocateText(trimSpace(machineId.line))) == nullptr) return ENOMEM;
  if ((details->ProductKey = allocateText({})) == nullptr) return ENOMEM;
  if ((details->RegisteredOrganization = allocateText({})) == nullptr) return ENOMEM;
  if ((details->RegisteredOwner = allocateText({})) == nullptr) return ENOMEM;
  return 0;
}

void releaseWindowsDetails(WindowsDetails* details) {
  if (details == nullptr) return;
  details->ProductId = released(details->ProductId);
  details->ProductKey = released(details->ProductKey);
  details->RegisteredOrganization = released(details->RegisteredOrganization);
  details->RegisteredOwner = released(details->RegisteredOwner);
}

}  // namespace quorix::hardware
