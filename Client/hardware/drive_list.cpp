// Drives: the local filesystems of the mount table, as drive letters.
//
// "/" is C:; every further local filesystem on a block device gets the next
// letter from D: to Z: in mount order (later ones are left out). Left out are
// pseudo filesystems (no block device behind them, or marked "nodev" by the
// kernel), remote filesystems, packaged read-only images (squashfs, erofs),
// mount points that are not directories (single bind-mounted files), a mount
// point hidden by a later mount on the same place, and further mounts of a
// device that already has a letter. CD and DVD filesystems are the CD-ROM
// type; a removable disk is still a hard drive with its sizes, as on the
// system the records come from.
//
// Which drives there are changes only with a mount or a device event (a
// disk that comes or goes, its links renamed): the drives found are kept
// until the services report one (kept_readings.h). Their sizes and free
// room are asked at every collection.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "collectors.h"
#include "kept_readings.h"
#include "library_heap.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

struct MountEntry {
  std::string source;
  std::string mountPoint;
  std::string type;
};

const std::set<std::string_view> kRemoteTypes = {
    "nfs",   "nfs4",      "cifs",       "smb3",           "smbfs",        "ncpfs",
    "afs",   "coda",      "9p",         "ceph",           "glusterfs",    "lustre",
    "sshfs", "fuse.sshfs", "davfs",     "fuse.davfs2",    "fuse.glusterfs", "fuse.rclone",
};

const std::set<std::string_view> kPseudoTypes = {
    "proc",      "sysfs",    "tmpfs",   "devtmpfs",   "devpts",    "cgroup",     "cgroup2",
    "securityfs", "debugfs", "tracefs", "pstore",     "bpf",       "mqueue",     "hugetlbfs",
    "configfs",  "fusectl",  "binfmt_misc", "autofs", "rpc_pipefs", "nsfs",      "efivarfs",
    "overlay",   "ramfs",    "selinuxfs", "rootfs",   "squashfs",  "erofs",
};

const std::set<std::string_view> kCdTypes = {"iso9660", "udf"};

std::vector<MountEntry> readMountTable(const SystemRoot& root) {
  std::vector<MountEntry> entries;
  std::string table;
  if (!root.readFile("/proc/self/mounts", table, 16u << 20)) return entries;
  forEachLine(table, [&](std::string_view line) {
    std::string_view fields[3];
    for (std::string_view& field : fields) {
      line = trimSpace(line);
      const std::size_t end = line.find_first_of(" \t");
      field = line.substr(0, end);
      line = end == std::string_view::npos ? std::string_view() : line.substr(end);
    }
    if (fields[2].empty()) return;
    MountEntry entry{unescapeMountField(fields[0]), unescapeMountField(fields[1]),
                     std::string(fields[2])};
    // A later mount on the same place hides the earlier one.
    std::erase_if(entries, [&](const MountEntry& e) { return e.mountPoint == entry.mountPoint; });
    entries.push_back(std::move(entry));
  });
  return entries;
}

// Types the kernel marks "nodev" in /proc/filesystems need no block device.
std::set<std::string> readNodevTypes(const SystemRoot& root) {
  std::set<std::string> types;
  std::string text;
  if (!root.readFile("/proc/filesystems", text)) return types;
  forEachLine(text, [&](std::string_view line) {
    std::string_view key;
    std::string_view type;
    if (splitField(line, '\t', key, type) && key == "nodev" && !type.empty()) {
      types.emplace(type);
    }
  });
  return types;
}

bool isRemote(const MountEntry& entry) {
  if (kRemoteTypes.count(entry.type) > 0 || entry.type.starts_with("nfs")) return true;
  // "server:/export" and "//server/share"
  return entry.source.starts_with("//") || entry.source.find(":/") != std::string::npos;
}

// The device path with symbolic links (/dev/mapper/x, /dev/disk/by-uuid/y)
// resolved inside the root. A source that is no path ("proc", "tmpfs") is
// not looked up, neither in the current folder nor anywhere else.
std::string resolveDevice(const SystemRoot& root, const std::string& source) {
  if (!source.starts_with('/')) return source;
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(root.path(source), error);
  if (error) return source;
  const std::string rootPrefix = root.path("/");
  std::string resolved = real.string();
  if (rootPrefix != "/" && resolved.starts_with(rootPrefix)) {
    resolved.erase(0, rootPrefix.size() - 1);
  }
  return resolved;
}

std::string baseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The whole disk a block device belongs to: itself, or the disk whose
// directory holds the partition.
std::optional<std::string> diskOf(const SystemRoot& root, const std::string& device) {
  if (root.exists("/sys/block/" + device)) return device;
  for (const std::string& disk : root.listDirectory("/sys/block")) {
    if (root.exists("/sys/block/" + disk + "/" + device)) return disk;
  }
  return std::nullopt;
}

bool isRemovable(const SystemRoot& root, const std::string& deviceName) {
  const std::optional<std::string> disk = diskOf(root, deviceName);
  std::string flag;
  return disk && root.readLine("/sys/block/" + *disk + "/removable", flag) && trimSpace(flag) == "1";
}

bool isDirectory(const SystemRoot& root, const std::string& mountPoint) {
  struct stat info {};
  return ::stat(root.path(mountPoint).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<DriveKind> classify(const SystemRoot& root, const MountEntry& entry,
                                  const std::string& device, const std::set<std::string>& nodev,
                                  bool isRootMount) {
  if (isRemote(entry)) return std::nullopt;
  const std::string deviceName = baseName(device);
  if (kCdTypes.count(entry.type) > 0 || deviceName.starts_with("sr") ||
      deviceName.starts_with("scd")) {
    return DriveKind::CdRom;
  }
  const bool onBlockDevice = device.starts_with("/dev/");
  if (!isRootMount) {
    if (kPseudoTypes.count(entry.type) > 0 || nodev.count(entry.type) > 0) return std::nullopt;
    if (!onBlockDevice || !isDirectory(root, entry.mountPoint)) return std::nullopt;
  }
  if (onBlockDevice && isRemovable(root, deviceName)) return DriveKind::Removable;
  return DriveKind::Fixed;
}

void releaseDriveChain(DriveDetails* node) {
  releaseChain(node, [](DriveDetails&) {});
}

// What the kept drives were read under: the device and mount events so far.
struct DriveMarks {
  std::uint64_t deviceEvents = 0;
  std::uint64_t mountEvents = 0;
  bool operator==(const DriveMarks&) const = default;
};

}  // namespace

std::vector<MountedDrive> readMountedDrives(const SystemRoot& root) {
  std::vector<MountedDrive> drives;
  const std::vector<MountEntry> entries = readMountTable(root);
  const std::set<std::string> nodev = readNodevTypes(root);
  std::set<std::string> devicesWithLetter;

  // "/" is C: wherever it stands in the table.
  for (const MountEntry& entry : entries) {
    if (entry.mountPoint != "/") continue;
    const std::string device = resolveDevice(root, entry.source);
    if (const auto kind = classify(root, entry, device, nodev, true)) {
      drives.push_back({'C', entry.mountPoint, *kind});
      if (device.starts_with("/dev/")) devicesWithLetter.insert(device);
    }
  }
  char letter = 'D';
  for (const MountEntry& entry : entries) {
    if (letter > 'Z') break;
    if (entry.mountPoint == "/") continue;
    const std::string device = resolveDevice(root, entry.source);
    const auto kind = classify(root, entry, device, nodev, false);
    if (!kind || !devicesWithLetter.insert(device).second) continue;
    drives.push_back({letter++, entry.mountPoint, *kind});
  }
  return drives;
}

std::shared_ptr<const std::vector<MountedDrive>> keptMountedDrives(const SystemRoot& root) {
  static KeptUntilChange<DriveMarks, std::vector<MountedDrive>> kept;
  std::optional<DriveMarks> marks;
  const std::optional<std::uint64_t> deviceEvents = root.services().deviceGeneration();
  const std::optional<std::uint64_t> mountEvents = root.services().mountGeneration();
  if (deviceEvents && mountEvents) marks = DriveMarks{*deviceEvents, *mountEvents};
  return kept.get(root, marks, [&] { return readMountedDrives(root); });
}

int collectDriveDetails(const SystemRoot& root, DriveDetails** head) {
  if (head == nullptr) return 0;
  const std::shared_ptr<const std::vector<MountedDrive>> kept = keptMountedDrives(root);
  const std::vector<MountedDrive>& drives = *kept;
  DriveDetails* first = nullptr;
  DriveDetails* last = nullptr;
  int count = 0;
  for (const MountedDrive& drive : drives) {
    auto* node = static_cast<DriveDetails*>(allocateZeroed(sizeof(DriveDetails)));
    if (node == nullptr) {
      // Nothing half-built reaches the caller, and nothing is lost either.
      releaseDriveChain(first);
      return 0;
    }
    const char name[2] = {drive.letter, ':'};
    copyToField(node->name, sizeof node->name, std::string_view(name, sizeof name));
    const char* type = "Hard Drive";
    if (drive.letter == 'A' || drive.letter == 'B') {
      type = "Floppy Drive";
    } else if (drive.kind == DriveKind::CdRom) {
      type = "CD-ROM Drive";
    } else {
      FilesystemSize size;
      if (root.services().filesystemSize(drive.mountPoint, size)) {
        node->totalGB = static_cast<float>(static_cast<double>(size.totalBytes) / 1073741824.0);
        node->freeGB = static_cast<float>(static_cast<double>(size.freeBytes) / 1073741824.0);
      }
    }
    copyToField(node->type, sizeof node->type, type);
    linkAtEnd(first, last, node);
    ++count;
  }
  *head = first;
  return count;
}

void releaseDriveDetails(DriveDetails** head) {
  if (head == nullptr) return;
  releaseDriveChain(*head);
  *head = nullptr;
}

}  // namespace quorix::hardware
