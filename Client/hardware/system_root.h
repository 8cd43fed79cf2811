// Where the inventory library reads the system from. Every file the library
// reads is named by its absolute path on a running system ("/proc/meminfo")
// and looked up below one root directory: "/" for the exports, a fixture tree
// in the tests. Facts that have no file (host and user name, filesystem
// sizes, the kernel release, the time-stamp counter, the printer spooler,
// the watches of changes) come from a HostServices object that the tests
// replace.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::hardware {

// Four bytes in network order.
using IPv4Address = std::array<std::uint8_t, 4>;

struct FilesystemSize {
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;  // free on the whole filesystem, not just for this user
};

// One printer as the spooler describes it, already in the terms of the
// records: attribute bits 0x10 (network) and 0x40 (local), status bits of the
// kind the status table tests.
struct PrinterFacts {
  std::string name;
  std::string port;
  std::uint32_t attributes = 0;
  std::uint32_t status = 0;
};

class HostServices {
 public:
  virtual ~HostServices() = default;
  // The host name; false when it cannot be read.
  virtual bool hostName(std::string& out) const = 0;
  // The name of the effective user in the password database; false when the
  // user has no entry.
  virtual bool userName(std::string& out) const = 0;
  // The IPv4 addresses the name resolves to, in the resolver's order.
  virtual std::vector<IPv4Address> resolveIPv4(const std::string& host) const = 0;
  // The IPv4 addresses of the network interfaces that are up, in the
  // kernel's order.
  virtual std::vector<IPv4Address> interfaceIPv4Addresses() const = 0;
  // Sizes of the filesystem mounted at mountPoint; false when it cannot be asked.
  virtual bool filesystemSize(const std::string& mountPoint, FilesystemSize& out) const = 0;
  // The kernel's release text, for example "6.1.0-18-amd64". The running
  // kernel stays for the life of a process: the real services ask once.
  virtual bool kernelRelease(std::string& out) const = 0;
  // Clock rate measured with the processor's time-stamp counter; nullopt
  // when the processor has none that the library can read. The real
  // services measure it once per run and give that rate ever after.
  virtual std::optional<std::uint32_t> measureTimeStampMHz() const = 0;
  // The spooler's printers in its order; an unreachable spooler is an empty
  // list, not a failure.
  virtual std::vector<PrinterFacts> listPrinters() const = 0;
  // A count that moves on whenever the PC's devices may have changed: a
  // device of a bus, a disk or a processor added or removed, its driver
  // bound or unbound, its udev record written again. nullopt when such
  // changes cannot be watched. What the library reads of the devices and
  // processors is kept while the count stays (kept_readings.h).
  virtual std::optional<std::uint64_t> deviceGeneration() const = 0;
  // The same for the mount table: moves on whenever a filesystem is
  // mounted, unmounted or moved.
  virtual std::optional<std::uint64_t> mountGeneration() const = 0;
  // The same for the spooler's printers: moves on whenever the print
  // service's files or the user's own printer settings change (a queue
  // added, removed, changed, paused or resumed; the service started or
  // ended). The printer list is kept while it stays.
  virtual std::optional<std::uint64_t> printerGeneration() const = 0;
  // The same for the PC's network: moves on whenever an interface or an
  // IPv4 address is added, removed or changed. The address the host name
  // resolves to is kept while it stays (and the name and the resolver's
  // files stay the same).
  virtual std::optional<std::uint64_t> networkGeneration() const = 0;
};

// The services of the running system.
const HostServices& realHostServices();

// What tells one version of a file from another without reading it: the
// file (device and inode), its size and the time it was last written. A
// file replaced by a rename, or written in place, gets another stamp.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

class SystemRoot {
 public:
  SystemRoot(std::string directory, const HostServices& services);

  // The running system: "/" and the real services.
  static const SystemRoot& real();

  // The path below the root of an absolute system path.
  std::string path(std::string_view absolute) const;
  const HostServices& services() const { return *services_; }

  // Reads a whole file of at most maxBytes; false when it cannot be opened,
  // read, or is longer than that. A regular file is read straight into out
  // in one piece; a file that gives no size (/proc, /sys) in chunks.
  bool readFile(std::string_view absolute, std::string& out,
                std::size_t maxBytes = 1u << 20) const;
  // Reads a file's first line without its line end; false when unreadable.
  bool readLine(std::string_view absolute, std::string& out) const;
  bool exists(std::string_view absolute) const;
  // The stamp of a file (links followed); false when it cannot be asked.
  bool fileStamp(std::string_view absolute, FileStamp& out) const;
  // The directory that stands for "/".
  const std::string& directory() const { return directory_; }
  // Names in a directory, sorted, without "." and ".."; empty when it
  // cannot be listed.
  std::vector<std::string> listDirectory(std::string_view absolute) const;

 private:
  std::string directory_;
  const HostServices* services_;
};

}  // namespace quorix::hardware
