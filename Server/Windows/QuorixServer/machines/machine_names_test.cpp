#include "Server/Windows/QuorixServer/machines/machine_names.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::server {
namespace {

struct NameCase {
  const char* name;
  std::string text;
  bool listable;
};

// One row per rule: a name that would split a list, break a log line or
// leave its folder is no PC's name.
TEST(MachineNames, OnlyNamesThatListsLogsAndPathsHoldAreTaken) {
  const NameCase cases[] = {
      {"plain", "pc-01", true},
      {"longest", std::string(kMaxMachineNameBytes, 'a'), true},
      {"longer than a host name", std::string(kMaxMachineNameBytes + 1, 'a'), false},
      {"empty", "", false},
      {"list separator", "pc1;pc2", false},
      {"failed-list separator", "pc1,pc2", false},
      {"control character", "pc\x01", false},
      {"line end", "pc1\nfake line", false},
      {"delete", "pc\x7F", false},
      {"slash", "a/b", false},
      {"backslash", "a\\b", false},
      {"dot", ".", false},
      {"dot dot inside", "a..b", false},
      {"high byte", "pc\xE9", true},
  };
  for (const NameCase& c : cases) EXPECT_EQ(isListableMachineName(c.text), c.listable) << c.name;
}

}  // namespace
}  // namespace quorix::server
