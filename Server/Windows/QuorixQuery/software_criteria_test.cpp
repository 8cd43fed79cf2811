// The software patterns through the library's interface: each applies to
// the list the one before it left; "*" and a count of 0 apply nothing.
#include "Server/Windows/QuorixQuery/testing/query_folder_test.h"

namespace quorix::query::testing {
namespace {

class SoftwareCriteria : public QueryFolderTest<SoftwareCriteria> {
 public:
  static std::vector<std::pair<std::string, TestMachine>> Machines() {
    TestMachine s1;
    s1.software = {"Adobe Reader 5.0", "Microsoft Office 2000", "WinZip"};
    TestMachine s2;
    s2.software = {"microsoft office xp", "Norton AntiVirus"};
    TestMachine s3;
    return {{"s1", s1}, {"s2", s2}, {"s3", s3}};
  }
};

TEST_P(SoftwareCriteria, GivesTheExactResult) { checkRow(); }

INSTANTIATE_TEST_SUITE_P(
    Patterns, SoftwareCriteria,
    ::testing::Values(
        QueryRow{"OnePattern", [](TestQuery& q) { q.software = {"Microsoft Office*"}; }, "s1;s2"},
        QueryRow{"TwoPatternsBothHold", [](TestQuery& q) { q.software = {"microsoft office*", "winzip"}; },
                 "s1"},
        QueryRow{"StarPatternSkipped", [](TestQuery& q) { q.software = {"*", "norton*"}; }, "s2"},
        QueryRow{"WholeNameMustMatch", [](TestQuery& q) { q.software = {"Office"}; }, ""},
        QueryRow{"AnyNameMatches", [](TestQuery& q) { q.software = {"*a*"}; }, "s1;s2"},
        QueryRow{"NegativeCountAppliesNothingButOtherCriteriaDo",
                 [](TestQuery& q) {
                   q.software = {"winzip"};
                   q.softwareCountOverride = 200;
                   q.userName = "user";
                 },
                 "s1;s2;s3"},
        QueryRow{"HighByteOfCountIgnored",
                 [](TestQuery& q) {
                   q.software = {"norton*"};
                   q.softwareCountHighByte = 1;
                 },
                 "s2"}),
    RowName);

}  // namespace
}  // namespace quorix::query::testing
