// The host services of the running system (see system_root.h).
#pragma once

#include <vector>

#include "system_root.h"

namespace quorix::hardware {

// The spooler's printers through libcups.
std::vector<PrinterFacts> listCupsPrinters();

}  // namespace quorix::hardware
