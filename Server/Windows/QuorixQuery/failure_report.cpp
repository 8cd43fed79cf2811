#include "failure_report.h"

#include <cstdio>
#include <cstring>

namespace quorix::query {

void WriteFailureReport(const char* sourceFile, int line, const char* message, int errorNumber) {
  char buffer[256];
  // The GNU strerror_r returns the text, which need not be in the buffer.
  const char* systemText = strerror_r(errorNumber, buffer, sizeof buffer);
  flockfile(stderr);
  std::fprintf(stderr, "File = %s -- Line = %d\n", sourceFile, line);
  std::fprintf(stderr, "%s: %s\n", message != nullptr ? message : systemText, systemText);
  funlockfile(stderr);
}

void WriteMachineNameAfterReport(NameForm form, std::string_view machine) {
  // No copy: a report may be written because memory ran out.
  const int length = static_cast<int>(machine.size());
  if (form == NameForm::AfterColon) {
    std::printf("  : %.*s", length, machine.data());
  } else {
    std::printf("%.*s", length, machine.data());
  }
}

}  // namespace quorix::query
