// Times QuorixQueryMachineInfo as the server calls it: one query buffer, the
// ";"-joined names of every record file of the folder, and the files already
// in the page cache (the first, untimed run reads them in).
//
// Each machine has a realistic record: three drives, two printers, a dozen
// device classes with some forty devices, and 250 to 350 installed programs
// (records of about 10 KB). Nine machines in ten pass the hardware criteria,
// so the software patterns walk most machines' program lists.
#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using quorix::query::testing::BuildQueryBuffer;
using quorix::query::testing::TestDeviceClass;
using quorix::query::testing::TestMachine;
using quorix::query::testing::TestQuery;
using quorix::query::testing::WriteMachine;
using quorix::testing::TempFolder;

const char* const kVendors[] = {"Microsoft", "Adobe", "Corel", "Symantec", "Macromedia", "Intel",
                                "Realtek", "Sun Microsystems", "Apple", "Nero AG", "WinZip Computing",
                                "Mozilla", "Citrix", "Autodesk", "Lotus", "Hewlett-Packard"};
const char* const kProducts[] = {"Reader", "Office", "Update Service", "Runtime", "Player", "Toolkit",
                                 "Viewer", "Driver Package", "Security Center", "Help Viewer", "SDK",
                                 "Language Pack", "Client", "Plug-in", "Studio", "Workstation"};

std::vector<std::string> softwareTitles(std::mt19937& random, bool withOffice) {
  std::uniform_int_distribution<int> count(250, 350);
  std::uniform_int_distribution<int> vendor(0, std::size(kVendors) - 1);
  std::uniform_int_distribution<int> product(0, std::size(kProducts) - 1);
  std::uniform_int_distribution<int> version(1, 2000);
  std::vector<std::string> titles;
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    titles.push_back(std::string(kVendors[vendor(random)]) + " " + kProducts[product(random)] + " " +
                     std::to_string(version(random)) + "." + std::to_string(version(random)));
  }
  if (withOffice) titles.push_back("Microsoft Office Professional 2000");
  std::sort(titles.begin(), titles.end());
  return titles;
}

TestMachine realisticMachine(int index, std::mt19937& random) {
  TestMachine m;
  char name[32];
  std::snprintf(name, sizeof name, "PC-%05d", index);
  m.computerName = name;
  m.userName = "user" + std::to_string(index);
  m.ipAddress = "198.18." + std::to_string(index / 250) + "." + std::to_string(index % 250);
  const bool passesHardware = index % 10 != 0;
  m.windowsName = passesHardware ? "Windows 2000" : "Windows XP";
  m.memoryMb = 256.0f;
  m.drives = {{"A:", 0, 0, "Floppy Drive"},
              {"C:", 37.2529f, 12.5f + static_cast<float>(index % 7), "Hard Drive"},
              {"D:", 0, 0, "CD-ROM Drive"}};
  m.printers = {{"HP LaserJet 4050", "LPT1:", 0, "Local", "Ready"},
                {"\\\\print01\\Floor2", "\\\\print01\\Floor2", 0, "Network", "Ready"}};
  const char* const classes[] = {"System", "Display", "Net", "Ports", "Keyboard", "Mouse",
                                 "DiskDrive", "CDROM", "Media", "USB", "Monitor", "hdc"};
  for (const char* className : classes) {
    TestDeviceClass c{className, {}};
    for (int d = 0; d < 3; ++d) {
      c.devices.push_back({std::string(className) + " device " + std::to_string(d), "",
                           "(Standard system devices)", 0, 0x0B});
    }
    m.deviceClasses.push_back(c);
  }
  m.deviceClasses[2].devices[0].description = "Intel(R) PRO/100 VE Network Connection";
  m.software = softwareTitles(random, index % 2 == 0);
  m.software.push_back("Adobe Acrobat Reader 5.0.5");
  return m;
}

struct Database {
  TempFolder folder;
  std::string machineList;
};

Database& databaseOf(int machines) {
  static std::map<int, std::unique_ptr<Database>> databases;
  std::unique_ptr<Database>& database = databases[machines];
  if (!database) {
    database = std::make_unique<Database>();
    std::mt19937 random(static_cast<std::mt19937::result_type>(machines));
    for (int i = 0; i < machines; ++i) {
      const TestMachine m = realisticMachine(i, random);
      const std::string name = "pc-" + std::to_string(i);
      if (!WriteMachine(database->folder, name, m)) std::abort();
      database->machineList += (i == 0 ? "" : ";") + name;
    }
  }
  return *database;
}

// Windows name, memory size, processor speed, a drive letter of a given type
// and a device description in its class; Office and a reader installed.
std::vector<std::uint8_t> benchmarkQuery() {
  TestQuery q;
  q.windowsName = "windows 2*";
  q.memoryMb = "256";
  q.processorSpeed = "733 MHz";
  q.driveLetter = "c:";
  q.driveType = "Hard*";
  q.deviceClass = "net";
  q.deviceDescription = "*PRO/100*";
  q.software = {"Microsoft Office*", "*acrobat reader*"};
  return BuildQueryBuffer(q);
}

void BM_QueryFiveCriteriaTwoPatterns(benchmark::State& state) {
  Database& database = databaseOf(static_cast<int>(state.range(0)));
  if (QuorixQueryInitialize(database.folder.path().c_str()) != 0) {
    state.SkipWithError("initialize failed");
    return;
  }
  const std::vector<std::uint8_t> query = benchmarkQuery();
  const auto length = static_cast<std::uint32_t>(query.size());
  const char* warm = QuorixQueryMachineInfo(query.data(), length, database.machineList.c_str());
  if (warm == nullptr) {
    state.SkipWithError("query failed");
    return;
  }
  const std::string result = warm;
  for (auto _ : state) {
    const char* answer = QuorixQueryMachineInfo(query.data(), length, database.machineList.c_str());
    benchmark::DoNotOptimize(answer);
  }
  state.counters["matches"] = static_cast<double>(std::count(result.begin(), result.end(), ';') + 1);
  state.counters["machines/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  QuorixQueryCleanup();
}

BENCHMARK(BM_QueryFiveCriteriaTwoPatterns)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
