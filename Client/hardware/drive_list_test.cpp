#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectors.h"
#include "system_facts.h"
#include "testing/fixture_tree.h"

namespace quorix::hardware {
namespace {

using testing::FixtureTree;

struct ExpectedDrive {
  std::string name;
  float totalGB;
  float freeGB;
  std::string type;
};

std::vector<ExpectedDrive> walkDrives(const DriveDetails* head) {
  std::vector<ExpectedDrive> drives;
  for (const DriveDetails* d = head; d != nullptr; d = d->next) {
    drives.push_back({d->name, d->totalGB, d->freeGB, d->type});
  }
  return drives;
}

void expectDrives(const std::vector<ExpectedDrive>& actual, const std::vector<ExpectedDrive>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("drive " + expected[i].name);
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_FLOAT_EQ(actual[i].totalGB, expected[i].totalGB);
    EXPECT_FLOAT_EQ(actual[i].freeGB, expected[i].freeGB);
    EXPECT_EQ(actual[i].type, expected[i].type);
  }
}

constexpr std::uint64_t kGiB = 1ull << 30;

// A desktop's mount table: pseudo filesystems between the real ones, a
// network share, a DVD, a USB stick, a bind mount of a single file and a
// second mount of the root device.
const char* kDesktopMounts =
    "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
    "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
    "udev /dev devtmpfs rw,nosuid,relatime,size=8010204k 0 0\n"
    "/dev/nvme0n1p2 / ext4 rw,relatime,errors=remount-ro 0 0\n"
    "tmpfs /run tmpfs rw,nosuid,nodev,noexec,relatime 0 0\n"
    "cgroup2 /sys/fs/cgroup cgroup2 rw,nosuid,nodev,noexec,relatime 0 0\n"
    "/dev/nvme0n1p1 /boot/efi vfat rw,relatime,fmask=0077 0 0\n"
    "/dev/sda1 /home/data\\040disk ext4 rw,relatime 0 0\n"
    "fileserver:/export/home /mnt/nfs nfs4 rw,relatime,vers=4.2 0 0\n"
    "//nas/share /mnt/smb cifs rw,relatime 0 0\n"
    "/dev/sr0 /media/alice/DVD iso9660 ro,nosuid,nodev,relatime 0 0\n"
    "/dev/sdb1 /media/alice/STICK vfat rw,nosuid,nodev,relatime 0 0\n"
    "/dev/nvme0n1p2 /var/lib/docker/btrfs ext4 rw,relatime 0 0\n"
    "/dev/sda1 /etc/hostname ext4 rw,relatime 0 0\n"
    "/dev/loop3 /snap/core/1234 squashfs ro,nodev,relatime 0 0\n"
    "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw,nosuid,nodev 0 0\n";

void buildDesktop(FixtureTree& tree) {
  tree.write("/proc/self/mounts", kDesktopMounts);
  tree.write("/proc/filesystems", "nodev\tsysfs\nnodev\tproc\n\text4\n\tvfat\n\tiso9660\n");
  for (const char* dir : {"/boot/efi", "/home/data disk", "/mnt/nfs", "/mnt/smb", "/media/alice/DVD",
                          "/media/alice/STICK", "/var/lib/docker/btrfs", "/snap/core/1234",
                          "/run/user/1000/gvfs"}) {
    tree.makeDirectory(dir);
  }
  tree.write("/etc/hostname", "desk\n");
  tree.write("/sys/block/nvme0n1/removable", "0\n");
  tree.makeDirectory("/sys/block/nvme0n1/nvme0n1p1");
  tree.makeDirectory("/sys/block/nvme0n1/nvme0n1p2");
  tree.write("/sys/block/sdb/removable", "1\n");
  tree.makeDirectory("/sys/block/sdb/sdb1");
  tree.services.filesystems["/"] = {512 * kGiB, 100 * kGiB};
  tree.services.filesystems["/boot/efi"] = {kGiB / 2, kGiB / 4};
  tree.services.filesystems["/home/data disk"] = {20'000'000'000ull, 0};
  tree.services.filesystems["/media/alice/STICK"] = {16 * kGiB, 15 * kGiB};
}

TEST(Drives, DesktopMountTable) {
  FixtureTree tree;
  buildDesktop(tree);
  DriveDetails* head = nullptr;
  EXPECT_EQ(collectDriveDetails(tree.root(), &head), 5);
  expectDrives(walkDrives(head), {
                                     {"C:", 512.0f, 100.0f, "Hard Drive"},
                                     {"D:", 0.5f, 0.25f, "Hard Drive"},
                                     // 20 decimal gigabytes are about 18.6 GB
                                     {"E:", 18.626451f, 0.0f, "Hard Drive"},
                                     {"F:", 0.0f, 0.0f, "CD-ROM Drive"},
                                     {"G:", 16.0f, 15.0f, "Hard Drive"},
                                 });
  releaseDriveDetails(&head);
  EXPECT_EQ(head, nullptr);
  releaseDriveDetails(&head);
}

TEST(Drives, KindsBehindTheLetters) {
  FixtureTree tree;
  buildDesktop(tree);
  const std::vector<MountedDrive> drives = readMountedDrives(tree.root());
  ASSERT_EQ(drives.size(), 5u);
  EXPECT_EQ(drives[0].mountPoint, "/");
  EXPECT_EQ(drives[2].mountPoint, "/home/data disk");
  EXPECT_EQ(drives[3].kind, DriveKind::CdRom);
  EXPECT_EQ(drives[4].kind, DriveKind::Removable);  // from /sys/block/sdb/removable
  EXPECT_EQ(drives[1].kind, DriveKind::Fixed);
}

TEST(Drives, RootIsCEvenWhenMountedLater) {
  FixtureTree tree;
  tree.write("/proc/self/mounts",
             "/dev/vdb /srv ext4 rw 0 0\n/dev/vda / ext4 rw 0 0\n");
  tree.makeDirectory("/srv");
  const std::vector<MountedDrive> drives = readMountedDrives(tree.root());
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].mountPoint, "/");
  EXPECT_EQ(drives[1].letter, 'D');
}

TEST(Drives, ContainerRootOnOverlayIsStillC) {
  FixtureTree tree;
  tree.write("/proc/self/mounts",
             "overlay / overlay rw,lowerdir=/a,upperdir=/b 0 0\n"
             "proc /proc proc rw 0 0\n/dev/vda /etc/hosts ext4 rw 0 0\n");
  tree.write("/etc/hosts", "127.0.0.1 localhost\n");
  tree.services.filesystems["/"] = {10 * kGiB, 5 * kGiB};
  DriveDetails* head = nullptr;
  EXPECT_EQ(collectDriveDetails(tree.root(), &head), 1);
  expectDrives(walkDrives(head), {{"C:", 10.0f, 5.0f, "Hard Drive"}});
  releaseDriveDetails(&head);
}

TEST(Drives, LaterMountOnTheSamePlaceHidesTheEarlier) {
  FixtureTree tree;
  tree.write("/proc/self/mounts",
             "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /data ext4 rw 0 0\n/dev/sdc1 /backup ext4 rw 0 0\n"
             "/dev/sr0 /data udf ro 0 0\n");
  tree.makeDirectory("/data");
  tree.makeDirectory("/backup");
  const std::vector<MountedDrive> drives = readMountedDrives(tree.root());
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[1].mountPoint, "/backup");
  EXPECT_EQ(drives[2].mountPoint, "/data");
  EXPECT_EQ(drives[2].kind, DriveKind::CdRom);
}

TEST(Drives, DeviceLinksAreResolvedBeforeComparing) {
  FixtureTree tree;
  tree.write("/proc/self/mounts",
             "/dev/mapper/vg-root / ext4 rw 0 0\n/dev/dm-0 /again ext4 rw 0 0\n"
             "/dev/disk/by-label/USB /media/usb vfat rw 0 0\n");
  tree.write("/dev/dm-0", "");
  tree.write("/dev/sdc1", "");
  tree.link("/dev/mapper/vg-root", "../dm-0");
  tree.link("/dev/disk/by-label/USB", "../../sdc1");
  tree.write("/sys/block/sdc/removable", "1\n");
  tree.makeDirectory("/sys/block/sdc/sdc1");
  tree.makeDirectory("/again");
  tree.makeDirectory("/media/usb");
  const std::vector<MountedDrive> drives = readMountedDrives(tree.root());
  ASSERT_EQ(drives.size(), 2u);  // /again is the root device once more
  EXPECT_EQ(drives[1].mountPoint, "/media/usb");
  EXPECT_EQ(drives[1].kind, DriveKind::Removable);
}

TEST(Drives, LettersEndAtZ) {
  FixtureTree tree;
  std::string mounts = "/dev/sda1 / ext4 rw 0 0\n";
  for (int i = 0; i < 30; ++i) {
    const std::string dir = "/mnt/d" + std::to_string(i);
    mounts += "/dev/vd" + std::to_string(i) + " " + dir + " ext4 rw 0 0\n";
    tree.makeDirectory(dir);
  }
  tree.write("/proc/self/mounts", mounts);
  const std::vector<MountedDrive> drives = readMountedDrives(tree.root());
  ASSERT_EQ(drives.size(), 24u);  // C: and D: to Z:
  EXPECT_EQ(drives.back().letter, 'Z');
  EXPECT_EQ(drives.back().mountPoint, "/mnt/d22");
}

TEST(Drives, UnmeasurableDriveHasZeroSizes) {
  FixtureTree tree;
  tree.write("/proc/self/mounts", "/dev/sda1 / ext4 rw 0 0\n");
  DriveDetails* head = nullptr;
  EXPECT_EQ(collectDriveDetails(tree.root(), &head), 1);
  expectDrives(walkDrives(head), {{"C:", 0.0f, 0.0f, "Hard Drive"}});
  releaseDriveDetails(&head);
}

TEST(Drives, RemoteRootIsNoDrive) {
  FixtureTree tree;
  tree.write("/proc/self/mounts", "server:/roots/pc7 / nfs rw 0 0\n/dev/sda1 /scratch xfs rw 0 0\n");
  tree.makeDirectory("/scratch");
  const std::vector<MountedDrive> drives = readMountedDrives(tree.root());
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].letter, 'D');  // C: stays the root's letter
}

TEST(Drives, NoMountTableGivesAnEmptyList) {
  FixtureTree tree;
  DriveDetails* head = reinterpret_cast<DriveDetails*>(&tree);
  EXPECT_EQ(collectDriveDetails(tree.root(), &head), 0);
  EXPECT_EQ(head, nullptr);
}

class DriveAllocationTest : public ::testing::TestWithParam<long> {};

TEST_P(DriveAllocationTest, FailureReturnsZeroAndStoresNothing) {
  FixtureTree tree;
  buildDesktop(tree);
  DriveDetails* head = nullptr;
  int count = 0;
  {
    const testing::FailingAllocations failing(GetParam());
    count = collectDriveDetails(tree.root(), &head);
  }
  EXPECT_EQ(count, 0);
  EXPECT_EQ(head, nullptr);  // and memcheck finds the built nodes released
}

INSTANTIATE_TEST_SUITE_P(EachNode, DriveAllocationTest, ::testing::Values(0L, 1L, 4L));

}  // namespace
}  // namespace quorix::hardware
