// GoogleTest support for the query library's tables: a folder of PCs built
// once per suite, and one query through the C interface per table row.
#pragma once

#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorix::query::testing {

// Runs one query through the library; nothing when it returns NULL.
inline std::optional<std::string> RunQuery(const TestQuery& query, const std::string& machineList) {
  const std::vector<std::uint8_t> buffer = BuildQueryBuffer(query);
  const char* result = QuorixQueryMachineInfo(buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                                              machineList.c_str());
  if (result == nullptr) return std::nullopt;
  return std::string(result);
}

// One row of a criteria table: a query, as changes to an all-"*" query, and
// the exact result over the suite's machine list.
struct QueryRow {
  const char* name;
  std::function<void(TestQuery&)> query;
  const char* expected;
};

inline std::ostream& operator<<(std::ostream& out, const QueryRow& row) { return out << row.name; }

inline std::string RowName(const ::testing::TestParamInfo<QueryRow>& info) { return info.param.name; }

// A suite over one folder of named PCs. A derived suite defines
//   static std::vector<std::pair<std::string, TestMachine>> Machines();
// and lists them in that order as the machine list.
template <class Derived>
class QueryFolderTest : public ::testing::TestWithParam<QueryRow> {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<quorix::testing::TempFolder>();
    list_.clear();
    for (const auto& [name, testMachine] : Derived::Machines()) {
      ASSERT_TRUE(WriteMachine(*folder_, name, testMachine)) << name;
      list_ += (list_.empty() ? "" : ";") + name;
    }
  }
  static void TearDownTestSuite() { folder_.reset(); }
  void SetUp() override { ASSERT_EQ(QuorixQueryInitialize(folder_->path().c_str()), 0); }
  void TearDown() override { QuorixQueryCleanup(); }

  void checkRow() {
    const QueryRow& row = GetParam();
    TestQuery query;
    row.query(query);
    const std::optional<std::string> result = RunQuery(query, list_);
    ASSERT_TRUE(result.has_value()) << "the query failed";
    EXPECT_EQ(*result, row.expected);
  }

  static inline std::unique_ptr<quorix::testing::TempFolder> folder_;
  static inline std::string list_;
};

}  // namespace quorix::query::testing
