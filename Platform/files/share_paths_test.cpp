#include "Platform/files/share_paths.h"

#include <gtest/gtest.h>

namespace quorix::platform {
namespace {

struct ShareCase {
  const char* name;
  const char* path;
  const char* local;  // null: refused
};

const ShareCase kShares[] = {
    {"Backslashes", "\\\\office-srv\\apps\\setup.sh", "/shares/office-srv/apps/setup.sh"},
    {"Slashes", "//office-srv/apps/tools/setup.sh", "/shares/office-srv/apps/tools/setup.sh"},
    {"Mixed", "\\\\office-srv/apps\\tools/x", "/shares/office-srv/apps/tools/x"},
    {"DoubledInside", "\\\\srv\\apps\\\\x", "/shares/srv/apps/x"},
    {"ShareOnly", "\\\\srv\\apps", "/shares/srv/apps"},
    {"HostOnly", "\\\\srv", nullptr},
    {"EmptyHost", "\\\\\\apps\\x", nullptr},
    {"LocalDrive", "c:\\apps\\x", nullptr},
    {"LocalPath", "/etc/passwd", nullptr},
    {"SingleSeparator", "\\srv\\apps\\x", nullptr},
    {"DotDot", "\\\\srv\\apps\\..\\..\\etc\\passwd", nullptr},
    {"Dot", "\\\\srv\\.\\x", nullptr},
    {"DotDotHost", "\\\\..\\x\\y", nullptr},
    {"Empty", "", nullptr},
};

class MapSharePath : public ::testing::TestWithParam<ShareCase> {};

TEST_P(MapSharePath, LandsUnderTheSharesRootOrIsRefused) {
  const ShareCase& c = GetParam();
  std::string local = "untouched";
  const bool mapped = mapSharePath(c.path, local, "/shares");
  if (c.local == nullptr) {
    EXPECT_FALSE(mapped);
    EXPECT_EQ(local, "untouched");
  } else {
    EXPECT_TRUE(mapped);
    EXPECT_EQ(local, c.local);
  }
}

INSTANTIATE_TEST_SUITE_P(Shares, MapSharePath, ::testing::ValuesIn(kShares),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapSharePath, NulInsideIsRefused) {
  std::string local;
  EXPECT_FALSE(mapSharePath(std::string_view("\\\\srv\\ap\0ps\\x", 14), local, "/shares"));
}

TEST(SharePathOf, TurnsALocalPathUnderTheRootBack) {
  std::string share;
  ASSERT_TRUE(sharePathOf("/shares/office-srv/apps/setup.sh", share, "/shares/"));
  EXPECT_EQ(share, "\\\\office-srv\\apps\\setup.sh");
  EXPECT_FALSE(sharePathOf("/shares/office-srv", share, "/shares"));
  EXPECT_FALSE(sharePathOf("/home/user/setup.sh", share, "/shares"));
  EXPECT_FALSE(sharePathOf("/sharesx/a/b", share, "/shares"));
}

}  // namespace
}  // namespace quorix::platform
