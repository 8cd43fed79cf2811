#include "Server/Windows/QuorixServer/config/server_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "Platform/files/file_io.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

// ctime(): "Wed Jun 30 21:49:08 1993\n"
const std::string kCtime = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\n)";

TEST(ServerLog, ErrorLineCarriesQuotedFunctionMessageExtraErrorAndTime) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string logs = folder.useLogFolder();
  WriteErrorLog(context, quotedFunction("HandleRequest"), "accept() error", "10.0.0.1", 24);
  EXPECT_TRUE(std::regex_match(readText(logs + "error.log"),
                               std::regex("\"HandleRequest\":accept\\(\\) error:10\\.0\\.0\\.1:24:" + kCtime)));
}

// A text from the network can neither end a log line nor start one: every
// control character is written as "\xNN" and "\" doubles, so what was sent
// as a line break never reads as one.
TEST(ServerLog, TextsFromTheNetworkAreEscaped) {
  const struct {
    const char* name;
    std::string text;
    const char* escaped;
  } cases[] = {
      {"plain", "pc-07", "pc-07"},
      {"line feed", "pc1\nforged:line", "pc1\\x0Aforged:line"},
      {"carriage return and tab", "a\r\tb", "a\\x0D\\x09b"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
      {"escape and delete", "\x1b[2J\x7f", "\\x1B[2J\\x7F"},
      {"backslash", "c:\\x0A", "c:\\\\x0A"},
      {"high bytes stay", "caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeControlCharacters(c.text), c.escaped) << c.name;

  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string logs = folder.useLogFolder();
  WriteErrorLog(context, quotedFunction("InsertToSystemList"), "Invalid system name", "pc9\n\"Forged\":x:0:", 22);
  const std::string text = readText(logs + "error.log");
  EXPECT_EQ(occurrencesIn(text, "\n"), 1u) << text;
  EXPECT_TRUE(std::regex_match(
      text, std::regex("\"InsertToSystemList\":Invalid system name:pc9\\\\x0A\"Forged\":x:0::22:" + kCtime)))
      << text;
  // A name in an event line is written escaped, and nothing else of it.
  WriteMsgLog(context, EventLog::Client, "F", "Client going down. SystemName = " + escapeLogText("pc\r\x02") + "\n");
  EXPECT_TRUE(std::regex_match(readText(logs + "client.log"),
                               std::regex("F:Client going down\\. SystemName = pc\\\\x0D\\\\x02\n:" + kCtime)))
      << readText(logs + "client.log");
}

struct EventCase {
  const char* name;
  int kind;
  const char* file;
};

class EventLogs : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventLogs, LineIsFunctionTextAndTimeInItsOwnFile) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string logs = folder.useLogFolder();
  WriteMsgLog(context, GetParam().kind, "PerformActionOnrequest", "GETVERSION request; Client = 10.0.0.2\n");
  EXPECT_TRUE(std::regex_match(readText(logs + GetParam().file),
                               std::regex("PerformActionOnrequest:GETVERSION request; Client = 10\\.0\\.0\\.2\n:" + kCtime)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventLogs,
                         ::testing::Values(EventCase{"Message", 0, "msg.log"}, EventCase{"Client", 1, "client.log"},
                                           EventCase{"Server", 2, "server.log"}, EventCase{"AnyOther", 7, "server.log"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerLog, ALogAtTheSizeLimitBecomesTheOldCopyBeforeTheNextLine) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string logs = folder.useLogFolder(1);
  writeText(logs + "server.log", std::string(999'999, 'a'));
  writeText(logs + "old_server.log", "previous generation");
  WriteMsgLog(context, 2, "F", "below the limit");
  EXPECT_EQ(readText(logs + "server.log").size(), 999'999u + 2 + 15 + 1 + 25);  // appended
  WriteMsgLog(context, 2, "F", "starts a fresh file");
  EXPECT_EQ(readText(logs + "old_server.log").substr(0, 3), "aaa");
  EXPECT_EQ(readText(logs + "server.log").rfind("F:starts a fresh file:", 0), 0u);
}

TEST(ServerLog, WithZeroMegabytesEveryWriteRotates) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string logs = folder.useLogFolder(0);
  for (const char* text : {"one", "two", "three"}) WriteMsgLog(context, 1, "F", text);
  EXPECT_EQ(readText(logs + "client.log").rfind("F:three:", 0), 0u);
  EXPECT_EQ(occurrencesIn(readText(logs + "client.log"), "F:"), 1u);
  EXPECT_EQ(readText(logs + "old_client.log").rfind("F:two:", 0), 0u);
}

TEST(ServerLog, ConcurrentWritersLoseNoLineAndRotateOnce) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string logs = folder.useLogFolder(1);
  // Just below the limit: the first writer rotates, everyone else appends.
  writeText(logs + "msg.log", std::string(999'990, 'a'));
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> writers;
  // Each line of a kind of its own (lines that differ only in numbers
  // would be counted as one kind): the numbers written in letters.
  const auto letters = [](int n) {
    std::string text;
    do {
      text.insert(text.begin(), static_cast<char>('a' + n % 26));
      n /= 26;
    } while (n > 0);
    return text;
  };
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t, &context, &letters] {
      for (int i = 0; i < kLines; ++i) {
        WriteMsgLog(context, 0, "W", "thread " + letters(t) + " line " + letters(i));
      }
    });
  }
  for (std::thread& w : writers) w.join();
  const std::string current = readText(logs + "msg.log");
  const std::string old = readText(logs + "old_msg.log");
  EXPECT_EQ(occurrencesIn(current, "W:thread ") + occurrencesIn(old, "W:thread "), static_cast<std::size_t>(kThreads * kLines));
  EXPECT_EQ(old.substr(0, 3), "aaa");
  // Every line whole: no two writers' bytes mixed.
  const std::regex line("W:thread [a-z] line [a-z]+:" + kCtime);
  std::size_t start = 0;
  while (start < current.size()) {
    const std::size_t end = current.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(std::regex_match(current.substr(start, end - start + 1), line)) << current.substr(start, end - start);
    start = end + 1;
  }
}

TEST(ServerLog, WithoutALogFolderErrorsGoToTheCurrentFolderAndAreMergedAtTheNextStart) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  context.settings.update([&](ServerSettings& s) { s.logPath = folder / "missing/"; });
  WriteErrorLog(context, quotedFunction("StartServer"), "early", "", 0);
  WriteMsgLog(context, 2, "F", "lost: its folder is missing");
  EXPECT_NE(readText(folder / "error.log").find("\"StartServer\":early::0:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));  // nowhere to put the event line: lost

  const std::string logs = folder.useLogFolder();
  writeText(logs + "error.log", "earlier line\n");
  InitializeLogFiles(context, 1);
  EXPECT_EQ(readText(logs + "error.log").rfind("earlier line\n\"StartServer\":early::0:", 0), 0u);
  EXPECT_EQ(platform::pathKind(folder / "error.log"), platform::PathKind::Missing);
}

TEST(ServerLog, AnEventLogThatCannotBeOpenedLeavesALineInErrfile) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string logs = folder.useLogFolder();
  std::filesystem::create_directory(logs + "client.log");  // a folder where the log should be
  WriteMsgLog(context, 1, "F", "text");
  EXPECT_EQ(readText(logs + "errfile"), "unable to open file:" + logs + "errfile\n");
}

TEST(ServerLog, MergingALogFolderThatIsTheCurrentFolderKeepsTheLog) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  writeText(folder / "error.log", "only copy\n");
  // The same folder under another spelling: compared as files, not as text.
  context.settings.update([&](ServerSettings& s) { s.logPath = folder / "./"; });
  InitializeLogFiles(context, 1);
  EXPECT_EQ(readText(folder / "error.log"), "only copy\n");
}

TEST(ServerLog, RotationSizeDoesNotOverflowForLargeLimits) {
  EXPECT_EQ(rotationBytes(2), 2'000'000ULL);
  EXPECT_EQ(rotationBytes(5000), 5'000'000'000ULL);
}

struct SeverityCase {
  const char* name;
  int severity;
  int error;
  int status;  // -1: returns
};

class FatalSeverities : public ::testing::TestWithParam<SeverityCase> {};

TEST_P(FatalSeverities, SeventeenAndEighteenEndTheProcessWithTheErrorNumber) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const SeverityCase& c = GetParam();
  if (c.status < 0) {
    ReportFailure(context, "Test", "recoverable", "x", c.severity, c.error);
    SUCCEED();
  } else {
    EXPECT_EXIT(ReportFailure(context, "Test", "fatal", "x", c.severity, c.error),
                ::testing::ExitedWithCode(c.status), "");
  }
  EXPECT_NE(readText(folder / "error.log").find("\"Test\":"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Severities, FatalSeverities,
                         ::testing::Values(SeverityCase{"Seventeen", 17, 24, 24}, SeverityCase{"Eighteen", 18, 98, 98},
                                           SeverityCase{"FatalWithoutErrorNumber", 18, 0, 1},
                                           SeverityCase{"ErrorNumberThatWrapsToZero", 17, 256, 1},
                                           SeverityCase{"Nineteen", 19, 5, -1}, SeverityCase{"Other", 3, 5, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::server
