// The inventory library over a system whose files are the input's parts:
// /proc/cpuinfo, /proc/meminfo, /etc/os-release, /proc/self/mounts,
// /proc/filesystems, the dpkg status file, /proc/uptime, /etc/machine-id
// and a PCI id list. Every collector runs and its records are released.
#include "Client/hardware/collectors.h"
#include "Client/hardware/testing/fixture_tree.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace quorix::hardware;

constexpr const char* kFiles[] = {"/proc/cpuinfo",       "/proc/meminfo",  "/etc/os-release",
                                  "/proc/self/mounts",   "/proc/filesystems", "/var/lib/dpkg/status",
                                  "/proc/uptime",        "/etc/machine-id", "/usr/share/misc/pci.ids"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing::FixtureTree fixture;
  static const bool prepared = [] {
    fixture.write("/sys/bus/pci/devices/0000:00:00.0/class", "0x060000\n");
    fixture.write("/sys/bus/pci/devices/0000:00:00.0/vendor", "0x8086\n");
    fixture.write("/sys/bus/pci/devices/0000:00:00.0/device", "0x1237\n");
    fixture.services.filesystems["/"] = {64ull << 30, 16ull << 30};
    return true;
  }();
  (void)prepared;
  const quorix::fuzz::FuzzParts parts(data, size);
  for (std::size_t i = 0; i < std::size(kFiles); ++i) fixture.write(kFiles[i], parts.text(i));
  const SystemRoot root = fixture.root();

  PcInfo info{};
  (void)collectPcInfo(root, &info);
  releasePcInfo(&info);
  releasePcInfo(&info);  // a second release finds only nulls
  DriveDetails* drives = nullptr;
  (void)collectDriveDetails(root, &drives);
  releaseDriveDetails(&drives);
  QX_FUZZ_CHECK(drives == nullptr);
  DeviceClassNode* devices = nullptr;
  (void)collectDeviceDetails(root, &devices);
  releaseDeviceDetails(&devices);
  SoftwareNode* software = nullptr;
  collectSoftwareInfo(root, &software);
  releaseSoftwareInfo(&software);
  QX_FUZZ_CHECK(software == nullptr);
  char* upTime = nullptr;
  collectSystemUpTime(root, &upTime);
  releaseSystemUpTime(&upTime);
  return 0;
}
