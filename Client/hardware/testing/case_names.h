// Rows of the test tables carry a name. GoogleTest prints a parameter it
// has no printer for byte by byte, padding included, which memcheck reports
// as a read of uninitialised memory; this printer prints the row's name.
// A test file brings it in with `using testing::PrintTo;` in the namespace of
// its rows. A row named in words ("a printer added") gives its test the
// name with every other character made "_" (rowNameOfTest).
#pragma once

#include <cctype>
#include <ostream>
#include <string>

namespace quorix::hardware::testing {

template <typename Row>
  requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

// For INSTANTIATE_TEST_SUITE_P: the row's name as a test name.
inline constexpr auto rowNameOfTest = [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
};

}  // namespace quorix::hardware::testing
