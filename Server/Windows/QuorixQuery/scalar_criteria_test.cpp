// Criteria 1 to 17, 20 and 21 through the library's interface: text
// patterns with case and wildcards, and the exact numeric rules.
#include "Server/Windows/QuorixQuery/testing/query_folder_test.h"

namespace quorix::query::testing {
namespace {

class ScalarCriteria : public QueryFolderTest<ScalarCriteria> {
 public:
  static std::vector<std::pair<std::string, TestMachine>> Machines() {
    TestMachine alpha;  // the defaults: Windows 2000, 733 MHz, one processor, 256 MB
    alpha.computerName = "ALPHA";
    alpha.userName = "anna";
    alpha.ipAddress = "198.18.0.10";

    TestMachine beta;
    beta.processorName = "x86 Family 15 Model 2 Stepping 7";
    beta.processorSpeed = "1700 MHz";
    beta.processorVendor = "AuthenticAMD";
    beta.processorCount = 2;
    beta.memoryMb = 255.99f;
    beta.windowsName = "Windows XP";
    beta.majorVersion = 5;
    beta.minorVersion = 1;
    beta.buildNumber = 2600;
    beta.servicePack = "";
    beta.organization = "";
    beta.productKey = "[KEY]-1";
    beta.computerName = "BETA";
    beta.userName = "bert";
    beta.ipAddress = "198.18.0.11";
    beta.upTime = "12 Days,  0 Hours,  1 Minutes";
    beta.deviceClasses = {{"Net", {}}, {"Ports", {}}};

    TestMachine gamma;
    gamma.windowsName = "Windows 98";
    gamma.majorVersion = 4;
    gamma.minorVersion = 10;
    gamma.buildNumber = 0xFFFFFFFFu;
    gamma.processorCount = 0;
    gamma.memoryMb = 64.0f;
    gamma.computerName = "gamma-pc";
    gamma.userName = "Carl";
    gamma.ipAddress = "198.18.0.120";
    gamma.owner = "Carl*Owner";
    gamma.deviceClasses = {{"Net", {}}};
    return {{"alpha", alpha}, {"beta", beta}, {"gamma", gamma}};
  }
};

TEST_P(ScalarCriteria, GivesTheExactResult) { checkRow(); }

INSTANTIATE_TEST_SUITE_P(
    TextPatterns, ScalarCriteria,
    ::testing::Values(
        QueryRow{"WindowsPrefixInLowerCase", [](TestQuery& q) { q.windowsName = "windows 2*"; }, "alpha"},
        QueryRow{"WindowsPartMustMatchWhole", [](TestQuery& q) { q.windowsName = "2000"; }, ""},
        QueryRow{"WindowsQuestionMarks", [](TestQuery& q) { q.windowsName = "Windows ??"; }, "beta;gamma"},
        QueryRow{"WindowsSet", [](TestQuery& q) { q.windowsName = "windows [0-9]*"; }, "alpha;gamma"},
        QueryRow{"WindowsNegatedSet", [](TestQuery& q) { q.windowsName = "Windows [!0-9]*"; }, "beta"},
        QueryRow{"WindowsTrailingBackslash", [](TestQuery& q) { q.windowsName = "Windows 2000\\"; }, ""},
        QueryRow{"ProcessorNameMiddle", [](TestQuery& q) { q.processorName = "*model 8*"; }, "alpha;gamma"},
        QueryRow{"ProcessorSpeedWithUnit", [](TestQuery& q) { q.processorSpeed = "733 MHz"; }, "alpha;gamma"},
        QueryRow{"ProcessorVendor", [](TestQuery& q) { q.processorVendor = "genuine*"; }, "alpha;gamma"},
        QueryRow{"EmptyTokenMatchesEmptyField", [](TestQuery& q) { q.servicePack = ""; }, "beta"},
        QueryRow{"EmptyOrganization", [](TestQuery& q) { q.organization = ""; }, "beta"},
        QueryRow{"ProductId", [](TestQuery& q) { q.productId = "51873-OEM-*"; }, "alpha;beta;gamma"},
        QueryRow{"BracketsInFieldNeedEscapes", [](TestQuery& q) { q.productKey = "\\[key]-?"; }, "beta"},
        QueryRow{"EscapedStarIsLiteral", [](TestQuery& q) { q.owner = "carl\\*owner"; }, "gamma"},
        QueryRow{"IpAddressOneCharacter", [](TestQuery& q) { q.ipAddress = "198.18.0.1?"; }, "alpha;beta"},
        QueryRow{"ComputerNameSuffix", [](TestQuery& q) { q.computerName = "*-PC"; }, "gamma"},
        QueryRow{"UserNameFoldsCase", [](TestQuery& q) { q.userName = "CARL"; }, "gamma"},
        QueryRow{"UpTimeAnyDays", [](TestQuery& q) { q.upTime = "*days*"; }, "alpha;beta;gamma"},
        QueryRow{"UpTimeAsTheClientTypesIt",
                 [](TestQuery& q) { q.upTime = " 3 Days,  5 Hours, 12 Minutes"; }, "alpha;gamma"},
        QueryRow{"TwoCriteriaBothHold",
                 [](TestQuery& q) {
                   q.windowsName = "Windows*";
                   q.userName = "b*";
                 },
                 "beta"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    NumericRules, ScalarCriteria,
    ::testing::Values(
        QueryRow{"ProcessorCount", [](TestQuery& q) { q.processorCount = "2"; }, "beta"},
        QueryRow{"ProcessorCountLow16Bits", [](TestQuery& q) { q.processorCount = "65537"; }, "alpha"},
        QueryRow{"ProcessorCountZero", [](TestQuery& q) { q.processorCount = "0"; }, "gamma"},
        QueryRow{"ProcessorCountEmptyIsZero", [](TestQuery& q) { q.processorCount = ""; }, "gamma"},
        QueryRow{"MemoryExact", [](TestQuery& q) { q.memoryMb = "256"; }, "alpha"},
        QueryRow{"MemoryFraction", [](TestQuery& q) { q.memoryMb = "255.99"; }, "beta"},
        QueryRow{"MemoryIsNotRounded", [](TestQuery& q) { q.memoryMb = "255.98"; }, ""},
        QueryRow{"MemoryOtherSpelling", [](TestQuery& q) { q.memoryMb = "0256.0"; }, "alpha"},
        QueryRow{"MajorVersion", [](TestQuery& q) { q.majorVersion = "5"; }, "alpha;beta"},
        QueryRow{"MinorVersionWithTrailingText", [](TestQuery& q) { q.minorVersion = " 1 xyz"; }, "beta"},
        QueryRow{"BuildNumber", [](TestQuery& q) { q.buildNumber = "2600"; }, "beta"},
        QueryRow{"BuildNumberAll32Bits", [](TestQuery& q) { q.buildNumber = "-1"; }, "gamma"},
        QueryRow{"BuildNumberNoNumberIsZero", [](TestQuery& q) { q.buildNumber = "abc"; }, ""},
        QueryRow{"DeviceClassCount", [](TestQuery& q) { q.deviceClassCount = "2"; }, "beta"},
        QueryRow{"DeviceClassCountZero", [](TestQuery& q) { q.deviceClassCount = "0"; }, "alpha"},
        QueryRow{"DeviceClassCountEmptyIsZero", [](TestQuery& q) { q.deviceClassCount = ""; }, "alpha"},
        QueryRow{"DeviceClassCount8Bits", [](TestQuery& q) { q.deviceClassCount = "257"; }, "gamma"}),
    RowName);

}  // namespace
}  // namespace quorix::query::testing
