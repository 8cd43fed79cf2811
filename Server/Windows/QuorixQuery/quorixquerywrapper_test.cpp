// The C interface: what it returns for queries that apply nothing, for
// malformed buffers and damaged machine files, for long lists and for
// several threads at once, and how it reports failures.
#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"

#include "Server/Windows/QuorixQuery/testing/query_folder_test.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <latch>
#include <locale.h>
#include <regex>
#include <thread>

namespace quorix::query::testing {
namespace {

using quorix::testing::TempFolder;

class QueryInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    ASSERT_EQ(QuorixQueryInitialize(folder.path().c_str()), 0);
  }
  void TearDown() override { QuorixQueryCleanup(); }

  void addMachine(const std::string& name, const std::string& windows = "Windows 2000") {
    TestMachine m;
    m.windowsName = windows;
    m.computerName = name;
    ASSERT_TRUE(WriteMachine(folder, name, m));
  }

  const char* run(const std::vector<std::uint8_t>& buffer, const char* list) {
    return QuorixQueryMachineInfo(buffer.data(), static_cast<std::uint32_t>(buffer.size()), list);
  }

  TempFolder folder;
};

TestQuery windowsQuery(const std::string& pattern) {
  TestQuery q;
  q.windowsName = pattern;
  return q;
}

struct NothingAppliedRow {
  const char* name;
  std::function<void(TestQuery&)> query;
};

std::ostream& operator<<(std::ostream& out, const NothingAppliedRow& row) { return out << row.name; }

class NothingApplied : public QueryInterface, public ::testing::WithParamInterface<NothingAppliedRow> {};

TEST_P(NothingApplied, ReturnsTheCallersListItself) {
  // Not even the machines' files are looked at: "ghost" has none.
  const char* list = "alpha;ghost;beta";
  TestQuery q;
  GetParam().query(q);
  EXPECT_EQ(run(BuildQueryBuffer(q), list), list);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NothingApplied,
    ::testing::Values(NothingAppliedRow{"AllStars", [](TestQuery&) {}},
                      NothingAppliedRow{"SizesWithoutDriveType",
                                        [](TestQuery& q) {
                                          q.driveTotal = "10";
                                          q.driveFree = "2";
                                        }},
                      NothingAppliedRow{"ZeroCounts",
                                        [](TestQuery& q) {
                                          q.driveCount = "0";
                                          q.printerCount = "0";
                                          q.deviceCount = "256";
                                        }},
                      NothingAppliedRow{"ZeroDeviceCodes",
                                        [](TestQuery& q) {
                                          q.deviceProblem = "0";
                                          q.deviceStatus = "";
                                        }},
                      NothingAppliedRow{"StarSoftwarePatterns", [](TestQuery& q) { q.software = {"*", "*"}; }},
                      NothingAppliedRow{"NoSoftwareCounted",
                                        [](TestQuery& q) {
                                          q.software = {"office*"};
                                          q.softwareCountOverride = 0;
                                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryInterface, EveryBufferCutShortFails) {
  addMachine("alpha");
  TestQuery q = windowsQuery("Windows*");
  q.software = {"a*", "b*"};
  const std::vector<std::uint8_t> full = BuildQueryBuffer(q);
  for (std::uint32_t length = 0; length < full.size(); ++length) {
    // A copy of exactly that length, so reading past it is caught by the
    // address sanitizer and valgrind too.
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + length);
    EXPECT_EQ(QuorixQueryMachineInfo(cut.data(), length, "alpha"), nullptr) << "length " << length;
  }
  EXPECT_STREQ(run(full, "alpha"), "");
}

TEST_F(QueryInterface, NullArgumentsFail) {
  const std::vector<std::uint8_t> buffer = BuildQueryBuffer(TestQuery{});
  EXPECT_EQ(QuorixQueryMachineInfo(nullptr, 10, "alpha"), nullptr);
  EXPECT_EQ(QuorixQueryMachineInfo(buffer.data(), static_cast<std::uint32_t>(buffer.size()), nullptr), nullptr);
}

TEST_F(QueryInterface, FailsWithoutADatabaseFolder) {
  addMachine("alpha");
  QuorixQueryCleanup();
  EXPECT_EQ(run(BuildQueryBuffer(windowsQuery("*2000")), "alpha"), nullptr);
  ASSERT_EQ(QuorixQueryInitialize(folder.path().c_str()), 0);
  EXPECT_STREQ(run(BuildQueryBuffer(windowsQuery("*2000")), "alpha"), "alpha");
}

TEST_F(QueryInterface, InitializeRefusesNullAndTakesEitherSeparator) {
  EXPECT_EQ(QuorixQueryInitialize(nullptr), -1);
  addMachine("alpha");
  ASSERT_EQ(QuorixQueryInitialize((folder.path() + "\\").c_str()), 0);
  EXPECT_STREQ(run(BuildQueryBuffer(windowsQuery("*2000")), "alpha"), "alpha");
}

TEST_F(QueryInterface, EmptyListGivesEmptyResult) {
  EXPECT_STREQ(run(BuildQueryBuffer(windowsQuery("x")), ""), "");
}

TEST_F(QueryInterface, KeepsListOrderAndDuplicates) {
  addMachine("alpha");
  addMachine("beta", "Windows XP");
  addMachine("gamma");
  EXPECT_STREQ(run(BuildQueryBuffer(windowsQuery("Windows 2000")), "gamma;beta;alpha;gamma"), "gamma;alpha;gamma");
}

TEST_F(QueryInterface, ItsOwnResultCanBeTheNextList) {
  addMachine("alpha");
  addMachine("beta", "Windows XP");
  addMachine("gamma");
  const char* first = run(BuildQueryBuffer(windowsQuery("Windows*")), "alpha;beta;gamma");
  ASSERT_STREQ(first, "alpha;beta;gamma");
  EXPECT_STREQ(run(BuildQueryBuffer(windowsQuery("*2000")), first), "alpha;gamma");
}

// Record files that are missing, cut short or damaged: the machine does not
// match, the others still do, and the query never fails because of it.
struct DamagedFileRow {
  const char* name;
  std::function<void(const TempFolder&)> make;  // writes the file of "bad"
  std::function<void(TestQuery&)> query;
  const char* list;
  const char* expected;
};

std::ostream& operator<<(std::ostream& out, const DamagedFileRow& row) { return out << row.name; }

std::vector<std::uint8_t> recordOf(const TestMachine& m) { return BuildMachineRecordFile(m); }

std::vector<std::uint8_t> cutAfter(std::vector<std::uint8_t> bytes, std::string_view text) {
  // Cuts the file right after the first place `text` stands in it.
  const std::string all(bytes.begin(), bytes.end());
  const std::size_t at = all.find(text);
  bytes.resize(at + text.size());
  return bytes;
}

TestMachine badMachine() {
  TestMachine m;
  m.windowsName = "Windows NT";
  m.computerName = "BAD";
  m.drives = {{"C:", 10, 5, "Hard Drive"}};
  m.printers = {{"HP", "LPT1:", 0, "Local", "Ready"}};
  m.software = {"Alpha Tool", "Beta Tool", "Gamma Tool"};
  return m;
}

class DamagedFiles : public QueryInterface, public ::testing::WithParamInterface<DamagedFileRow> {};

TEST_P(DamagedFiles, DoNotMatchAndDoNotFailTheQuery) {
  const DamagedFileRow& row = GetParam();
  TestMachine good = badMachine();
  good.windowsName = "Windows NT";
  good.computerName = "GOOD";
  ASSERT_TRUE(WriteMachine(folder, "good", good));
  ASSERT_TRUE(WriteMachine(folder, "alsogood", good));
  row.make(folder);
  TestQuery q;
  row.query(q);
  const std::optional<std::string> result = RunQuery(q, row.list);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, row.expected);
}

const auto kWindowsNt = [](TestQuery& q) { q.windowsName = "windows nt"; };
const auto kUserName = [](TestQuery& q) { q.userName = "user"; };

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedFiles,
    ::testing::Values(
        DamagedFileRow{"Missing", [](const TempFolder&) {}, kWindowsNt, "good;bad;alsogood", "good;alsogood"},
        DamagedFileRow{"Empty", [](const TempFolder& f) { ASSERT_TRUE(f.writeFile("bad", {})); }, kWindowsNt,
                       "good;bad;alsogood", "good;alsogood"},
        DamagedFileRow{"ShorterThanItsHeader",
                       [](const TempFolder& f) { ASSERT_TRUE(f.writeFile("bad", {1, 0, 2})); }, kWindowsNt,
                       "good;bad;alsogood", "good;alsogood"},
        DamagedFileRow{"CutAfterTheFieldStillMatches",
                       [](const TempFolder& f) {
                         ASSERT_TRUE(f.writeFile("bad", cutAfter(recordOf(badMachine()), "Windows NT")));
                       },
                       kWindowsNt, "good;bad;alsogood", "good;bad;alsogood"},
        DamagedFileRow{"CutBeforeTheField",
                       [](const TempFolder& f) {
                         ASSERT_TRUE(f.writeFile("bad", cutAfter(recordOf(badMachine()), "Windows NT")));
                       },
                       kUserName, "good;bad;alsogood", "good;alsogood"},
        DamagedFileRow{"SoftwareCutInsideANameKeepsTheNamesBefore",
                       [](const TempFolder& f) {
                         ASSERT_TRUE(f.writeFile("bad", cutAfter(recordOf(badMachine()), "Gamma")));
                       },
                       [](TestQuery& q) { q.software = {"beta*"}; }, "good;bad;alsogood", "good;bad;alsogood"},
        DamagedFileRow{"SoftwareCutBeforeTheMatchingName",
                       [](const TempFolder& f) {
                         ASSERT_TRUE(f.writeFile("bad", cutAfter(recordOf(badMachine()), "Gamma")));
                       },
                       [](TestQuery& q) { q.software = {"gamma*"}; }, "good;bad;alsogood", "good;alsogood"},
        DamagedFileRow{"PrinterListCutAfterTheMatchingPrinter",
                       [](const TempFolder& f) {
                         ASSERT_TRUE(f.writeFile("bad", cutAfter(recordOf(badMachine()), "Ready")));
                       },
                       [](TestQuery& q) { q.printerName = "hp"; }, "good;bad;alsogood", "good;bad;alsogood"},
        DamagedFileRow{"HardwareLengthBeyondTheFile",
                       [](const TempFolder& f) {
                         std::vector<std::uint8_t> bytes = recordOf(badMachine());
                         bytes[4] = bytes[5] = 0xFF;
                         ASSERT_TRUE(f.writeFile("bad", bytes));
                       },
                       [](TestQuery& q) { q.software = {"*tool"}; }, "good;bad;alsogood", "good;alsogood"},
        DamagedFileRow{"ADirectory",
                       [](const TempFolder& f) { std::filesystem::create_directory(f.path() + "/bad"); },
                       kWindowsNt, "good;bad;alsogood", "good;alsogood"},
        DamagedFileRow{"NameLeavingTheFolder", [](const TempFolder&) {}, kWindowsNt, "good;../good;alsogood",
                       "good;alsogood"},
        DamagedFileRow{"NameWithSeparator", [](const TempFolder&) {}, kWindowsNt, "good;x/good;alsogood",
                       "good;alsogood"},
        DamagedFileRow{"EmptyNames", [](const TempFolder&) {}, kWindowsNt, ";good;;alsogood", "good;alsogood"},
        DamagedFileRow{"TrailingSeparatorEndsTheList", [](const TempFolder&) {}, kWindowsNt, "good;alsogood;",
                       "good;alsogood"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryInterface, ListsOfThousandsOfMachines) {
  // More than 65,535 characters in the list and in the result.
  constexpr int kMachines = 8000;
  std::string list;
  std::string expected;
  for (int i = 0; i < kMachines; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "pc-%05d", i);
    TestMachine m;
    m.computerName = name;
    m.userName = (i == 4321) ? "odd" : "user";
    ASSERT_TRUE(WriteMachine(folder, name, m));
    list += (i == 0 ? "" : ";") + std::string(name);
    if (i != 4321) expected += (expected.empty() ? "" : ";") + std::string(name);
  }
  ASSERT_GT(list.size(), 65535u);
  TestQuery q;
  q.userName = "USER";
  const std::optional<std::string> result = RunQuery(q, list);
  ASSERT_TRUE(result.has_value());
  EXPECT_GT(result->size(), 65535u);
  EXPECT_EQ(*result, expected);
}

TEST_F(QueryInterface, ThreadsQueryAtOnceAndKeepTheirOwnResults) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  std::string list;
  for (int i = 0; i < kThreads; ++i) {
    const std::string name = "pc" + std::to_string(i);
    TestMachine m;
    m.userName = "user" + std::to_string(i % 2);
    ASSERT_TRUE(WriteMachine(folder, name, m));
    list += (i == 0 ? "" : ";") + name;
  }
  const std::string wanted[2] = {"pc0;pc2;pc4;pc6", "pc1;pc3;pc5;pc7"};
  std::latch start(kThreads);
  std::latch allQueried(kThreads);
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      TestQuery q;
      q.userName = "user" + std::to_string(t % 2);
      const std::vector<std::uint8_t> buffer = BuildQueryBuffer(q);
      start.arrive_and_wait();
      const char* result = nullptr;
      for (int round = 0; round < kRounds; ++round) {
        result = QuorixQueryMachineInfo(buffer.data(), static_cast<std::uint32_t>(buffer.size()), list.c_str());
        if (result == nullptr || wanted[t % 2] != result) ++failures[t];
      }
      // Every thread's last result is still intact while the others finish theirs.
      allQueried.arrive_and_wait();
      if (result == nullptr || wanted[t % 2] != result) ++failures[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST_F(QueryInterface, FoldsCaseInTheClassicLocaleWhateverTheThreadUses) {
  TestMachine m;
  m.owner = "Caf\xe9 Ren\xe9";  // 8-bit text, not valid UTF-8
  ASSERT_TRUE(WriteMachine(folder, "cafe", m));
  locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no C.UTF-8 locale";
  const locale_t previous = uselocale(utf8);
  TestQuery q;
  q.owner = "caf? *\xe9";
  const std::optional<std::string> result = RunQuery(q, "cafe");
  uselocale(previous);
  freelocale(utf8);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "cafe");
}

TEST_F(QueryInterface, ReportsAMissingFileInItsMembersGroupForm) {
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const char* result = run(BuildQueryBuffer(windowsQuery("x")), "ghost");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, "");
  // The Windows-name member writes the system's text in place of a message.
  EXPECT_TRUE(std::regex_match(err, std::regex("File = .*quorixquery2\\.cpp -- Line = [0-9]+\n"
                                               "No such file or directory: No such file or directory\n")))
      << err;
  EXPECT_EQ(out, "  : ghost");
}

TEST_F(QueryInterface, ReportsAMissingFileOfTheThirdGroup) {
  TestQuery q;
  q.upTime = "*";
  q.printerStatus = "Ready";
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const char* result = run(BuildQueryBuffer(q), "ghost");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_STREQ(result, "");
  EXPECT_TRUE(std::regex_match(err, std::regex("File = .*quorixquery3\\.cpp -- Line = [0-9]+\n"
                                               "Error in opening file:: No such file or directory\n")))
      << err;
  EXPECT_EQ(out, "ghost");
}

TEST_F(QueryInterface, ReportsATruncatedRecord) {
  ASSERT_TRUE(folder.writeFile("cut", cutAfter(recordOf(badMachine()), "Windows NT")));
  TestQuery q;
  q.userName = "*x";
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const char* result = run(BuildQueryBuffer(q), "cut");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_STREQ(result, "");
  EXPECT_TRUE(std::regex_match(err, std::regex("File = .*quorixquery1\\.cpp -- Line = [0-9]+\n"
                                               "\n Can not read from the file: No data available\n")))
      << err;
  EXPECT_EQ(out, "  : cut");
}

TEST_F(QueryInterface, ReportsAMalformedBuffer) {
  const std::vector<std::uint8_t> buffer = BuildQueryBuffer(TestQuery{});
  ::testing::internal::CaptureStderr();
  const char* result = QuorixQueryMachineInfo(buffer.data(), 5, "alpha");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(std::regex_match(err, std::regex("File = .*quorixquerywrapper\\.cpp -- Line = [0-9]+\n"
                                               "Query buffer is short or malformed: Bad message\n")))
      << err;
}

}  // namespace
}  // namespace quorix::query::testing
