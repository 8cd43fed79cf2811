// Processor facts: identifier and vendor from /proc/cpuinfo, the number of
// logical processors, and the clock rate measured with the time-stamp
// counter.
//
// A cpuinfo that cannot be read stands for a missing processor description:
// identifier and vendor stay null. A readable cpuinfo without a field gives
// the empty text for it.
//
// What the files say changes only when a processor comes or goes (online or
// offline), which is a device event: it is kept until the services report
// one (kept_readings.h). The clock rate is the services' own, once per run.
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "collectors.h"
#include "kept_readings.h"
#include "library_heap.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

constexpr std::size_t kSpeedTextSize = 15;

// A field of the first processor's block: every block repeats the same
// description, and a machine with hundreds of processors has a long file.
std::string firstField(std::string_view cpuinfo, std::string_view wanted, bool& found) {
  std::string value;
  found = false;
  const std::string_view firstBlock = cpuinfo.substr(0, cpuinfo.find("\n\n"));
  forEachLine(firstBlock, [&](std::string_view line) {
    std::string_view key;
    std::string_view text;
    if (!found && splitField(line, ':', key, text) && key == wanted) {
      value.assign(text);
      found = true;
    }
  });
  return value;
}

std::uint32_t countProcessors(const SystemRoot& root, std::string_view cpuinfo) {
  std::uint32_t count = 0;
  forEachLine(cpuinfo, [&](std::string_view line) {
    std::string_view key;
    std::string_view value;
    std::uint64_t number = 0;
    if (splitField(line, ':', key, value) && key == "processor" && parseUnsigned(value, number)) {
      ++count;
    }
  });
  if (count > 0) return count;
  // "0-7" or "0,2-3": the online processors.
  std::string online;
  if (root.readLine("/sys/devices/system/cpu/online", online)) {
    std::string_view rest = trimSpace(online);
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const std::string_view range = rest.substr(0, comma);
      std::string_view low = range;
      std::string_view high = range;
      if (const std::size_t dash = range.find('-'); dash != std::string_view::npos) {
        low = range.substr(0, dash);
        high = range.substr(dash + 1);
      }
      std::uint64_t from = 0;
      std::uint64_t to = 0;
      if (parseUnsigned(low, from) && parseUnsigned(high, to) && to >= from && to - from < 65536) {
        count += static_cast<std::uint32_t>(to - from + 1);
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return count > 0 ? count : 1;  // the code runs on at least one
}

// The rate the files give, for a processor without a counter the library
// can read: the highest frequency the kernel knows, else the current one
// that cpuinfo reports; 0 when neither does.
std::uint32_t clockRateFromFiles(const SystemRoot& root, std::string_view cpuinfo) {
  std::string text;
  std::uint64_t kHz = 0;
  if (root.readLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", text) &&
      parseUnsigned(trimSpace(text), kHz)) {
    return static_cast<std::uint32_t>(kHz / 1000);
  }
  bool found = false;
  const std::string mhz = firstField(cpuinfo, "cpu MHz", found);
  if (found) {
    const std::string_view whole = std::string_view(mhz).substr(0, mhz.find('.'));
    std::uint64_t value = 0;
    if (parseUnsigned(whole, value) && value <= 0xFFFFFFFFu) return static_cast<std::uint32_t>(value);
  }
  return 0;
}

// What the files say of the processors, the clock rate they give beside it.
struct ProcessorFiles {
  ProcessorFacts facts;
  std::uint32_t fileClockMHz = 0;
};

ProcessorFiles readProcessorFiles(const SystemRoot& root) {
  ProcessorFiles files;
  ProcessorFacts& facts = files.facts;
  std::string cpuinfo;
  const bool readable = root.readFile("/proc/cpuinfo", cpuinfo, 16u << 20);
  if (readable) {
    bool hasFamily = false;
    bool hasModel = false;
    bool hasStepping = false;
    const std::string family = firstField(cpuinfo, "cpu family", hasFamily);
    const std::string model = firstField(cpuinfo, "model", hasModel);
    const std::string stepping = firstField(cpuinfo, "stepping", hasStepping);
    if (hasFamily && hasModel && hasStepping) {
      facts.identifier = "x86 Family " + family + " Model " + model + " Stepping " + stepping;
    } else {
      // Other architectures name the processor in one of these fields.
      facts.identifier = std::string();
      for (const char* key : {"model name", "Processor", "cpu model", "cpu"}) {
        bool found = false;
        std::string value = firstField(cpuinfo, key, found);
        if (found) {
          facts.identifier = std::move(value);
          break;
        }
      }
    }
    bool hasVendor = false;
    facts.vendor = firstField(cpuinfo, "vendor_id", hasVendor);
  }
  facts.processorCount = countProcessors(root, cpuinfo);
  files.fileClockMHz = clockRateFromFiles(root, cpuinfo);
  return files;
}

}  // namespace

ProcessorFacts readProcessorFacts(const SystemRoot& root) {
  static KeptUntilChange<std::uint64_t, ProcessorFiles> kept;
  const std::shared_ptr<const ProcessorFiles> files =
      kept.get(root, root.services().deviceGeneration(), [&] { return readProcessorFiles(root); });
  ProcessorFacts facts = files->facts;
  const std::optional<std::uint32_t> measured = root.services().measureTimeStampMHz();
  facts.clockMHz = measured ? *measured : files->fileClockMHz;
  return facts;
}

int collectProcessorDetails(const SystemRoot& root, ProcessorDetails* details) {
  if (details == nullptr) return 0;
  details->identifier = nullptr;
  details->speed = nullptr;
  details->vendor = nullptr;
  const ProcessorFacts facts = readProcessorFacts(root);
  details->numberOfProcessors = facts.processorCount;

  details->speed = static_cast<char*>(allocateZeroed(kSpeedTextSize));
  if (details->speed == nullptr) return 0;
  if (facts.identifier) {
    details->identifier = allocateText(*facts.identifier);
    if (details->identifier == nullptr) return 0;
  }
  if (facts.vendor) {
    details->vendor = allocateText(*facts.vendor);
    if (details->vendor == nullptr) return 0;
  }
  // The largest int, "2147483647 MHz", still fits the 15 bytes.
  const int mhz = facts.clockMHz > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX
                                                                       : static_cast<int>(facts.clockMHz);
  const std::string speed = decimalText(static_cast<std::uint64_t>(mhz)) + " MHz";
  std::memcpy(details->speed, speed.c_str(), speed.size() + 1);
  return 1;
}

void releaseProcessorDetails(ProcessorDetails* details) {
  if (details == nullptr) return;
  details->identifier = released(details->identifier);
  details->speed = released(details->speed);
  details->vendor = released(details->vendor);
}

}  // namespace quorix::hardware
