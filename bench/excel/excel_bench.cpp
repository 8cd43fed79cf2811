// Exports to workbooks. The system information of 1,000 PCs, each fetched
// with MACHINE_INFO from the real server core on 127.0.0.1 (its database
// folder holding one record per PC) and written on one sheet, with Merge
// Cells on and off; and the licence table of 1,000 and 10,000 titles. Each
// run saves a new .xlsx file, whose size is reported as file_bytes.
//
// The PCs are of a plausible office size: 4 drives, 2 printers, 6 device
// classes of 2 devices each and 60 programs, about 100 lines each.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "Client/Quorix/inventory/licence_excel_export.h"
#include "Client/Quorix/inventory/system_info_excel_export.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Common/inventory_buffer.h"
#include "Common/machine_record_file.h"
#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/testing/loopback_server.h"

namespace {

using namespace quorix;

constexpr int kPcs = 1000;

InventoryReport officePc(int n) {
  InventoryReport r;
  r.processorIdentifier = "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz";
  r.processorSpeed = "1800 MHz";
  r.processorVendor = "GenuineIntel";
  r.processorCount = 4;
  r.memoryMB = 8192.0f;
  r.windowsName = "Debian GNU/Linux 12 (bookworm)";
  r.majorVersion = 6;
  r.minorVersion = 1;
  r.servicePack = "#1 SMP PREEMPT_DYNAMIC";
  r.productId = "4c4c4544-0042-3510-8052-b4c04f564432";
  r.registeredOwner = "Office";
  r.ipAddress = "198.18." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
  r.computerName = "pc" + std::to_string(n);
  r.userName = "user" + std::to_string(n);
  r.upTime = " 3 Days,  5 Hours, 12 Minutes";
  r.drives = {{"A:", 0, 0, "Floppy Drive"},
              {"C:", 233.67f, 120.25f, "Hard Drive"},
              {"D:", 931.5f, 400.0f, "Hard Drive"},
              {"E:", 0, 0, "CD-ROM Drive"}};
  r.printers = {{"HP LaserJet 4250", "ipp://printserver/printers/laser", 0, "Network", "Ready"},
                {"Brother HL-1110", "usb://Brother/HL-1110", 0, "Local", "Busy"}};
  for (const char* cls : {"Display", "Net", "Mouse", "Keyboard", "Sound", "Camera"}) {
    r.deviceClasses.push_back({cls, {{std::string(cls) + " device 1", "dev1", "Maker One", 0, 0},
                                     {std::string(cls) + " device 2", "dev2", "Maker Two", 0, 0}}});
  }
  for (int i = 0; i < 60; ++i) r.software.push_back("program-" + std::to_string(i) + " " + std::to_string(n % 7));
  return r;
}

// The server core on loopback with a record for each of the PCs.
class ExportServer {
 public:
  ExportServer() {
    platform::setPathRootsForTesting({folder_ / "sys", folder_ / "data", folder_ / "run"});
    server_.start();
    const std::string database = context_.settings.current().databasePath;
    for (int n = 0; n < kPcs; ++n) {
      std::vector<std::uint8_t> inventory, record;
      if (writeInventoryBuffer(officePc(n), inventory) != InventoryWriteResult::Complete ||
          !writeMachineRecordFile(inventory, record) ||
          !platform::replaceFileAtomically(platform::joinPath(database, "pc" + std::to_string(n)), record).ok()) {
        ok_ = false;
      }
      names_.push_back("PC" + std::to_string(n));
    }
  }
  ~ExportServer() {
    server_.stop();
    platform::clearPathRootsForTesting();
  }
  bool ok() const { return ok_ && server_.tcpPort() != 0; }
  std::uint16_t port() const { return server_.tcpPort(); }
  const std::vector<std::string>& names() const { return names_; }
  const std::string& folder() const { return folder_.path(); }

 private:
  quorix::testing::TempFolder folder_{"qxbench_excel"};
  server::ServerContext context_;
  server::testing::LoopbackServer server_{context_};
  std::vector<std::string> names_;
  bool ok_ = true;
};

ExportServer& exportServer() {
  static ExportServer server;
  return server;
}

// Hands each notice to the export on this thread, as its window would.
class NoticeQueue {
 public:
  client::ExportNotify notify() {
    return [this](client::ExportNotice notice) {
      std::lock_guard lock(mutex_);
      notices_.push_back(notice);
      ready_.notify_one();
    };
  }
  bool next(client::ExportNotice& out) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, std::chrono::seconds(30), [&] { return !notices_.empty(); })) return false;
    out = notices_.front();
    notices_.erase(notices_.begin());
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<client::ExportNotice> notices_;
};

std::uint64_t fileBytes(const std::string& path) {
  platform::FileInfo info;
  return platform::pathInfo(path, info).ok() ? info.size : 0;
}

void systemInformation(benchmark::State& state, int merge) {
  ExportServer& server = exportServer();
  if (!server.ok()) {
    state.SkipWithError("the server or its records could not be set up");
    return;
  }
  const std::string path = platform::joinPath(server.folder(), "SystemInfo.xlsx");
  const std::uint16_t port = server.port();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    client::SystemInfoExcelExport exporter(
        [port] { return client::ServerTarget{platform::kLoopbackAddress, port, std::chrono::milliseconds(5000)}; });
    exporter.SetOptions(1, 1, 1, 1, 1, 1, 1, 1, merge);
    NoticeQueue queue;
    if (exporter.Start(server.names(), queue.notify(), path) != 1) {
      state.SkipWithError("the export did not start");
      return;
    }
    for (client::ExportNotice notice; queue.next(notice) && notice == client::ExportNotice::PcInfoDone;) {
      exporter.OnPcInfoDone();
    }
    if (!exporter.outcome().saved || !exporter.outcome().skipped.empty()) {
      state.SkipWithError("the export did not save every PC");
      return;
    }
    bytes = fileBytes(path);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["pcs_per_second"] = benchmark::Counter(static_cast<double>(kPcs), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SystemInformation1000Pcs_Merged(benchmark::State& state) { systemInformation(state, 1); }
void BM_SystemInformation1000Pcs_Flat(benchmark::State& state) { systemInformation(state, 0); }
BENCHMARK(BM_SystemInformation1000Pcs_Merged)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SystemInformation1000Pcs_Flat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LicenceTable(benchmark::State& state) {
  quorix::testing::TempFolder folder("qxbench_licences");
  std::vector<client::LicenceRecord> table;
  for (int i = 0; i < state.range(0); ++i) {
    table.push_back({static_cast<std::uint8_t>(i % 2), "Program " + std::to_string(i), static_cast<std::uint32_t>(i % 40),
                     static_cast<std::uint32_t>(i % 3 == 0 ? client::kUnlimitedLicences : 25u), 30,
                     "pc1;pc2;pc3;pc4;pc5;"});
  }
  const std::string path = folder / "LicenceData.xlsx";
  for (auto _ : state) {
    client::LicenceExcelExport exporter;
    if (exporter.SetRecords(table) != 1 || !exporter.Export(path)) {
      state.SkipWithError("the export failed");
      return;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(fileBytes(path));
}
BENCHMARK(BM_LicenceTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
