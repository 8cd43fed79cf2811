// The facts of the running system that have no file: host and user name,
// name resolution, filesystem sizes, the kernel release (asked once per run)
// and the processor's clock rate (measured once per run, processor_clock.h),
// the spooler's printers, and the watches of device, mount, printer and
// network changes.
#include "real_host_services.h"

#include "device_events.h"
#include "mount_events.h"
#include "network_events.h"
#include "printer_events.h"
#include "processor_clock.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace quorix::hardware {

namespace {

IPv4Address toAddress(const in_addr& address) {
  IPv4Address bytes{};
  std::memcpy(bytes.data(), &address.s_addr, 4);
  return bytes;
}

class RealHostServices final : public HostServices {
 public:
  bool hostName(std::string& out) const override {
    long limit = ::sysconf(_SC_HOST_NAME_MAX);
    if (limit <= 0) limit = 255;
    std::vector<char> buffer(static_cast<std::size_t>(limit) + 1, '\0');
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return false;
    out.assign(buffer.data());
    return true;
  }

  bool userName(std::string& out) const override {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 1024);
    for (int attempt = 0; attempt < 8; ++attempt) {
      passwd entry {};
      passwd* found = nullptr;
      const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
      if (error == ERANGE) {
        buffer.resize(buffer.size() * 4);
        continue;
      }
      if (error != 0 || found == nullptr || found->pw_name == nullptr) return false;
      out.assign(found->pw_name);
      return true;
    }
    return false;
  }

  std::vector<IPv4Address> resolveIPv4(const std::string& host) const override {
    std::vector<IPv4Address> addresses;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0) return addresses;
    for (const addrinfo* entry = result; entry != nullptr; entry = entry->ai_next) {
      if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
      addresses.push_back(toAddress(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr));
    }
    ::freeaddrinfo(result);
    return addresses;
  }

  std::vector<IPv4Address> interfaceIPv4Addresses() const override {
    std::vector<IPv4Address> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
          (entry->ifa_flags & IFF_UP) == 0) {
        continue;
      }
      addresses.push_back(toAddress(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr));
    }
    ::freeifaddrs(list);
    return addresses;
  }

  bool filesystemSize(const std::string& mountPoint, FilesystemSize& out) const override {
    struct statvfs info {};
    if (::statvfs(mountPoint.c_str(), &info) != 0) return false;
    out.totalBytes = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    out.freeBytes = static_cast<std::uint64_t>(info.f_bfree) * info.f_frsize;
    return true;
  }

  bool kernelRelease(std::string& out) const override {
    const std::optional<std::string>& release = realKernelRelease();
    if (!release) return false;
    out = *release;
    return true;
  }

  std::optional<std::uint32_t> measureTimeStampMHz() const override { return realProcessorClock().rate(); }

  std::vector<PrinterFacts> listPrinters() const override { return listCupsPrinters(); }

  // The watches live as long as the process, also while its last threads
  // still collect during exit: made once, never destroyed.
  std::optional<std::uint64_t> deviceGeneration() const override {
    static DeviceEventWatch* const watch = new DeviceEventWatch(inventorySubsystems());
    return watch->generation();
  }

  std::optional<std::uint64_t> mountGeneration() const override {
    static MountTableWatch* const watch = new MountTableWatch();
    return watch->generation();
  }

  std::optional<std::uint64_t> printerGeneration() const override {
    // The user's own printer settings are where libcups reads them: below
    // the home the environment names.
    static PrinterChangeWatch* const watch = [] {
      const char* home = std::getenv("HOME");
      return new PrinterChangeWatch("/", home != nullptr ? home : "");
    }();
    return watch->generation();
  }

  std::optional<std::uint64_t> networkGeneration() const override {
    static NetworkChangeWatch* const watch = new NetworkChangeWatch();
    return watch->generation();
  }
};

}  // namespace

namespace {

std::atomic<unsigned> kernelQuestions{0};

}  // namespace

const std::optional<std::string>& realKernelRelease() {
  static const std::optional<std::string> release = []() -> std::optional<std::string> {
    kernelQuestions.fetch_add(1);
    utsname names {};
    if (::uname(&names) != 0) return std::nullopt;
    return std::string(names.release);
  }();
  return release;
}

unsigned realKernelReleaseQuestions() { return kernelQuestions.load(); }

const HostServices& realHostServices() {
  static const RealHostServices services;
  return services;
}

}  // namespace quorix::hardware
