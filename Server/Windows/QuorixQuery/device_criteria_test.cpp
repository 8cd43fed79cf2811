// Criterion 22 through the library's interface: the device class (exact on
// its own, a folding pattern as a qualifier), counts per class, and the
// device fields bound to a class.
#include "Server/Windows/QuorixQuery/testing/query_folder_test.h"

namespace quorix::query::testing {
namespace {

class DeviceCriteria : public QueryFolderTest<DeviceCriteria> {
 public:
  static std::vector<std::pair<std::string, TestMachine>> Machines() {
    TestMachine d1;
    d1.deviceClasses = {
        {"Net", {{"Intel PRO/100", "LAN", "Intel", 0, 11}}},
        {"Display", {{"VGA", "Std VGA", "(Standard)", 0, 26}, {"S3 Trio", "", "S3", 22, 1}, {"Extra", "", "", 0, 0}}}};
    TestMachine d2;
    d2.deviceClasses = {{"Display", {{"Matrox", "", "Matrox", 0, 11}, {"VGA", "", "(Standard)", 0, 11}}},
                        {"Ports", {{"COM1", "", "(Standard)", 0, 11}, {"LPT1", "", "(Standard)", 0, 11}}}};
    TestMachine d3;
    TestMachine d4;
    d4.deviceClasses = {{"Net", {{"3Com Etherlink", "NIC", "3Com", 0, 11}}},
                        {"Media*", {{"Sound", "", "Creative", 0, 26}}}};
    return {{"d1", d1}, {"d2", d2}, {"d3", d3}, {"d4", d4}};
  }
};

TEST_P(DeviceCriteria, GivesTheExactResult) { checkRow(); }

INSTANTIATE_TEST_SUITE_P(
    Classes, DeviceCriteria,
    ::testing::Values(
        QueryRow{"ClassAloneIsExact", [](TestQuery& q) { q.deviceClass = "Net"; }, "d1;d4"},
        QueryRow{"ClassAloneKeepsCase", [](TestQuery& q) { q.deviceClass = "net"; }, ""},
        QueryRow{"ClassAloneStarIsLiteral", [](TestQuery& q) { q.deviceClass = "Media*"; }, "d4"},
        QueryRow{"ClassAloneNoWildcard", [](TestQuery& q) { q.deviceClass = "Med*"; }, ""},
        QueryRow{"CountPerClass", [](TestQuery& q) { q.deviceCount = "3"; }, "d1"},
        QueryRow{"CountIsNotSummedOverClasses", [](TestQuery& q) { q.deviceCount = "4"; }, ""},
        QueryRow{"CountInOneClass",
                 [](TestQuery& q) {
                   q.deviceCount = "1";
                   q.deviceClass = "Net";
                 },
                 "d1;d4"},
        QueryRow{"CountQualifierFoldsCase",
                 [](TestQuery& q) {
                   q.deviceCount = "2";
                   q.deviceClass = "display";
                 },
                 "d2"},
        QueryRow{"Count257Is1", [](TestQuery& q) { q.deviceCount = "257"; }, "d1;d4"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceCriteria,
    ::testing::Values(
        QueryRow{"Description", [](TestQuery& q) { q.deviceDescription = "intel*"; }, "d1"},
        QueryRow{"DescriptionInItsClass",
                 [](TestQuery& q) {
                   q.deviceDescription = "S3*";
                   q.deviceClass = "Display";
                 },
                 "d1"},
        QueryRow{"DescriptionInAnotherClass",
                 [](TestQuery& q) {
                   q.deviceDescription = "S3*";
                   q.deviceClass = "Net";
                 },
                 ""},
        QueryRow{"ClassQualifierIsAPattern",
                 [](TestQuery& q) {
                   q.deviceDescription = "*";
                   q.deviceFriendlyName = "*";
                   q.deviceManufacturer = "creative";
                   q.deviceClass = "med*";
                 },
                 "d4"},
        QueryRow{"FriendlyName", [](TestQuery& q) { q.deviceFriendlyName = "lan"; }, "d1"},
        QueryRow{"EmptyFriendlyNameInAClass",
                 [](TestQuery& q) {
                   q.deviceFriendlyName = "";
                   q.deviceClass = "Ports";
                 },
                 "d2"},
        QueryRow{"ManufacturerParenthesesAreLiteral",
                 [](TestQuery& q) { q.deviceManufacturer = "(standard)"; }, "d1;d2"},
        QueryRow{"Problem", [](TestQuery& q) { q.deviceProblem = "22"; }, "d1"},
        QueryRow{"ProblemInAnotherClass",
                 [](TestQuery& q) {
                   q.deviceProblem = "22";
                   q.deviceClass = "Net";
                 },
                 ""},
        QueryRow{"StatusInItsClass",
                 [](TestQuery& q) {
                   q.deviceStatus = "11";
                   q.deviceClass = "Net";
                 },
                 "d1;d4"},
        QueryRow{"StatusMustMatchNotJustTheClass",
                 [](TestQuery& q) {
                   q.deviceStatus = "11";
                   q.deviceClass = "Display";
                 },
                 "d2"},
        QueryRow{"CodesOfZeroApplyNothing",
                 [](TestQuery& q) {
                   q.deviceProblem = "0";
                   q.deviceStatus = "";
                 },
                 "d1;d2;d3;d4"}),
    RowName);

}  // namespace
}  // namespace quorix::query::testing
