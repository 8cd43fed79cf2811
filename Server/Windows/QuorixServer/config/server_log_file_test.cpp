// A log kept open between lines while other programs rotate, remove or
// lock it.
#include "Server/Windows/QuorixServer/config/server_log_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/processes/process.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using quorix::testing::eventually;

// n written in letters: lines that differ only in a number would be of one
// kind, and counted past the first few of a minute.
std::string inLetters(int n) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('a' + n % 26));
    n /= 26;
  } while (n > 0);
  return text;
}

// Another program (log rotation, or the administrator) moves or removes the
// log: within about a second the writer follows the name again, and no
// line is lost meanwhile.
TEST(ServerLogFile, ALogMovedOrRemovedByAnotherProgramIsFollowedAndNoLineIsLost) {
  const struct {
    const char* name;
    bool removed;
  } cases[] = {{"moved", false}, {"removed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerTestFolder folder;
    ServerContext& context = folder.context();
    const std::string logs = folder.useLogFolder();
    WriteMsgLog(context, EventLog::Client, "F", "before");
    const std::string moved = logs + "rotated_by_another_program.log";
    if (c.removed) {
      std::filesystem::remove(logs + "client.log");
    } else {
      std::filesystem::rename(logs + "client.log", moved);
    }
    int written = 0;
    ASSERT_TRUE(eventually([&] {
      WriteMsgLog(context, EventLog::Client, "F", "line " + inLetters(++written));
      return readText(logs + "client.log").find("F:line " + inLetters(written) + ":") != std::string::npos;
    }, 10s, 20ms));
    EXPECT_LE(written, 200);
    if (!c.removed) {
      const std::string both = readText(moved) + readText(logs + "client.log");
      EXPECT_EQ(occurrencesIn(both, "F:line "), static_cast<std::size_t>(written)) << both;
      EXPECT_EQ(readText(moved).rfind("F:before:", 0), 0u);
    }
    EXPECT_EQ(readText(logs + "client.log").find("F:before:"), std::string::npos);
  }
}

// Another program that holds a lock on the log neither delays a line nor
// sends notes to errfile (each line would wait for it, then note it there):
// lines are appended whole without locks.
TEST(ServerLogFile, ALockHeldByAnotherProgramNeitherDelaysALineNorFillsErrfile) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string logs = folder.useLogFolder();
  WriteMsgLog(context, EventLog::Server, "F", "first");
  const std::string locked = logs + "locked";
  platform::ChildProcess holder;
  ASSERT_TRUE(holder
                  .start({"/usr/bin/python3", "-c",
                          "import fcntl, sys, time\n"
                          "f = open(sys.argv[1], 'a')\n"
                          "fcntl.lockf(f, fcntl.LOCK_EX, 0, 0)\n"
                          "open(sys.argv[2], 'w').close()\n"
                          "time.sleep(60)\n",
                          logs + "server.log", locked})
                  .ok());
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(locked); }, 20s));
  for (int i = 0; i < 20; ++i) WriteMsgLog(context, EventLog::Server, "F", "while locked " + inLetters(i));
  holder.kill();
  EXPECT_EQ(occurrencesIn(readText(logs + "server.log"), "F:while locked "), 20u);
  EXPECT_FALSE(std::filesystem::exists(logs + "errfile")) << readText(logs + "errfile");
}

}  // namespace
}  // namespace quorix::server
