#include "Common/rich_text_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

TEST(RichTextEscape, SpecialAndNonAsciiBytesAreEscaped) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "pc1", "pc1"},
      {"braces", "a{b}c", "a\\{b\\}c"},
      {"backslash", "x\\par y", "x\\\\par y"},
      {"high bytes", "caf\xE9", "caf\\'e9"},
      {"control bytes", std::string("a\nb\0c", 5), "a\\'0ab\\'00c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escapeRichText(c.in), c.out);
  }
}

}  // namespace
}  // namespace quorix
