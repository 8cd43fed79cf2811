#include "Platform/processes/program_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "Platform/files/file_io.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

using namespace std::chrono_literals;

bool fileAppears(const std::string& path) {
  return ::quorix::testing::eventually([&] { return pathKind(path) == PathKind::File; });
}

void writeScript(const std::string& path, const std::string& body, mode_t mode) {
  std::ofstream(path) << body;
  ::chmod(path.c_str(), mode);
}

TEST(StartDetachedProgram, RunsTheProgramInItsFolder) {
  ::quorix::testing::TempFolder folder;
  const std::string script = folder / "job.sh";
  writeScript(script, "#!/bin/sh\necho ran > here\n", 0755);
  ASSERT_TRUE(startDetachedProgram({script}, folder.path()).ok());
  EXPECT_TRUE(fileAppears(folder / "here"));
}

struct RefusedCase {
  const char* name;
  const char* file;  // inside the test folder; empty: no argv at all
  const char* body;  // null: the file is not made
  mode_t mode;
  int error;
};

const RefusedCase kRefused[] = {
    {"Missing", "absent", nullptr, 0, ENOENT},
    {"NotExecutable", "plain.sh", "#!/bin/sh\n", 0644, EACCES},
    {"NotAProgram", "text.bin", "just words\n", 0755, ENOEXEC},
    {"NoArguments", "", nullptr, 0, ENOENT},
};

class StartRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(StartRefused, ReportsTheFailure) {
  ::quorix::testing::TempFolder folder;
  const RefusedCase& c = GetParam();
  std::vector<std::string> argv;
  if (c.file[0] != '\0') argv.push_back(folder / c.file);
  if (c.body != nullptr) writeScript(argv.front(), c.body, c.mode);
  const StartStatus status = startDetachedProgram(argv);
  EXPECT_EQ(status.code, StartCode::StartFailed);
  EXPECT_EQ(status.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Programs, StartRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindInstalledCommand, SearchesPathOnly) {
  EXPECT_FALSE(findInstalledCommand("sh").empty());
  EXPECT_EQ(findInstalledCommand("qx-no-such-command-here"), "");
  EXPECT_EQ(findInstalledCommand("bin/sh"), "");
  EXPECT_EQ(findInstalledCommand(""), "");
}

}  // namespace
}  // namespace quorix::platform
