// The spooler seam of the real host services: the printer queues that the
// local print service (through libcups) knows. A print service that is not
// running gives no queues, which is an empty list and not an error.
#include <cups/cups.h>

#include <string>
#include <vector>

#include "real_host_services.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

// The spooler's list, released however the copy ends.
struct DestinationList {
  cups_dest_t* dests = nullptr;
  int count = 0;
  DestinationList() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
  ~DestinationList() { cupsFreeDests(count, dests); }
  DestinationList(const DestinationList&) = delete;
  DestinationList& operator=(const DestinationList&) = delete;
};

}  // namespace

std::vector<PrinterFacts> listCupsPrinters() {
  std::vector<PrinterFacts> printers;
  const DestinationList list;
  for (int i = 0; i < list.count; ++i) {
    const cups_dest_t& dest = list.dests[i];
    // Instances are option sets of one queue, not printers of their own.
    if (dest.instance != nullptr || dest.name == nullptr) continue;
    const auto option = [&dest](const char* name) -> std::string_view {
      const char* value = cupsGetOption(name, dest.num_options, dest.options);
      return value != nullptr ? std::string_view(value) : std::string_view();
    };
    std::uint64_t type = 0;
    std::uint64_t state = 0;
    parseUnsigned(option("printer-type"), type);
    parseUnsigned(option("printer-state"), state);

    PrinterFacts printer;
    printer.name = dest.name;
    printer.attributes = printerAttributesFromCups(static_cast<std::uint32_t>(type));
    std::string_view port = option("device-uri");
    if (port.empty()) port = option("printer-uri-supported");
    printer.port.assign(port);
    printer.status = printerStatusFromCups(static_cast<int>(state), option("printer-state-reasons"));
    printers.push_back(std::move(printer));
  }
  return printers;
}

}  // namespace quorix::hardware
