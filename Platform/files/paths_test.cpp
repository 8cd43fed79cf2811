#include "Platform/files/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorix::platform {
namespace {

class PathRootsForTest : public ::testing::Test {
 protected:
  void SetUp() override { setPathRootsForTesting({"/t/sys", "/t/data", "/t/run"}); }
  void TearDown() override { clearPathRootsForTesting(); }
};

struct MapCase {
  const char* name;
  const char* in;
  const char* out;
};

const MapCase kMaps[] = {
    {"DriveBackslash", "c:\\quorixdb\\db", "/t/data/quorixdb/db"},
    {"DriveSlash", "c:/quorixdb/db", "/t/data/quorixdb/db"},
    {"UpperDrive", "D:\\quorixdb", "/t/data/quorixdb"},
    {"TrailingBackslash", "c:\\quorixdb\\log\\", "/t/data/quorixdb/log/"},
    {"DriveRootOnly", "c:\\", "/t/data"},
    {"LinuxAbsolute", "/srv/quorix/db", "/srv/quorix/db"},
    {"Relative", "db\\machines", "db/machines"},
    {"Empty", "", ""},
};

class MapWindowsPath : public PathRootsForTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapWindowsPath, LandsUnderTheDataRootOrKeepsItsForm) {
  EXPECT_EQ(mapWindowsPath(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Paths, MapWindowsPath, ::testing::ValuesIn(kMaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PathRootsForTest, TestRootsWinOverTheEnvironmentHooks) {
  ::setenv("QUORIX_DATA_ROOT", "/env/data", 1);
  EXPECT_EQ(dataRoot(), "/t/data");
  EXPECT_EQ(systemDirectory(), "/t/sys");
  EXPECT_EQ(runtimeDirectory(), "/t/run");
  clearPathRootsForTesting();
  EXPECT_EQ(dataRoot(), "/env/data");
  ::unsetenv("QUORIX_DATA_ROOT");
}

TEST(Paths, RootUsesTheMachineFoldersWithoutHooks) {
  if (::geteuid() != 0) GTEST_SKIP() << "the machine folders are for root";
  ::unsetenv("QUORIX_SYSTEM_DIR");
  ::unsetenv("QUORIX_DATA_ROOT");
  ::unsetenv("QUORIX_RUNTIME_DIR");
  EXPECT_EQ(systemDirectory(), "/etc/quorix");
  EXPECT_EQ(dataRoot(), "/var/lib/quorix");
  EXPECT_EQ(runtimeDirectory(), "/run/quorix");
}

TEST(Paths, EnvironmentValuesAreReadHereAndAnUnsetOneIsEmpty) {
  EXPECT_EQ(environmentValue("QX_SURELY_UNSET_VARIABLE"), "");
  EXPECT_FALSE(environmentValue("PATH").empty());
}

TEST(Paths, JoinPutsExactlyOneSlashBetween) {
  EXPECT_EQ(joinPath("/a", "b"), "/a/b");
  EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(joinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(joinPath("", "b"), "b");
}

}  // namespace
}  // namespace quorix::platform
