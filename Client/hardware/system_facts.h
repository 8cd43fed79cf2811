// The facts the collectors read from a SystemRoot, as plain values, before
// anything is allocated on the library's heap. Tests check these directly as
// well as the records built from them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system_root.h"

namespace quorix::hardware {

struct ProcessorFacts {
  std::optional<std::string> identifier;  // nullopt: no processor description
  std::optional<std::string> vendor;
  std::uint32_t processorCount = 0;
  std::uint32_t clockMHz = 0;
};
ProcessorFacts readProcessorFacts(const SystemRoot& root);

// MemTotal of /proc/meminfo in MB, before rounding; 0 when it is missing or
// unreadable.
float readMemoryMB(const SystemRoot& root);
// The first i with 2^i < mb < 2^(i+1) turns mb into 2^(i+1); exact powers of
// two and values not above 1 stay.
float roundMemoryMB(float mb);

struct OsFacts {
  std::string name;         // at most 24 characters
  std::uint32_t major = 0;  // kernel version numbers
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::string servicePack;  // the kernel release text, at most 127 characters
};
OsFacts readOsFacts(const SystemRoot& root);

// The address reported for the host name (see collectIpAddress): the first
// resolved address outside 127.0.0.0/8, else the first such address of the
// interfaces, else the first resolved one; nullopt when the name does not
// resolve.
std::optional<IPv4Address> chooseHostAddress(const std::vector<IPv4Address>& resolved,
                                             const std::vector<IPv4Address>& interfaces);

// The address reported for the host name, as collectIpAddress finds it:
// looked up again only when the host name, the network (an interface or an
// address) or the resolver's files changed since the last call (for a root
// whose services watch the network; every time for one whose services do
// not). nullopt when there is no host name or it does not resolve.
std::optional<IPv4Address> keptHostAddress(const SystemRoot& root);

// Seconds since boot from /proc/uptime; false when unreadable.
bool readUpTimeSeconds(const SystemRoot& root, std::uint64_t& seconds);
std::string formatUpTime(std::uint64_t seconds);

enum class DriveKind { Fixed, Removable, CdRom };
struct MountedDrive {
  char letter = 'C';
  std::string mountPoint;
  DriveKind kind = DriveKind::Fixed;
};
// The local filesystems of the mount table as drive letters: "/" is C:,
// further ones D: to Z: in mount order.
std::vector<MountedDrive> readMountedDrives(const SystemRoot& root);
// The same, read again only after a mount or a device event (for a root
// whose services watch both; read every time for one whose services do not).
std::shared_ptr<const std::vector<MountedDrive>> keptMountedDrives(const SystemRoot& root);

// The status text of a printer's status bits, by the first mask that meets.
const char* printerStatusText(std::uint32_t status);
// The location word of a printer's attribute bits.
const char* printerLocationText(std::uint32_t attributes);
// The spooler's printer state (3 idle, 4 processing, 5 stopped) and its
// blank-separated state reasons as status bits.
std::uint32_t printerStatusFromCups(int state, std::string_view reasons);
// The spooler's printer-type bits as attribute bits (network or local).
std::uint32_t printerAttributesFromCups(std::uint32_t printerType);
// The spooler's printers, asked again only after a change of the print
// service's files (for a root whose services watch them; asked every time
// for one whose services do not).
std::shared_ptr<const std::vector<PrinterFacts>> keptPrinters(const SystemRoot& root);

struct DeviceFacts {
  std::string className;
  std::string friendlyName;
  std::string deviceDesc;
  std::string manufacturer;
  std::uint32_t problem = 0;
  std::uint32_t status = 0;
};
// Every device with a description, in the order found (not yet sorted).
std::vector<DeviceFacts> readDeviceFacts(const SystemRoot& root);
// The same, read again only after a device event or a change of an id list
// (for any root whose services watch device events; read every time for
// one whose services do not).
std::shared_ptr<const std::vector<DeviceFacts>> keptDeviceFacts(const SystemRoot& root);

// Names of the installed packages in the order of the dpkg status file.
std::vector<std::string> readInstalledPackages(const SystemRoot& root);
// The same names in the order of the software list, read again only when
// the status file's stamp changed since the last call (for any root); a
// missing or unreadable file gives no names.
std::shared_ptr<const std::vector<std::string>> installedPackagesSorted(const SystemRoot& root);

}  // namespace quorix::hardware
