// Repeated log lines: the watch of one log's lines on explicit times, and a
// flood through the log writers.
#include "Server/Windows/QuorixServer/config/server_log_repeats.h"

#include <gtest/gtest.h>

#include <regex>

#include "Platform/clock.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Clock = RepeatedLines::Clock;
using quorix::testing::eventually;

LineWithoutTime eventLine(const std::string& function, const std::string& text) {
  LineWithoutTime line;
  line.text = function + ":" + text;
  line.countAt = line.text.size();
  while (line.countAt > function.size() + 1 && line.text[line.countAt - 1] == '\n') --line.countAt;
  line.text += ":";
  return line;
}

const LogDestination kClientLog{"logs/client.log", "logs/old_client.log", true, 2'000'000, "logs/errfile"};

TEST(RepeatedLines, TheCountGoesAtTheEndOfTheTextBeforeItsLineBreak) {
  EXPECT_EQ(withRepeatCount(eventLine("F", "GETVERSION request; Client = 1.2.3.4\n"), 1),
            "F:GETVERSION request; Client = 1.2.3.4 (repeated 1 more time in the last minute)\n:");
  EXPECT_EQ(withRepeatCount(eventLine("F", "Query result sent"), 57),
            "F:Query result sent (repeated 57 more times in the last minute):");
}

// One line through three minutes: written in full up to the limit, then
// counted; a summary at the end of each minute with counts; counted from
// the start while it keeps coming; the watch ends after a minute without it.
TEST(RepeatedLines, AFloodIsWrittenInFullUpToTheLimitThenCountedWithASummaryAMinute) {
  RepeatedLines repeats;
  const LineWithoutTime line = eventLine("PerformActionOnrequest", "GETVERSION request; Client = 198.18.0.50\n");
  const Clock::time_point t0 = Clock::now();
  std::vector<DueSummary> due;
  for (std::uint32_t i = 1; i <= kLinesWrittenInFull; ++i) {
    EXPECT_TRUE(repeats.admit(line, kClientLog, nullptr, t0, due)) << i;
  }
  for (int i = 0; i < 15; ++i) EXPECT_FALSE(repeats.admit(line, kClientLog, nullptr, t0 + 2s, due)) << i;
  // Another line is watched on its own.
  EXPECT_TRUE(repeats.admit(eventLine("F", "other"), kClientLog, nullptr, t0 + 30s, due));
  repeats.collectDue(t0 + 59s, due);
  EXPECT_TRUE(due.empty());
  ASSERT_EQ(repeats.nextEnd(), t0 + 60s);

  repeats.collectDue(t0 + 60s, due);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].text, withRepeatCount(line, 15));
  EXPECT_EQ(due[0].destination.path, kClientLog.path);
  due.clear();

  // The second minute: counted from its first coming.
  EXPECT_FALSE(repeats.admit(line, kClientLog, nullptr, t0 + 61s, due));
  EXPECT_TRUE(due.empty());
  repeats.collectDue(t0 + 120s, due);  // the other line's quiet minute ends too
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].text, withRepeatCount(line, 1));
  due.clear();

  // A minute without it ends the watch; it is written in full again.
  repeats.collectDue(t0 + 180s, due);
  EXPECT_TRUE(due.empty());
  EXPECT_EQ(repeats.nextEnd(), std::nullopt);
  EXPECT_TRUE(repeats.admit(line, kClientLog, nullptr, t0 + 181s, due));
}

TEST(RepeatedLines, BeyondTheWatchedLinesNewLinesAreWrittenAsTheyCome) {
  RepeatedLines repeats(60s, 2);
  std::vector<DueSummary> due;
  const Clock::time_point t0 = Clock::now();
  EXPECT_TRUE(repeats.admit(eventLine("F", "one"), kClientLog, nullptr, t0, due));
  EXPECT_TRUE(repeats.admit(eventLine("F", "two"), kClientLog, nullptr, t0, due));
  for (int i = 0; i < 3 * static_cast<int>(kLinesWrittenInFull); ++i) {
    EXPECT_TRUE(repeats.admit(eventLine("F", "three"), kClientLog, nullptr, t0, due)) << i;
  }
  // What was counted before the end still gets its summary.
  for (std::uint32_t i = 0; i <= kLinesWrittenInFull; ++i) (void)repeats.admit(eventLine("F", "one"), kClientLog, nullptr, t0, due);
  repeats.collectAll(due);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].text, withRepeatCount(eventLine("F", "one"), 2));
  EXPECT_EQ(repeats.nextEnd(), std::nullopt);
}

// The counts of the summaries of a line in a log's text.
std::uint64_t countedIn(const std::string& text, const std::string& lineStart) {
  std::uint64_t counted = 0;
  const std::regex summary(lineStart + " \\(repeated (\\d+) more times? in the last minute\\)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), summary); it != std::sregex_iterator(); ++it) {
    counted += std::stoull((*it)[1].str());
  }
  return counted;
}

// A flood of one request line and one error line from a client: the logs
// stay small, nothing rotates, and every line is either written or
// counted in a summary.
TEST(ServerLogFlood, OneLineRepeatedThirtyThousandTimesKeepsTheLogSmallAndEveryComingCounted) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string logs = folder.useLogFolder(1);
  context.logs.setRepeatWindow(300ms);
  constexpr std::uint64_t kLines = 30'000;
  for (std::uint64_t i = 0; i < kLines; ++i) {
    WriteMsgLog(context, EventLog::Client, "PerformActionOnrequest", "GETVERSION request; Client = 198.18.0.50\n");
    WriteErrorLog(context, quotedFunction("PerformActionOnRequest"), "Unable to read request", "198.18.0.50", 110);
  }
  WriteMsgLog(context, EventLog::Client, "F", "after the flood");
  const std::string request = "PerformActionOnrequest:GETVERSION request; Client = 198.18.0.50";
  const std::string error = "\"PerformActionOnRequest\":Unable to read request";
  ASSERT_TRUE(eventually([&] {
    const std::string client = readText(logs + "client.log");
    const std::string errors = readText(logs + "error.log");
    return occurrencesIn(client, request + "\n") + countedIn(client, request) == kLines &&
           occurrencesIn(errors, error + ":") + countedIn(errors, error) == kLines;
  }, 20s)) << readText(logs + "client.log") << readText(logs + "error.log");
  const std::string client = readText(logs + "client.log");
  EXPECT_GE(occurrencesIn(client, request + "\n"), 1u);
  EXPECT_LE(occurrencesIn(client, request + "\n"), kLinesWrittenInFull * 2);
  EXPECT_LT(client.size(), 20'000u);
  EXPECT_NE(client.find("F:after the flood:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(logs + "old_client.log"));
  EXPECT_FALSE(std::filesystem::exists(logs + "old_error.log"));
  // The summaries keep each log's line layout.
  const std::string ctime = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\n)";
  EXPECT_TRUE(std::regex_search(
      readText(logs + "error.log"),
      std::regex("\"PerformActionOnRequest\":Unable to read request \\(repeated \\d+ more times? in the last "
                 "minute\\):198\\.18\\.0\\.50:110:" + ctime)));
  EXPECT_TRUE(std::regex_search(
      client, std::regex("PerformActionOnrequest:GETVERSION request; Client = 198\\.18\\.0\\.50 \\(repeated \\d+ "
                         "more times? in the last minute\\)\n:" + ctime)));
}

TEST(ServerLogFlood, WhatWasCountedWhenTheServerEndsStillGetsItsSummary) {
  quorix::testing::TempFolder outlives;
  const std::string logs = outlives / "logs/";
  std::filesystem::create_directories(logs);
  {
    ServerTestFolder folder;
    folder.context().settings.update([&](ServerSettings& s) { s.logPath = logs; });
    for (std::uint32_t i = 0; i < kLinesWrittenInFull + 5; ++i) {
      WriteMsgLog(folder.context(), EventLog::Server, "F", "Sent server version to: 127.0.0.1\n");
    }
    // The context ends here, well before its minute.
  }
  const std::string server = readText(logs + "server.log");
  EXPECT_EQ(occurrencesIn(server, "F:Sent server version to: 127.0.0.1\n"), kLinesWrittenInFull);
  EXPECT_EQ(countedIn(server, "F:Sent server version to: 127.0.0.1"), 5u) << server;
}

}  // namespace
}  // namespace quorix::server
