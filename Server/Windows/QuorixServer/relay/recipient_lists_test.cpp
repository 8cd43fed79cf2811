#include "Server/Windows/QuorixServer/relay/recipient_lists.h"

#include <gtest/gtest.h>

namespace quorix::server {
namespace {

TEST(RecipientLists, SplitSkipsEmptyItems) {
  struct Case {
    const char* name;
    const char* list;
    std::vector<std::string> names;
  } cases[] = {
      {"empty", "", {}},
      {"one", "pc1", {"pc1"}},
      {"trailing separator", "pc1;", {"pc1"}},
      {"empty items", "pc1;;pc2;", {"pc1", "pc2"}},
      {"only separators", ";;;", {}},
      {"repeated name kept", "pcx;pcx", {"pcx", "pcx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitRecipients(c.list), c.names);
  }
}

TEST(RecipientLists, FindStringComparesClosedItemsIgnoringCase) {
  struct Case {
    const char* name;
    const char* list;
    const char* pc;
    int position;
  } cases[] = {
      {"first item", "pc2;pc3;", "pc2", 0},
      {"second item", "pc2;pc3;", "pc3", 4},
      {"other case", "PC2;", "pc2", 0},
      {"comma separator", "pc1,pc2;", "pc2", 4},
      {"last item without separator is never compared", "pc1;pc2", "pc2", -1},
      {"prefix is not a match", "pc22;", "pc2", -1},
      {"absent", "pc1;pc3;", "pc2", -1},
      {"empty list", "", "pc2", -1},
      {"empty name matches nothing", ";;", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindString(c.list, c.pc), c.position);
  }
}

TEST(RecipientLists, RemoveRecipientTakesItemAndItsSeparator) {
  struct Case {
    const char* name;
    const char* list;
    const char* pc;
    const char* once;
    const char* every;
  } cases[] = {
      {"middle", "pc1;pc2;pc3;", "pc2", "pc1;pc3;", "pc1;pc3;"},
      {"only", "pc2;", "PC2", "", ""},
      {"absent", "pc1;pc3;", "pc2", "pc1;pc3;", "pc1;pc3;"},
      {"twice", "pcx;pcx;", "pcx", "pcx;", ""},
      {"spread", "pc2;pc1;Pc2;pc3;pc2;", "pc2", "pc1;Pc2;pc3;pc2;", "pc1;pc3;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string once = c.list, every = c.list;
    RemoveRecipient(once, c.pc);
    RemoveEveryRecipient(every, c.pc);
    EXPECT_EQ(once, c.once);
    EXPECT_EQ(every, c.every);
    EXPECT_EQ(FindString(every, c.pc), -1);
  }
}

}  // namespace
}  // namespace quorix::server
