// Criterion 19 through the library's interface: counts, the printer type
// that binds name, port, status and count to the same printer, and the
// attribute byte.
#include "Server/Windows/QuorixQuery/testing/query_folder_test.h"

namespace quorix::query::testing {
namespace {

class PrinterCriteria : public QueryFolderTest<PrinterCriteria> {
 public:
  static std::vector<std::pair<std::string, TestMachine>> Machines() {
    TestMachine p1;
    p1.printers = {{"HP LaserJet 4", "LPT1:", 0, "Local", "Ready"},
                   {"\\\\srv\\Canon", "\\\\srv\\Canon", 5, "Network", "Busy"}};
    TestMachine p2;
    p2.printers = {{"hp deskjet", "USB001", 1, "Network", "Ready"}, {"Epson", "LPT1:", 0, "Local", "Error"}};
    TestMachine p3;
    TestMachine p4;
    p4.printers = {{"Lexmark", "LPT2:", 2, "Network", "Ready"},
                   {"Brother", "IP_1", 3, "Network", "Ready"},
                   {"Generic", "FILE:", 0, "", "Unknown"}};
    return {{"p1", p1}, {"p2", p2}, {"p3", p3}, {"p4", p4}};
  }
};

TEST_P(PrinterCriteria, GivesTheExactResult) { checkRow(); }

INSTANTIATE_TEST_SUITE_P(
    Qualified, PrinterCriteria,
    ::testing::Values(
        QueryRow{"NameAlone", [](TestQuery& q) { q.printerName = "hp*"; }, "p1;p2"},
        QueryRow{"NameAndTypeOnTheSamePrinter",
                 [](TestQuery& q) {
                   q.printerName = "hp*";
                   q.printerType = "Local";
                 },
                 "p1"},
        QueryRow{"TypeAloneFoldsCase", [](TestQuery& q) { q.printerType = "network"; }, "p1;p2;p4"},
        QueryRow{"EmptyTypeMatchesEmptyLocation", [](TestQuery& q) { q.printerType = ""; }, "p4"},
        QueryRow{"BackslashesOfAShareAreEscapes", [](TestQuery& q) { q.printerName = "\\\\srv\\Canon"; }, ""},
        QueryRow{"DoubledBackslashesMatchAShare",
                 [](TestQuery& q) { q.printerName = "\\\\\\\\srv\\\\canon"; }, "p1"},
        QueryRow{"StarsStandForBackslashes", [](TestQuery& q) { q.printerName = "*srv*Canon"; }, "p1"},
        QueryRow{"Port", [](TestQuery& q) { q.printerPort = "lpt1:"; }, "p1;p2"},
        QueryRow{"PortAndTypeOnTheSamePrinter",
                 [](TestQuery& q) {
                   q.printerPort = "LPT1:";
                   q.printerType = "Network";
                 },
                 ""},
        QueryRow{"StatusAndType",
                 [](TestQuery& q) {
                   q.printerStatus = "ready";
                   q.printerType = "Network";
                 },
                 "p2;p4"},
        QueryRow{"Status", [](TestQuery& q) { q.printerStatus = "error"; }, "p2"},
        QueryRow{"AttributeByteZero", [](TestQuery& q) { q.printerAttribute = 0; }, "p1;p2;p4"},
        QueryRow{"AttributeByte", [](TestQuery& q) { q.printerAttribute = 5; }, "p1"},
        QueryRow{"AttributeByteKeepsTheTypeFilter",
                 [](TestQuery& q) {
                   q.printerAttribute = 0;
                   q.printerType = "";
                 },
                 "p4"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Counts, PrinterCriteria,
    ::testing::Values(
        QueryRow{"CountOfAnyType", [](TestQuery& q) { q.printerCount = "2"; }, "p1;p2"},
        QueryRow{"CountOfOneType",
                 [](TestQuery& q) {
                   q.printerCount = "2";
                   q.printerType = "Network";
                 },
                 "p4"},
        QueryRow{"CountOfOneTypeFoldsCase",
                 [](TestQuery& q) {
                   q.printerCount = "1";
                   q.printerType = "network";
                 },
                 "p1;p2"},
        QueryRow{"CountZeroAppliesNothingTypeRuns",
                 [](TestQuery& q) {
                   q.printerCount = "0";
                   q.printerType = "Local";
                 },
                 "p1;p2"},
        QueryRow{"Count259Is3", [](TestQuery& q) { q.printerCount = "259"; }, "p4"}),
    RowName);

}  // namespace
}  // namespace quorix::query::testing
