// Running out of memory in a query: whichever allocation fails, the query
// returns NULL after exactly one report, written by the member that was
// allocating (or by the interface while it reads the query), in its group's
// text. Every allocation of the calling thread is failed in turn.
#include "Server/Windows/QuorixQuery/testing/query_folder_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <regex>
#include <set>
#include <string>
#include <utility>

namespace {

// 0: allocations succeed; n: the n-th allocation of this thread from now fails.
thread_local long tAllocationsBeforeFailure = 0;

}  // namespace

// Kept out of line: inlined into its callers, a free() after operator new
// would look mismatched to the compiler.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (tAllocationsBeforeFailure > 0 && --tAllocationsBeforeFailure == 0) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace quorix::query::testing {
namespace {

using quorix::testing::TempFolder;

// Names longer than a short string's own room, so that both the first and a
// larger block of the output come from the heap.
constexpr const char* kList = "machine-number-one-alpha;machine-number-two-beta";

struct AllocationRow {
  const char* name;
  std::function<void(TestQuery&)> query;
  const char* group;
  std::set<std::string> texts;  // the group's texts this query's allocations give
};

std::ostream& operator<<(std::ostream& out, const AllocationRow& row) { return out << row.name; }

class AllocationFailure : public ::testing::TestWithParam<AllocationRow> {
 protected:
  void SetUp() override {
    TestMachine m;
    m.software = {"Office"};
    ASSERT_TRUE(WriteMachine(folder, "machine-number-one-alpha", m));
    ASSERT_TRUE(WriteMachine(folder, "machine-number-two-beta", m));
    ASSERT_EQ(QuorixQueryInitialize(folder.path().c_str()), 0);
  }
  void TearDown() override { QuorixQueryCleanup(); }

  TempFolder folder;
};

TEST_P(AllocationFailure, EachFailedAllocationGivesOneReportAndNull) {
  const AllocationRow& row = GetParam();
  TestQuery q;
  row.query(q);
  const std::vector<std::uint8_t> buffer = BuildQueryBuffer(q);
  const std::regex report("File = .*(quorixquery[123]|quorixquerywrapper)\\.cpp -- Line = [0-9]+\n"
                          "(.*): Cannot allocate memory\n");
  std::set<std::string> groupTexts;
  std::set<std::string> interfaceTexts;
  bool completed = false;
  // Bounded: a query over two small records allocates a few dozen times.
  for (long failing = 1; failing <= 1000 && !completed; ++failing) {
    SCOPED_TRACE(failing);
    ::testing::internal::CaptureStderr();
    tAllocationsBeforeFailure = failing;
    const char* result =
        QuorixQueryMachineInfo(buffer.data(), static_cast<std::uint32_t>(buffer.size()), kList);
    completed = tAllocationsBeforeFailure != 0;
    tAllocationsBeforeFailure = 0;
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (completed) {
      ASSERT_STREQ(result, kList);
      EXPECT_EQ(err, "");
      break;
    }
    EXPECT_EQ(result, nullptr);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(err, parts, report)) << err;
    (parts[1] == "quorixquerywrapper" ? interfaceTexts : groupTexts).insert(parts[2]);
    if (parts[1] != "quorixquerywrapper") {
      EXPECT_EQ(parts[1], row.group);
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_EQ(groupTexts, row.texts);
  EXPECT_EQ(interfaceTexts, std::set<std::string>{"Insufficient memory available"});
}

INSTANTIATE_TEST_SUITE_P(
    Groups, AllocationFailure,
    ::testing::Values(
        AllocationRow{"FirstGroup", [](TestQuery& q) { q.software = {"Off*"}; }, "quorixquery1",
                      {"Insufficient memory available"}},
        AllocationRow{"SecondGroup", [](TestQuery& q) { q.windowsName = "Windows*"; }, "quorixquery2",
                      {"Error in malloc:", "Insufficient memory available"}},
        AllocationRow{"ThirdGroup", [](TestQuery& q) { q.upTime = "*Days*"; }, "quorixquery3",
                      {"Error in malloc:", "Error in realloc:"}}),
    [](const ::testing::TestParamInfo<AllocationRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::query::testing
