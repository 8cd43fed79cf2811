// The texts a damaged record makes each filter member write: records made
// with the project's writer, cut at the place where one read of the
// member's walk meets the end, queried through the C interface, with what
// the library writes on standard error and standard output.
#include "Server/Windows/QuorixQuery/failed_read.h"

#include "Common/inventory_buffer.h"
#include "Common/machine_record_file.h"
#include "Server/Windows/QuorixQuery/quorixquery2.h"
#include "Server/Windows/QuorixQuery/testing/query_folder_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::query::testing {
namespace {

using quorix::testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// Every text of the machine is unique in its record, so a cut can be placed
// by the text it falls in or next to.
InventoryReport markedMachine() {
  InventoryReport r;
  r.processorIdentifier = "PROCID";
  r.processorSpeed = "SPEED1";
  r.processorVendor = "VENDOR";
  r.processorCount = 1;
  r.memoryMB = 256.0f;
  r.windowsName = "WINNAME";
  r.majorVersion = 5;
  r.minorVersion = 0;
  r.buildNumber = 2195;
  r.servicePack = "SPACK";
  r.productId = "PRODID";
  r.productKey = "PKEY";
  r.registeredOrganization = "ORGAN";
  r.registeredOwner = "OWNER";
  r.ipAddress = "IPADDR";
  r.computerName = "COMPNAME";
  r.userName = "USERNAME";
  r.drives = {{"C:", 9.5f, 1.5f, "Hard Drive"}, {"D:", 0.5f, 0.0f, "CD-ROM Drive"}};
  r.printers = {{"PRN1", "LPT1:", 3, "Local", "Ready"}, {"PRN2", "LPT2:", 4, "Network", "Busy"}};
  r.upTime = "UPTIME";
  r.deviceClasses = {{"CLASSA", {{"DESCA1", "FRIENDA1", "MANUA1", 1, 11}}},
                     {"CLASSB", {{"DESCB1", "FRIENDB1", "MANUB1", 2, 22}, {"DESCB2", "FRIENDB2", "MANUB2", 3, 33}}}};
  r.software = {"PROGA", "PROGB"};
  return r;
}

Bytes markedRecord() {
  Bytes inventory;
  EXPECT_EQ(writeInventoryBuffer(markedMachine(), inventory), InventoryWriteResult::Complete);
  Bytes record;
  EXPECT_TRUE(writeMachineRecordFile(inventory, record));
  return record;
}

// Where the record is cut: a number of bytes from where a text begins (its
// u16 length stands 2 bytes before it) or from where it ends.
struct Cut {
  const char* text;
  int fromEnd;  // -1: from the text's start
  int bytes;
};
// One byte into the text's length: the length cannot be read.
Cut inLength(const char* text) { return {text, -1, -1}; }
// One byte into the text: the length reads, the text runs past the end.
Cut inText(const char* text) { return {text, -1, 1}; }
// `bytes` after the text's end.
Cut after(const char* text, int bytes) { return {text, 0, bytes}; }

Bytes cutRecord(const Cut& cut) {
  Bytes record = markedRecord();
  const std::string all(record.begin(), record.end());
  const std::size_t at = all.find(cut.text);
  EXPECT_NE(at, std::string::npos) << cut.text;
  EXPECT_EQ(all.find(cut.text, at + 1), std::string::npos) << cut.text << " is not unique";
  const std::size_t base = cut.fromEnd < 0 ? at : at + std::string_view(cut.text).size();
  record.resize(base + static_cast<std::size_t>(cut.bytes));
  return record;
}

// A row: the query, as changes to an all-"*" query, the cut, and what the
// library writes: the report's message (empty: no report at all) and what
// follows on standard output.
struct TextRow {
  const char* name;
  std::function<void(TestQuery&)> query;
  Cut cut;
  const char* group;  // "quorixquery1", "2" or "3"
  std::string message;
  const char* out;
};

std::ostream& operator<<(std::ostream& out, const TextRow& row) { return out << row.name; }

// The system's text in place of a message: for a read that meets the end it
// stands twice.
const std::string kSystem = "No data available";

class FailedReadTexts : public ::testing::TestWithParam<TextRow> {
 protected:
  void SetUp() override { ASSERT_EQ(QuorixQueryInitialize(folder.path().c_str()), 0); }
  void TearDown() override { QuorixQueryCleanup(); }

  TempFolder folder;
};

TEST_P(FailedReadTexts, WritesTheTextOfTheReadThatMeetsTheEnd) {
  const TextRow& row = GetParam();
  ASSERT_TRUE(folder.writeFile("cut", cutRecord(row.cut)));
  TestQuery q;
  row.query(q);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const std::optional<std::string> result = RunQuery(q, "cut");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // A damaged record never fails the query: the machine does not pass.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "");
  if (row.message.empty()) {
    EXPECT_EQ(err, "");
  } else {
    const std::regex line(std::string("File = .*") + row.group + "\\.cpp -- Line = [0-9]+\n");
    std::smatch head;
    ASSERT_TRUE(std::regex_search(err, head, line, std::regex_constants::match_continuous)) << err;
    EXPECT_EQ(err.substr(static_cast<std::size_t>(head.length())), row.message + ": " + kSystem + "\n");
  }
  EXPECT_EQ(out, row.out);
}

std::string TextRowName(const ::testing::TestParamInfo<TextRow>& info) { return info.param.name; }

// The second group: each read of each member's walk has its own text.
const auto kProcessorName = [](TestQuery& q) { q.processorName = "x"; };
const auto kProcessorSpeed = [](TestQuery& q) { q.processorSpeed = "x"; };
const auto kProcessorVendor = [](TestQuery& q) { q.processorVendor = "x"; };
const auto kProcessorCount = [](TestQuery& q) { q.processorCount = "1"; };
const auto kMemorySize = [](TestQuery& q) { q.memoryMb = "256"; };
const auto kWindowsName = [](TestQuery& q) { q.windowsName = "x"; };
const auto kMajorVersion = [](TestQuery& q) { q.majorVersion = "5"; };
const auto kMinorVersion = [](TestQuery& q) { q.minorVersion = "0"; };
const auto kBuildNumber = [](TestQuery& q) { q.buildNumber = "2195"; };
const auto kServicePack = [](TestQuery& q) { q.servicePack = "x"; };
const auto kDeviceClass = [](TestQuery& q) { q.deviceClass = "NONE"; };
const auto kDeviceCount = [](TestQuery& q) { q.deviceCount = "9"; };
const auto kDeviceName = [](TestQuery& q) { q.deviceDescription = "x"; };

constexpr const char* kTwo = "quorixquery2";
const char* const kName = "  : cut";

INSTANTIATE_TEST_SUITE_P(
    SecondGroupScalars, FailedReadTexts,
    ::testing::Values(
        TextRow{"ProcessorNameLength", kProcessorName, inLength("PROCID"), kTwo, "Cannot read from the file", ""},
        TextRow{"ProcessorNameText", kProcessorName, inText("PROCID"), kTwo, "Cannot read from the file", ""},
        TextRow{"SpeedFirstLength", kProcessorSpeed, inLength("PROCID"), kTwo, "Cannot read from the file", ""},
        TextRow{"SpeedLength", kProcessorSpeed, inText("PROCID"), kTwo, "Cannot read from the file", ""},
        TextRow{"SpeedText", kProcessorSpeed, inText("SPEED1"), kTwo, "Cannot read from the file", ""},
        TextRow{"VendorFirstLength", kProcessorVendor, inLength("PROCID"), kTwo, "Cannot read from the file", ""},
        TextRow{"VendorSpeedLength", kProcessorVendor, inText("PROCID"), kTwo, "Cannot read the file", ""},
        TextRow{"VendorLength", kProcessorVendor, inText("SPEED1"), kTwo, "Cannot read the value", ""},
        TextRow{"VendorText", kProcessorVendor, inText("VENDOR"), kTwo, kSystem, ""},
        TextRow{"CountFirstLength", kProcessorCount, inLength("PROCID"), kTwo, "Cannot read the value", ""},
        TextRow{"CountSpeedLength", kProcessorCount, inText("PROCID"), kTwo, "Cannot read from the file", ""},
        TextRow{"CountVendorLength", kProcessorCount, inText("SPEED1"), kTwo, "Cannot read the value", ""},
        TextRow{"CountAfterTheVendorSeek", kProcessorCount, inText("VENDOR"), kTwo, "Cannot read from the file ", ""},
        TextRow{"CountValue", kProcessorCount, after("VENDOR", 1), kTwo, "Cannot read from the file ", ""},
        TextRow{"MemoryFirstLength", kMemorySize, inLength("PROCID"), kTwo, "Cannot read from the value", ""},
        TextRow{"MemorySpeedLength", kMemorySize, inText("PROCID"), kTwo, "Cannot read the value", ""},
        TextRow{"MemoryVendorLength", kMemorySize, inText("SPEED1"), kTwo, "Cannot read the value", ""},
        TextRow{"MemoryPastTheCount", kMemorySize, after("VENDOR", 1), kTwo, "Cannot read from the file", ""},
        TextRow{"MemoryValue", kMemorySize, after("VENDOR", 5), kTwo, "Cannot read from the file", ""},
        TextRow{"WindowsFirstLength", kWindowsName, inLength("PROCID"), kTwo, "Cannot read from the file", ""},
        TextRow{"WindowsSpeedLength", kWindowsName, inText("PROCID"), kTwo, "Cannot  read the file", ""},
        TextRow{"WindowsVendorLength", kWindowsName, inText("SPEED1"), kTwo, "Cannot read the file", ""},
        TextRow{"WindowsLengthPastTheNumbers", kWindowsName, after("VENDOR", 3), kTwo, "Cannot read the file", ""},
        TextRow{"WindowsLength", kWindowsName, inLength("WINNAME"), kTwo, "Cannot read the file", ""},
        TextRow{"WindowsText", kWindowsName, inText("WINNAME"), kTwo, "Cannot read the file", ""},
        TextRow{"MajorFirstLength", kMajorVersion, inLength("PROCID"), kTwo, "Cannot read the file", ""},
        TextRow{"MajorWindowsLength", kMajorVersion, inText("VENDOR"), kTwo, "Cannot read the file", ""},
        TextRow{"MajorValue", kMajorVersion, after("WINNAME", 3), kTwo, "Cannot read the file", ""},
        TextRow{"MinorSpeedLength", kMinorVersion, inText("PROCID"), kTwo, "Cannot read the file", ""},
        TextRow{"MinorVendorLength", kMinorVersion, inText("SPEED1"), kTwo, "Cannot read from the file", ""},
        TextRow{"MinorWindowsLength", kMinorVersion, inText("VENDOR"), kTwo, "Cannot read from the file", ""},
        TextRow{"MinorValue", kMinorVersion, after("WINNAME", 5), kTwo, "Cannot read the file", ""},
        TextRow{"BuildVendorLength", kBuildNumber, inText("SPEED1"), kTwo, "cannot read from the file", ""},
        TextRow{"BuildWindowsLength", kBuildNumber, inText("VENDOR"), kTwo, "Cannot read from the file", ""},
        TextRow{"BuildValue", kBuildNumber, inText("WINNAME"), kTwo, "Cannot read from the file", ""},
        TextRow{"ServicePackWindowsLength", kServicePack, after("VENDOR", 0), kTwo, "Cannot read from the file", ""},
        TextRow{"ServicePackLength", kServicePack, inText("WINNAME"), kTwo, "cannot read from the file", ""},
        TextRow{"ServicePackLengthAfterTheNumbers", kServicePack, after("WINNAME", 12), kTwo,
                "cannot read from the file", ""},
        TextRow{"ServicePackText", kServicePack, inText("SPACK"), kTwo, "Cannot read from the file", ""}),
    TextRowName);

// The walk through drives, printers and up time to the classes and their
// devices, for the three device members of the second group.
struct DeviceTexts {
  const char* where;
  Cut cut;
  std::string deviceClass, deviceCount, deviceName;
};

const DeviceTexts kDeviceWalk[] = {
    {"SpeedLength", inText("PROCID"), "Cannot read from the file", "Cannot read from the file", "Cannot read the file"},
    {"DriveCount", after("USERNAME", 0), "Cannot read the value", "Cannot read the value", "Cannot read from the file"},
    {"DriveNameLength", inLength("C:"), "Cannot read the file", "Cannot read the file", "Cannot read the file"},
    {"DriveTypeLength", inText("C:"), "Cannot read the file", "Cannot read the file", "Cannot read the file"},
    {"NextDriveNameLength", inText("Hard Drive"), "Cannot read the file", "Cannot read the file",
     "Cannot read the file"},
    {"PrinterCount", inText("CD-ROM Drive"), "Cannot read the value", "Cannot read the value",
     "Cannot read from the file"},
    {"PrinterPortLength", inText("PRN1"), "Cannot read  the file", "Cannot read the file", "Cannot read the file"},
    {"PrinterLocationLength", inText("LPT1:"), "Cannot read  the file", "Cannot read the file",
     "Cannot read the file"},
    {"PrinterStatusLength", inText("Local"), "Cannot read  the file", "Cannot read the file", "Cannot read the file"},
    {"NextPrinterNameLength", inText("Ready"), "Cannot read  the file", "Cannot read the file",
     "Cannot read the file"},
    {"UpTimeLength", inText("Busy"), "Cannnot read from the file", "Cannot read from the file ",
     "cannot read the file"},
    {"ClassCount", inText("UPTIME"), "Cannot read the value", "Cannot read the value", "Cannot read from the file"},
    {"ClassNameLength", inLength("CLASSA"), "cannot read from the file", "Cannot read from the file",
     "Cannot read from the file"},
    {"ClassName", inText("CLASSA"), kSystem, "Cannot read the file", "Cannot read from the file"},
    {"DeviceCountOfTheClass", after("CLASSA", 0), "Cannot read the value", "Cannot read the value",
     "Cannot read the"},
    {"DescriptionLength", inLength("DESCA1"), "Cannot read the file", "Cannot read from the file ",
     "cannot read the file"},
    {"Description", inText("DESCA1"), "Cannot read the file", "Cannot read from the file ", "Cannot read the file"},
    {"ManufacturerLength", inText("FRIENDA1"), "Cannot read the file", "Cannot read from the file ",
     "Cannot read from the file"},
    {"NextClassNameLength", after("MANUA1", 6), "cannot read from the file", "Cannot read from the file",
     "Cannot read from the file"},
    // The last device's codes are only sought past: no read fails.
    {"LastCodesSoughtPast", after("MANUB2", 2), "", "", ""},
};

std::vector<TextRow> deviceRows() {
  std::vector<TextRow> rows;
  for (const DeviceTexts& d : kDeviceWalk) {
    // No text of these walks' reads is followed by the name.
    rows.push_back({d.where, kDeviceClass, d.cut, kTwo, d.deviceClass, ""});
    rows.push_back({d.where, kDeviceCount, d.cut, kTwo, d.deviceCount, ""});
    rows.push_back({d.where, kDeviceName, d.cut, kTwo, d.deviceName, ""});
  }
  return rows;
}

std::string DeviceRowName(const ::testing::TestParamInfo<TextRow>& info) {
  static const char* const kMembers[] = {"Class", "Count", "Name"};
  return std::string(kMembers[info.index % 3]) + kDeviceWalk[info.index / 3].where;
}

INSTANTIATE_TEST_SUITE_P(SecondGroupDevices, FailedReadTexts, ::testing::ValuesIn(deviceRows()), DeviceRowName);

// The first and third groups write one text for every read; what matters
// is whether the member's walk makes a read that fails at all.
constexpr const char* kOne = "quorixquery1";
constexpr const char* kThree = "quorixquery3";
const std::string kOneRead = "\n Can not read from the file";
const std::string kThreeRead = "Cannot read from the file:";

INSTANTIATE_TEST_SUITE_P(
    FirstAndThirdGroups, FailedReadTexts,
    ::testing::Values(
        TextRow{"ProductIdLengthOfAFieldBefore", [](TestQuery& q) { q.productId = "x"; }, inText("PROCID"), kOne,
                kOneRead, kName},
        TextRow{"ProductIdText", [](TestQuery& q) { q.productId = "x"; }, inText("PRODID"), kOne, kOneRead, kName},
        TextRow{"ProductIdCutAfterItsField", [](TestQuery& q) { q.productId = "x"; }, inText("PKEY"), kOne, "", ""},
        TextRow{"SoftwareNameCutInsideAName", [](TestQuery& q) { q.software = {"x"}; }, inText("PROGB"), kOne, "",
                ""},
        TextRow{"SoftwareNameLength", [](TestQuery& q) { q.software = {"x"}; }, inLength("PROGB"), kOne, kOneRead,
                kName},
        TextRow{"SoftwareCountInACutHardwareItem", [](TestQuery& q) { q.software = {"x"}; }, inText("UPTIME"), kOne,
                kOneRead, kName},
        TextRow{"DriveCountReadsOnlyTheCount", [](TestQuery& q) { q.driveCount = "9"; }, inText("C:"), kOne, "", ""},
        TextRow{"DriveCountOfATypeReadsTheType",
                [](TestQuery& q) {
                  q.driveCount = "9";
                  q.driveType = "Hard Drive";
                },
                inText("C:"), kOne, kOneRead, kName},
        TextRow{"DriveLetterSeeksPastTheLastType", [](TestQuery& q) { q.driveLetter = "Z:"; },
                inText("CD-ROM Drive"), kOne, "", ""},
        TextRow{"DriveLetterNextName", [](TestQuery& q) { q.driveLetter = "Z:"; }, inText("Hard Drive"), kOne,
                kOneRead, kName},
        TextRow{"DeviceStatusReadsTheLastCode", [](TestQuery& q) { q.deviceStatus = "99"; }, after("MANUB2", 6), kOne,
                kOneRead, kName},
        TextRow{"DeviceStatusPastAClassName", [](TestQuery& q) { q.deviceStatus = "99"; }, inText("CLASSA"), kOne,
                kOneRead, kName},
        TextRow{"DeviceProblemSeeksPastTheLastStatus", [](TestQuery& q) { q.deviceProblem = "99"; },
                after("MANUB2", 6), kThree, "", ""},
        TextRow{"DeviceProblemReadsTheLastProblem", [](TestQuery& q) { q.deviceProblem = "99"; }, after("MANUB2", 2),
                kThree, kThreeRead, ""},
        TextRow{"PrinterPortSeeksPastTheLastStatus", [](TestQuery& q) { q.printerPort = "x"; }, inText("Busy"),
                kThree, "", ""},
        TextRow{"PrinterPortText", [](TestQuery& q) { q.printerPort = "x"; }, inText("LPT2:"), kThree, kThreeRead,
                ""},
        TextRow{"PrinterCountReadsOnlyTheCount", [](TestQuery& q) { q.printerCount = "9"; }, inText("PRN1"), kThree,
                "", ""},
        TextRow{"UpTimeText", [](TestQuery& q) { q.upTime = "x"; }, inText("UPTIME"), kThree, kThreeRead, ""},
        TextRow{"DeviceClassCount", [](TestQuery& q) { q.deviceClassCount = "9"; }, inText("UPTIME"), kThree,
                kThreeRead, ""}),
    TextRowName);

// A file that opens but cannot be read fails the walk's first read, with
// the system's error.
TEST(FailedReadOfAFile, AFolderFailsTheFirstRead) {
  TempFolder folder;
  std::filesystem::create_directory(std::filesystem::path(folder.path()) / "sub");
  ASSERT_EQ(QuorixQueryInitialize(folder.path().c_str()), 0);
  TestQuery q;
  q.windowsName = "x";
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const std::optional<std::string> result = RunQuery(q, "sub");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string skipped = QuorixQuerySkippedMachines();
  QuorixQueryCleanup();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "");
  EXPECT_TRUE(std::regex_match(err, std::regex("File = .*quorixquery2\\.cpp -- Line = [0-9]+\n"
                                               "Cannot read from the file: Is a directory\n")))
      << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(skipped, "sub: record file missing or unreadable\n");
}

// Damage that no read of the member's walk meets writes no report, but the
// machine, whose record is not whole, is still listed as skipped.
TEST(FailedReadOfAFile, DamageOnlySoughtPastIsListedButNotReported) {
  TempFolder folder;
  ASSERT_TRUE(folder.writeFile("cut", cutRecord(after("MANUB2", 6))));
  ASSERT_EQ(QuorixQueryInitialize(folder.path().c_str()), 0);
  TestQuery q;
  q.deviceProblem = "99";
  ::testing::internal::CaptureStderr();
  const std::optional<std::string> result = RunQuery(q, "cut");
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string skipped = QuorixQuerySkippedMachines();
  QuorixQueryCleanup();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(skipped, "cut: record file damaged\n");
}

// Each read of a member reports from a line of its own.
TEST(FailedReadOfAFile, EachReadOfAMemberHasItsOwnLine) {
  std::vector<int> lines;
  // The walk to the service-pack text: the lengths of fields 1, 2, 3, 6
  // and 10, then the text itself.
  const std::pair<int, bool> reads[] = {{1, true}, {2, true}, {3, true}, {6, true}, {10, true}, {10, false}};
  for (const auto& [field, length] : reads) {
    const FailedRead read{RecordField::Scalar, field, length};
    const std::optional<CheckText> check = FindCheckText(FilterMember::WindowsAdditionalInfo, read);
    ASSERT_TRUE(check.has_value()) << field;
    lines.push_back(check->line);
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
}

// Wherever a record is cut, a second-group member whose walk meets the end
// has a text of its own for the read that fails.
TEST(FailedReadOfAFile, EveryCutMeetsAReadWithItsOwnText) {
  const Bytes record = markedRecord();
  const FilterMember members[] = {
      FilterMember::ProcessorName,       FilterMember::ProcessorSpeed,        FilterMember::ProcessorVendor,
      FilterMember::ProcessorCount,      FilterMember::MemorySize,            FilterMember::WindowsVersion,
      FilterMember::WindowsMajorVersion, FilterMember::WindowsMinorVersion,   FilterMember::WindowsBuildNumber,
      FilterMember::WindowsAdditionalInfo, FilterMember::DeviceClass,         FilterMember::DeviceCount,
      FilterMember::DeviceName,
  };
  for (const FilterMember member : members) {
    FilterStep step;
    step.member = member;
    step.pattern = WildcardPattern("no such text");
    step.number = 999;
    MachineRecord decoded;
    for (std::size_t length = 0; length < record.size(); ++length) {
      DecodeMachineRecord({record.data(), length}, NeedsOf(member), decoded);
      if (ApplyFilterStep(step, decoded) != FilterOutcome::Unreadable) continue;
      const std::optional<FailedRead> read = FirstFailedRead(step, decoded);
      if (!read) continue;
      const std::optional<CheckText> check = FindCheckText(member, *read);
      ASSERT_TRUE(check.has_value()) << static_cast<int>(member) << " cut at " << length;
    }
  }
}

}  // namespace
}  // namespace quorix::query::testing
