// The host services of the running system (see system_root.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "system_root.h"

namespace quorix::hardware {

// The running kernel's release text, asked of the kernel by the first
// caller only: it stays the same for the life of the process. nullopt when
// it cannot be asked. Any thread.
const std::optional<std::string>& realKernelRelease();
// How many times the kernel was asked: 1 once any caller has asked.
unsigned realKernelReleaseQuestions();

// The spooler's printers through libcups.
std::vector<PrinterFacts> listCupsPrinters();

}  // namespace quorix::hardware
