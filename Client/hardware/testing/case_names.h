// Rows of the test tables carry a name. GoogleTest prints a parameter it
// has no printer for byte by byte, padding included, which memcheck reports
// as a read of uninitialised memory; this printer prints the row's name.
// A test file brings it in with `using testing::PrintTo;` in the namespace of
// its rows.
#pragma once

#include <ostream>

namespace quorix::hardware::testing {

template <typename Row>
  requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

}  // namespace quorix::hardware::testing
