// Computer and user name, the IP address of the host name, and the up time.
//
// The IP address is the first address the host name resolves to. Debian
// names the host on a loopback address (127.0.1.1) in its hosts file, which
// would tell the server nothing it can reach, so loopback addresses are
// passed over: the first other address of the name, else the first other
// address of an interface that is up, else the loopback address after all.
// The address is looked up again only when the host name, the network or
// the resolver's files changed.
//
// Linux host names reach 64 characters and user names 32 or more, longer
// than the 15- and 256-character names the record sizes were chosen for; the
// buffers grow to the name so that a long name is kept instead of coming back
// empty.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "collectors.h"
#include "kept_readings.h"
#include "library_heap.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

constexpr std::size_t kComputerNameSize = 18;
constexpr std::size_t kUserNameSize = 259;
constexpr std::size_t kUpTimeSize = 70;

}  // namespace

int collectComputerUser(const SystemRoot& root, ComputerUserDetails* details) {
  if (details == nullptr) return 0;
  details->computerName = nullptr;
  details->userName = nullptr;

  std::string computer;
  if (!root.services().hostName(computer)) computer.clear();
  details->computerName = allocateText(computer, kComputerNameSize);
  if (details->computerName == nullptr) return 0;

  // The user's name is kept while the password file keeps its stamp.
  static KeptReadings<int, std::optional<std::string>> keptUser;
  const std::optional<std::string> kept = keptUser.get(root, "/etc/passwd", 0, [&]() -> std::optional<std::string> {
    std::string name;
    if (!root.services().userName(name)) return std::nullopt;
    return name;
  });
  const bool userRead = kept.has_value();
  const std::string user = kept.value_or(std::string());
  details->userName = allocateText(user, kUserNameSize);
  if (details->userName == nullptr) return 0;
  return userRead ? 1 : 0;
}

void releaseComputerUser(ComputerUserDetails* details) {
  if (details == nullptr) return;
  details->computerName = released(details->computerName);
  details->userName = released(details->userName);
}

std::optional<IPv4Address> chooseHostAddress(const std::vector<IPv4Address>& resolved,
                                             const std::vector<IPv4Address>& interfaces) {
  const auto isLoopback = [](const IPv4Address& a) { return a[0] == 127; };
  for (const IPv4Address& address : resolved) {
    if (!isLoopback(address)) return address;
  }
  if (resolved.empty()) return std::nullopt;
  for (const IPv4Address& address : interfaces) {
    if (!isLoopback(address)) return address;
  }
  return resolved.front();
}

namespace {

// What a kept address was looked up under: the host name, the network's
// changes so far, and the resolver's files (a missing file has an empty
// stamp).
struct HostAddressMarks {
  std::string host;
  std::uint64_t networkEvents = 0;
  std::array<FileStamp, 3> resolverFiles{};
  bool operator==(const HostAddressMarks&) const = default;
};

constexpr std::array<std::string_view, 3> kResolverFiles = {"/etc/hosts", "/etc/resolv.conf",
                                                            "/etc/nsswitch.conf"};

std::optional<IPv4Address> lookUpHostAddress(const SystemRoot& root, const std::string& host) {
  const std::vector<IPv4Address> resolved = root.services().resolveIPv4(host);
  // The interfaces are asked only when the name gives nothing but loopback:
  // the only case in which they decide.
  const bool onlyLoopback = !resolved.empty() && std::all_of(resolved.begin(), resolved.end(),
                                                             [](const IPv4Address& a) { return a[0] == 127; });
  return chooseHostAddress(resolved,
                           onlyLoopback ? root.services().interfaceIPv4Addresses() : std::vector<IPv4Address>());
}

}  // namespace

std::optional<IPv4Address> keptHostAddress(const SystemRoot& root) {
  static KeptUntilChange<HostAddressMarks, std::optional<IPv4Address>> kept;
  std::string host;
  if (!root.services().hostName(host) || host.empty()) return std::nullopt;
  std::optional<HostAddressMarks> marks;
  if (const std::optional<std::uint64_t> events = root.services().networkGeneration()) {
    marks = HostAddressMarks{host, *events, {}};
    for (std::size_t i = 0; i < kResolverFiles.size(); ++i) {
      (void)root.fileStamp(kResolverFiles[i], marks->resolverFiles[i]);
    }
  }
  return *kept.get(root, marks, [&] { return lookUpHostAddress(root, host); });
}

void collectIpAddress(const SystemRoot& root, char* buffer) {
  if (buffer == nullptr) return;
  buffer[0] = '\0';
  const std::optional<IPv4Address> address = keptHostAddress(root);
  if (!address) return;
  const IPv4Address& a = *address;
  // At most "255.255.255.255": 15 characters and the NUL.
  const std::string text =
      decimalText(a[0]) + '.' + decimalText(a[1]) + '.' + decimalText(a[2]) + '.' + decimalText(a[3]);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

bool readUpTimeSeconds(const SystemRoot& root, std::uint64_t& seconds) {
  // Read at every poll: the thread keeps the text's room from one to the next.
  thread_local std::string line;
  if (!root.readLine("/proc/uptime", line)) return false;
  // "350735.47 234388.90": seconds since boot, then idle seconds.
  std::string_view text = trimSpace(line);
  text = text.substr(0, text.find_first_of(" \t"));
  text = text.substr(0, text.find('.'));
  return parseUnsigned(text, seconds);
}

std::string formatUpTime(std::uint64_t seconds) {
  // The real up time in 64 bits, so it does not wrap after 49.7 days.
  const std::uint64_t days = seconds / 86400;
  const std::uint64_t hours = (seconds % 86400) / 3600;
  const std::uint64_t minutes = (seconds % 3600) / 60;
  // At most 20 + 2 + 2 digits: always within kUpTimeSize.
  return decimalText(days, 2) + " Days, " + decimalText(hours, 2) + " Hours, " + decimalText(minutes, 2) +
         " Minutes";
}

void collectSystemUpTime(const SystemRoot& root, char** upTime) {
  if (upTime == nullptr) return;
  std::uint64_t seconds = 0;
  // An unreadable up time is an empty text rather than a made-up one.
  const std::string text = readUpTimeSeconds(root, seconds) ? formatUpTime(seconds) : std::string();
  *upTime = allocateText(text, kUpTimeSize);
}

void releaseSystemUpTime(char** upTime) {
  if (upTime == nullptr) return;
  *upTime = released(*upTime);
}

}  // namespace quorix::hardware
