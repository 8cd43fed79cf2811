// Printers: the spooler's printers in its order, each with its port, its
// location word and one status text. The spooler's list is kept until the
// print service's files tell of a change (printer_events.h).
#include <cstdio>
#include <string>

#include "collectors.h"
#include "kept_readings.h"
#include "library_heap.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

// Status and attribute bits, in the values the status table was written for.
constexpr std::uint32_t kStatusPaused = 0x1;
constexpr std::uint32_t kStatusError = 0x2;
constexpr std::uint32_t kStatusPaperJam = 0x8;
constexpr std::uint32_t kStatusPaperOut = 0x10;
constexpr std::uint32_t kStatusPrinting = 0x400;
constexpr std::uint32_t kStatusOutputBinFull = 0x800;
constexpr std::uint32_t kStatusNotAvailable = 0x1000;
constexpr std::uint32_t kStatusWaiting = 0x2000;
constexpr std::uint32_t kStatusProcessing = 0x4000;
constexpr std::uint32_t kStatusUserIntervention = 0x100000;
constexpr std::uint32_t kStatusDoorOpen = 0x400000;

constexpr std::uint32_t kAttributeNetwork = 0x10;
constexpr std::uint32_t kAttributeLocal = 0x40;

struct StatusRow {
  std::uint32_t mask;
  const char* text;
};

// The first row whose mask meets the status wins.
constexpr StatusRow kStatusTable[] = {
    {0x1002120, "Ready"},  {0x4604, "Busy"},           {0x78085B, "Error"},
    {0x1000, "Not Available"}, {0x18000, "Initializing"},
};

struct ReasonRow {
  std::string_view keyword;
  std::uint32_t bits;
};

constexpr ReasonRow kReasonTable[] = {
    {"media-empty", kStatusPaperOut},   {"media-needed", kStatusPaperOut},
    {"media-jam", kStatusPaperJam},     {"door-open", kStatusDoorOpen},
    {"cover-open", kStatusDoorOpen},    {"output-area-full", kStatusOutputBinFull},
    {"offline", kStatusNotAvailable},   {"shutdown", kStatusNotAvailable},
    {"paused", kStatusPaused},          {"moving-to-paused", kStatusPaused},
    {"toner-empty", kStatusUserIntervention}, {"marker-supply-empty", kStatusUserIntervention},
};

// Printer-type bits of the spooler: a remote queue, a queue found on the
// network.
constexpr std::uint32_t kCupsTypeRemote = 0x2;
constexpr std::uint32_t kCupsTypeDiscovered = 0x1000000;

void releasePrinterChain(PrinterDetails* node) {
  releaseChain(node, [](PrinterDetails& printer) {
    releaseBlock(printer.name);
    releaseBlock(printer.port);
  });
}

}  // namespace

const char* printerStatusText(std::uint32_t status) {
  for (const StatusRow& row : kStatusTable) {
    if ((status & row.mask) != 0) return row.text;
  }
  return "Unknown";
}

const char* printerLocationText(std::uint32_t attributes) {
  if ((attributes & kAttributeNetwork) != 0) return "Network";
  if ((attributes & kAttributeLocal) != 0) return "Local";
  return "";
}

std::uint32_t printerStatusFromCups(int state, std::string_view reasons) {
  std::uint32_t bits = 0;
  // "media-empty-error,door-open-report": each reason, its severity suffix
  // dropped; a reported error the table does not name is a general error.
  while (!reasons.empty()) {
    const std::size_t end = reasons.find_first_of(", ");
    std::string_view reason = reasons.substr(0, end);
    reasons = end == std::string_view::npos ? std::string_view() : reasons.substr(end + 1);
    if (reason.empty() || reason == "none") continue;
    bool isError = false;
    for (std::string_view suffix : {"-report", "-warning", "-error"}) {
      if (reason.ends_with(suffix)) {
        isError = suffix == "-error";
        reason.remove_suffix(suffix.size());
        break;
      }
    }
    std::uint32_t reasonBits = 0;
    for (const ReasonRow& row : kReasonTable) {
      if (reason == row.keyword) reasonBits = row.bits;
    }
    if (reasonBits == 0 && isError) reasonBits = kStatusError;
    bits |= reasonBits;
  }
  switch (state) {
    case 3:  // idle: waiting for work, unless a reason says otherwise
      if (bits == 0) bits = kStatusWaiting;
      break;
    case 4:  // processing
      bits |= kStatusPrinting | kStatusProcessing;
      break;
    case 5:  // stopped
      bits |= kStatusPaused;
      break;
    default:
      break;
  }
  return bits;
}

std::uint32_t printerAttributesFromCups(std::uint32_t printerType) {
  return (printerType & (kCupsTypeRemote | kCupsTypeDiscovered)) != 0 ? kAttributeNetwork
                                                                      : kAttributeLocal;
}

std::shared_ptr<const std::vector<PrinterFacts>> keptPrinters(const SystemRoot& root) {
  static KeptUntilChange<std::uint64_t, std::vector<PrinterFacts>> kept;
  return kept.get(root, root.services().printerGeneration(), [&] { return root.services().listPrinters(); });
}

int collectPrinterDetails(const SystemRoot& root, PrinterDetails** head) {
  if (head == nullptr) return 0;
  const std::shared_ptr<const std::vector<PrinterFacts>> kept = keptPrinters(root);
  const std::vector<PrinterFacts>& printers = *kept;
  PrinterDetails* first = nullptr;
  PrinterDetails* last = nullptr;
  int count = 0;
  for (const PrinterFacts& printer : printers) {
    auto* node = static_cast<PrinterDetails*>(allocateZeroed(sizeof(PrinterDetails)));
    if (node != nullptr) {
      linkAtEnd(first, last, node);
    }
    const char* location = printerLocationText(printer.attributes);
    if (node != nullptr) {
      node->name = allocateText(printer.name, printer.name.size() + 2);
      node->port = allocateText(location[0] != '\0' ? std::string_view(printer.port) : "",
                                printer.port.size() + 2);
    }
    if (node == nullptr || node->name == nullptr || node->port == nullptr) {
      releasePrinterChain(first);
      return 0;
    }
    copyToField(node->location, sizeof node->location, location);
    copyToField(node->status, sizeof node->status, printerStatusText(printer.status));
    ++count;
  }
  *head = first;
  return count;
}

void releasePrinterDetails(PrinterDetails** head) {
  if (head == nullptr) return;
  releasePrinterChain(*head);
  *head = nullptr;
}

}  // namespace quorix::hardware
