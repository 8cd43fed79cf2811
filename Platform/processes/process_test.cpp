#include "Platform/processes/process.h"

#include <gtest/gtest.h>

#include <vector>

#include <csignal>
#include <fstream>
#include <sstream>

#include "Platform/files/file_io.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

using namespace std::chrono_literals;

TEST(Process, RunWithInputGivesTheExitStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::string input;
    std::chrono::milliseconds timeout;
    ProcessCode expected;
    int exitStatus;
  } cases[] = {
      {"reads its input", {"/bin/sh", "-c", "read line; test \"$line\" = hello"}, "hello\n", 10s, ProcessCode::Ok, 0},
      {"a different input", {"/bin/sh", "-c", "read line; test \"$line\" = hello"}, "bye\n", 10s, ProcessCode::Ok, 1},
      {"its own status", {"/bin/sh", "-c", "exit 3"}, "", 10s, ProcessCode::Ok, 3},
      {"ended by a signal", {"/bin/sh", "-c", "kill -9 $$"}, "", 10s, ProcessCode::Ok, -1},
      {"too slow", {"/bin/sleep", "30"}, "", 200ms, ProcessCode::TimedOut, 77},
      {"no such program", {"/nonexistent/program"}, "", 10s, ProcessCode::StartFailed, 77},
      {"no program at all", {}, "", 10s, ProcessCode::StartFailed, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int exitStatus = 77;
    EXPECT_EQ(runWithInput(c.argv, c.input, c.timeout, &exitStatus).code, c.expected);
    EXPECT_EQ(exitStatus, c.exitStatus);
  }
}

TEST(Process, ALargeInputThatIsNotReadIsNoSignal) {
  // The program ends at once; the input cannot all go, and no SIGPIPE comes.
  int exitStatus = 77;
  const ProcessStatus status = runWithInput({"/bin/true"}, std::string(4 << 20, 'x'), 10s, &exitStatus);
  EXPECT_TRUE(status.code == ProcessCode::Ok || status.code == ProcessCode::Failed);
  if (status.code == ProcessCode::Failed) {
    EXPECT_NE(status.error, 0);
  }
}

TEST(Process, StartOptionsReachTheChild) {
  testing::TempFolder folder;
  ASSERT_TRUE(makeFolder(folder / "work").ok());
  StartOptions options;
  options.errorFile = folder / "err";
  options.outputFile = folder / "out";
  options.workingFolder = folder / "work";
  options.replaceEnvironment = true;
  options.environment = {"QX_TEST_VALUE=seen"};
  ChildProcess child;
  ASSERT_TRUE(
      child.start({"/bin/sh", "-c", "echo \"$QX_TEST_VALUE\" >&2; pwd >&2; echo out; exit 5"}, options).ok());
  EXPECT_TRUE(child.running());
  EXPECT_GT(child.id(), 0);
  int exitStatus = 0;
  ASSERT_TRUE(child.wait(10s, &exitStatus).ok());
  EXPECT_EQ(exitStatus, 5);
  EXPECT_FALSE(child.running());
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(readWholeFile(folder / "err", 4096, bytes).ok());
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 5), "seen\n");
  EXPECT_NE(text.find("/work\n"), std::string::npos) << text;
  ASSERT_TRUE(readWholeFile(folder / "out", 4096, bytes).ok());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "out\n");
}

TEST(Process, PathSearchAndWaitingWithoutLimit) {
  StartOptions options;
  options.searchPath = true;
  ChildProcess child;
  ASSERT_TRUE(child.start({"true"}, options).ok());
  int exitStatus = 9;
  ASSERT_TRUE(child.wait(std::chrono::milliseconds(-1), &exitStatus).ok());
  EXPECT_EQ(exitStatus, 0);
  EXPECT_EQ(child.wait(10ms).code, ProcessCode::Failed);  // nothing left to wait for
}

TEST(Process, ASignalOrTheEndOfTheObjectStopsAChild) {
  ChildProcess child;
  ASSERT_TRUE(child.start({"/bin/sleep", "30"}).ok());
  EXPECT_EQ(child.wait(50ms).code, ProcessCode::TimedOut);
  EXPECT_TRUE(processExists(child.id()));
  child.signal(SIGTERM);
  int exitStatus = 0;
  ASSERT_TRUE(child.wait(10s, &exitStatus).ok());
  EXPECT_EQ(exitStatus, -1);

  pid_t id = 0;
  {
    ChildProcess dropped;
    ASSERT_TRUE(dropped.start({"/bin/sleep", "30"}).ok());
    id = dropped.id();
  }
  // Killed and reaped: the id names no process any more.
  EXPECT_FALSE(processExists(id));
}

TEST(Process, ThisProcessAndItsPrograms) {
  EXPECT_TRUE(processExists(processId()));
  EXPECT_FALSE(processExists(0));
  EXPECT_TRUE(isExecutable("/bin/sh"));
  testing::TempFolder folder;
  File plain;
  ASSERT_TRUE(openFile(folder / "plain", OpenMode::CreateNew, plain, 0644).ok());
  EXPECT_FALSE(isExecutable(folder / "plain"));
  EXPECT_FALSE(isExecutable("/nonexistent/program"));
}

TEST(Process, UnpredictableNumbersDiffer) {
  const std::uint32_t first = unpredictableNumber();
  bool differed = false;
  for (int i = 0; i < 4 && !differed; ++i) differed = unpredictableNumber() != first;
  EXPECT_TRUE(differed);
}

TEST(Process, ResidentMemoryGrowsWithWhatIsTouched) {
  const std::uint64_t before = residentBytes();
  ASSERT_GT(before, 0u);
  std::vector<char> touched(64u << 20, 1);  // 64 MiB, every page written
  EXPECT_GE(residentBytes(), before + (60u << 20));
  EXPECT_GE(peakResidentBytes(), 60u << 20);  // the peak is kept a little behind the count
  EXPECT_EQ(touched[touched.size() - 1], 1);
}

}  // namespace
}  // namespace quorix::platform
