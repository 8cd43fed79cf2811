// The query library's failure report: on standard error, first
// "File = %s -- Line = %d\n" with the reporting source file and line, then
// the message, ": ", the system's text for the error number and a line break
// (the form perror gives). Some reports are followed by the machine's name on
// standard output, without a line break. A report never stops a query by
// itself; the caller decides what a failure means.
#pragma once

#include <string_view>

namespace quorix::query {

// A null message stands for the system's text for the error number, which
// then appears twice. Safe to call from several threads at once: the lines
// of one report are not interleaved with another's.
void WriteFailureReport(const char* sourceFile, int line, const char* message, int errorNumber);

// How the machine's name follows a report on standard output.
enum class NameForm {
  AfterColon,  // "  : %s"
  Bare,        // "%s"
};
void WriteMachineNameAfterReport(NameForm form, std::string_view machine);

}  // namespace quorix::query

// Reports from the line where it stands.
#define QUORIX_QUERY_REPORT(message, errorNumber) \
  ::quorix::query::WriteFailureReport(__FILE__, __LINE__, (message), (errorNumber))
