// Times the licence table's build over a database folder of generated
// machine record files, beside the time to read the same files.
//
// Each PC's record names 150 titles drawn at random from a pool of 2,000
// (a quarter of them in a different case, as PCs report one title in
// several spellings), with a computer name in its hardware item. The folder
// of 1,000 or 10,000 PCs is written once per size and kept for its
// benchmarks.
//
// BM_ReadRecordFiles: every file of the folder read whole, as the build
// reads it. BM_BuildSoftwareTable: BuildSoftwareInfoList over the same
// folder from an empty table (the refresh without writing swinfo).
// BM_RefreshSoftwareTable: the whole refresh, swinfo written. Each reports
// the titles found and the process's peak resident memory. Run with
// --benchmark_repetitions=10: the "min" row is the fastest repetition.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/machine_record_file.h"
#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"
#include "Platform/files/paths.h"
#include "Platform/processes/process.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/licences/software_table.h"

namespace {

namespace qs = quorix::server;
namespace platform = quorix::platform;

constexpr int kTitlePool = 2000;
constexpr int kTitlesPerPc = 150;

// A server folder whose database holds `pcs` generated records.
class GeneratedDatabase {
 public:
  explicit GeneratedDatabase(int pcs) {
    platform::setPathRootsForTesting({folder_ / "sys", folder_ / "data", folder_ / "run"});
    qs::InitializeData(context_.settings);
    database_ = folder_ / "db/";
    context_.settings.update([&](qs::ServerSettings& s) {
      s.databasePath = database_;
      s.quorixdatabasePath = folder_ / "server";
      s.logPath = folder_ / "logs/";
    });
    (void)platform::makeFolders(database_);
    (void)platform::makeFolders(folder_ / "server");
    (void)platform::makeFolders(folder_ / "logs");
    std::mt19937 random(2024);
    std::vector<std::string> pool;
    for (int i = 0; i < kTitlePool; ++i) pool.push_back("Program Title Number " + std::to_string(i));
    for (int pc = 0; pc < pcs; ++pc) {
      quorix::query::testing::TestMachine machine;
      machine.computerName = "pc" + std::to_string(pc);
      for (int t = 0; t < kTitlesPerPc; ++t) {
        std::string title = pool[random() % pool.size()];
        if (random() % 4 == 0) {
          for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        machine.software.push_back(std::move(title));
      }
      const std::vector<std::uint8_t> record = quorix::query::testing::BuildMachineRecordFile(machine);
      platform::File file;
      if (platform::openFile(database_ + machine.computerName, platform::OpenMode::WriteEmptied, file).ok()) {
        (void)file.writeAll(record.data(), record.size());
      }
    }
  }
  ~GeneratedDatabase() { platform::clearPathRootsForTesting(); }

  qs::ServerContext& context() { return context_; }
  const std::string& database() const { return database_; }

 private:
  quorix::testing::TempFolder folder_;
  qs::ServerContext context_;
  std::string database_;
};

GeneratedDatabase& databaseOf(int pcs) {
  static std::map<int, std::unique_ptr<GeneratedDatabase>> made;
  std::unique_ptr<GeneratedDatabase>& database = made[pcs];
  if (!database) database = std::make_unique<GeneratedDatabase>(pcs);
  return *database;
}

void reportPeakMemory(benchmark::State& state) {
  state.counters["peak_rss_MB"] = static_cast<double>(platform::peakResidentBytes()) / (1024.0 * 1024.0);
}

void BM_ReadRecordFiles(benchmark::State& state) {
  GeneratedDatabase& database = databaseOf(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::string> names;
    (void)platform::listFolderNames(database.database(), names);
    std::vector<std::uint8_t> record;
    bytes = 0;
    for (const std::string& name : names) {
      (void)platform::readWholeFile(database.database() + name, quorix::kMaxMachineRecordFileBytes, record);
      bytes += record.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MB_read"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  reportPeakMemory(state);
}

void BM_BuildSoftwareTable(benchmark::State& state) {
  GeneratedDatabase& database = databaseOf(static_cast<int>(state.range(0)));
  std::size_t titles = 0;
  for (auto _ : state) {
    qs::SoftwareList list;
    if (qs::BuildSoftwareInfoList(database.context(), database.database(), list) != 0) {
      state.SkipWithError("the build failed");
      return;
    }
    titles = list.size();
  }
  state.counters["titles"] = static_cast<double>(titles);
  reportPeakMemory(state);
}

void BM_RefreshSoftwareTable(benchmark::State& state) {
  GeneratedDatabase& database = databaseOf(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::uint32_t result = qs::RefreshSoftwareTable(
        database.context(), [&](const qs::SoftwareList&, const std::vector<std::uint8_t>& file) {
          bytes = file.size();
          return true;
        });
    if (result != 0) {
      state.SkipWithError("the refresh failed");
      return;
    }
  }
  state.counters["swinfo_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  reportPeakMemory(state);
}

// The fastest of the repetitions (--benchmark_repetitions) is the one least
// disturbed by whatever else the machine runs.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_ReadRecordFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_BuildSoftwareTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_RefreshSoftwareTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
