// How long the local inventory takes on this machine: each collector over
// the real system, the whole snapshot without the processor clock
// measurement (whose 1.1 s are sleeps, taken once per run), the whole
// snapshot as a poll gets it through the exports, and the serialisation and
// parsing of the buffer. Beside them, for scale, `lshw -short` (skipped when
// it is not installed; as root it lists the same kind of facts), and the
// package list read from a package database that changed since the last
// poll (as after an installation), which the list otherwise keeps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Common/inventory_buffer.h"
#include "Common/inventory_reader.h"
#include "Client/Quorix/link/inventory_snapshot.h"
#include "Client/hardware/collectors.h"
#include "Client/hardware/system_facts.h"
#include "Platform/processes/process.h"
#include "Platform/processes/program_start.h"
#include "Platform/testing/temp_folder.h"

namespace {

using namespace quorix;
using namespace quorix::hardware;

// The real services, except that the clock rate is given instead of measured.
class WithoutClockMeasurement final : public HostServices {
 public:
  bool hostName(std::string& out) const override { return real().hostName(out); }
  bool userName(std::string& out) const override { return real().userName(out); }
  std::vector<IPv4Address> resolveIPv4(const std::string& host) const override {
    return real().resolveIPv4(host);
  }
  std::vector<IPv4Address> interfaceIPv4Addresses() const override {
    return real().interfaceIPv4Addresses();
  }
  bool filesystemSize(const std::string& mountPoint, FilesystemSize& out) const override {
    return real().filesystemSize(mountPoint, out);
  }
  bool kernelRelease(std::string& out) const override { return real().kernelRelease(out); }
  std::optional<std::uint32_t> measureTimeStampMHz() const override { return 1000u; }
  std::vector<PrinterFacts> listPrinters() const override { return real().listPrinters(); }
  std::optional<std::uint64_t> deviceGeneration() const override { return real().deviceGeneration(); }
  std::optional<std::uint64_t> mountGeneration() const override { return real().mountGeneration(); }
  std::optional<std::uint64_t> printerGeneration() const override { return real().printerGeneration(); }
  std::optional<std::uint64_t> networkGeneration() const override { return real().networkGeneration(); }

 private:
  static const HostServices& real() { return realHostServices(); }
};

const SystemRoot& machineRoot() {
  static const WithoutClockMeasurement services;
  static const SystemRoot root("/", services);
  return root;
}

void collectAll(const SystemRoot& root, InventoryRecords& r) {
  collectProcessorDetails(root, &r.processor);
  collectMemoryDetails(root, &r.memoryMB);
  collectWindowsDetails(root, &r.windows);
  collectIpAddress(root, r.ipAddress);
  collectComputerUser(root, &r.computerUser);
  r.driveCount = static_cast<std::uint32_t>(collectDriveDetails(root, &r.drives));
  r.printerCount = static_cast<std::uint32_t>(collectPrinterDetails(root, &r.printers));
  collectSystemUpTime(root, &r.upTime);
  collectDeviceDetails(root, &r.deviceClasses);
  collectSoftwareInfo(root, &r.software);
}

void releaseAll(InventoryRecords& r) {
  releaseProcessorDetails(&r.processor);
  releaseWindowsDetails(&r.windows);
  releaseComputerUser(&r.computerUser);
  releaseDriveDetails(&r.drives);
  releasePrinterDetails(&r.printers);
  releaseSystemUpTime(&r.upTime);
  releaseDeviceDetails(&r.deviceClasses);
  releaseSoftwareInfo(&r.software);
}

void BM_CollectSnapshotWithoutClock(benchmark::State& state) {
  for (auto _ : state) {
    InventoryRecords records;
    collectAll(machineRoot(), records);
    benchmark::DoNotOptimize(records.software);
    releaseAll(records);
  }
}
BENCHMARK(BM_CollectSnapshotWithoutClock)->Unit(benchmark::kMillisecond);

void BM_CollectAndSerializeWithoutClock(benchmark::State& state) {
  std::vector<std::uint8_t> buffer;
  for (auto _ : state) {
    InventoryRecords records;
    collectAll(machineRoot(), records);
    writeInventoryBuffer(reportFromRecords(records), buffer);
    benchmark::DoNotOptimize(buffer.data());
    releaseAll(records);
  }
  state.counters["bufferBytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_CollectAndSerializeWithoutClock)->Unit(benchmark::kMillisecond);

void BM_Software(benchmark::State& state) {
  std::size_t count = 0;
  for (auto _ : state) {
    SoftwareNode* head = nullptr;
    collectSoftwareInfo(machineRoot(), &head);
    count = 0;
    for (SoftwareNode* n = head; n != nullptr; n = n->next) ++count;
    releaseSoftwareInfo(&head);
  }
  state.counters["packages"] = static_cast<double>(count);
}
BENCHMARK(BM_Software)->Unit(benchmark::kMillisecond);

// The package list when the package database changed before each poll: a
// copy of this machine's status file under a root of its own, given a new
// time before every collection, so that it is read and sorted every time.
void BM_SoftwareAfterEachChange(benchmark::State& state) {
  const quorix::testing::TempFolder folder("qx_bench_software");
  const std::filesystem::path status = folder / "var/lib/dpkg/status";
  std::filesystem::create_directories(status.parent_path());
  std::error_code copied;
  std::filesystem::copy_file("/var/lib/dpkg/status", status, copied);
  if (copied) {
    state.SkipWithError("no package database to copy");
    return;
  }
  static const WithoutClockMeasurement services;
  const SystemRoot root(folder.path(), services);
  auto stamp = std::filesystem::last_write_time(status);
  std::size_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    stamp += std::chrono::seconds(1);
    std::filesystem::last_write_time(status, stamp);
    state.ResumeTiming();
    SoftwareNode* head = nullptr;
    collectSoftwareInfo(root, &head);
    count = 0;
    for (SoftwareNode* n = head; n != nullptr; n = n->next) ++count;
    releaseSoftwareInfo(&head);
  }
  state.counters["packages"] = static_cast<double>(count);
}
BENCHMARK(BM_SoftwareAfterEachChange)->Unit(benchmark::kMillisecond);

void BM_Devices(benchmark::State& state) {
  for (auto _ : state) {
    DeviceClassNode* head = nullptr;
    collectDeviceDetails(machineRoot(), &head);
    releaseDeviceDetails(&head);
  }
}
BENCHMARK(BM_Devices)->Unit(benchmark::kMicrosecond);

void BM_Drives(benchmark::State& state) {
  for (auto _ : state) {
    DriveDetails* head = nullptr;
    collectDriveDetails(machineRoot(), &head);
    releaseDriveDetails(&head);
  }
}
BENCHMARK(BM_Drives)->Unit(benchmark::kMicrosecond);

void BM_Printers(benchmark::State& state) {
  for (auto _ : state) {
    PrinterDetails* head = nullptr;
    collectPrinterDetails(machineRoot(), &head);
    releasePrinterDetails(&head);
  }
}
BENCHMARK(BM_Printers)->Unit(benchmark::kMicrosecond);

void BM_SingleValues(benchmark::State& state) {
  for (auto _ : state) {
    InventoryRecords r;
    collectProcessorDetails(machineRoot(), &r.processor);
    collectMemoryDetails(machineRoot(), &r.memoryMB);
    collectWindowsDetails(machineRoot(), &r.windows);
    collectIpAddress(machineRoot(), r.ipAddress);
    collectComputerUser(machineRoot(), &r.computerUser);
    collectSystemUpTime(machineRoot(), &r.upTime);
    releaseAll(r);
  }
}
BENCHMARK(BM_SingleValues)->Unit(benchmark::kMicrosecond);

void BM_SerializeSnapshot(benchmark::State& state) {
  InventoryRecords records;
  collectAll(machineRoot(), records);
  std::vector<std::uint8_t> buffer;
  for (auto _ : state) {
    writeInventoryBuffer(reportFromRecords(records), buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bufferBytes"] = static_cast<double>(buffer.size());
  releaseAll(records);
}
BENCHMARK(BM_SerializeSnapshot)->Unit(benchmark::kMicrosecond);

void BM_ReadInventoryBuffer(benchmark::State& state) {
  InventoryRecords records;
  collectAll(machineRoot(), records);
  std::vector<std::uint8_t> buffer;
  writeInventoryBuffer(reportFromRecords(records), buffer);
  releaseAll(records);
  InventoryReport report;
  for (auto _ : state) {
    benchmark::DoNotOptimize(readInventoryBuffer(buffer, report));
  }
}
BENCHMARK(BM_ReadInventoryBuffer)->Unit(benchmark::kMicrosecond);

// The client's whole poll answer through the exports, as every poll after
// the first one of a run gives it: the run's one clock measurement (about
// 1.1 s) is taken before the timing starts.
void BM_SnapshotThroughExports(benchmark::State& state) {
  {
    InventorySnapshot first;
    first.Collect();
  }
  for (auto _ : state) {
    InventorySnapshot snapshot;
    snapshot.Collect();
    snapshot.Serialize();
    benchmark::DoNotOptimize(snapshot.buffer());
  }
}
BENCHMARK(BM_SnapshotThroughExports)->Unit(benchmark::kMillisecond);

// `lshw -short` run to its end, its output thrown away: what the snapshot
// through the exports is compared with. Wall time, the program being
// another process.
void BM_LshwShort(benchmark::State& state) {
  const std::string lshw = quorix::platform::findInstalledCommand("lshw");
  if (lshw.empty()) {
    state.SkipWithError("lshw is not installed");
    return;
  }
  for (auto _ : state) {
    quorix::platform::ChildProcess child;
    quorix::platform::StartOptions options;
    options.discardOutput = true;
    options.errorFile = "/dev/null";
    int status = -1;
    if (!child.start({lshw, "-short"}, options).ok() || !child.wait(std::chrono::seconds(60), &status).ok() ||
        status != 0) {
      state.SkipWithError("lshw -short failed");
      return;
    }
  }
}
BENCHMARK(BM_LshwShort)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
