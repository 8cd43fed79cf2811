// Repeated log lines: the watch of one log's lines on explicit times, and a
// flood through the log writers.
#include "Server/Windows/QuorixServer/config/server_log_repeats.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "Platform/time/clock.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Clock = RepeatedLines::Clock;
using quorix::testing::eventually;

// A line as WriteMsgLog builds it.
LogLine eventLine(const std::string& function, const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '\n') --end;
  LogLine line;
  line.appendText(function + ":" + text.substr(0, end));
  line.markCount();
  line.appendText(text.substr(end) + ":");
  return line;
}

// The summary of a line counted repeats times from no address, one or many
// (busiest the one, or the busiest of many).
std::string summaryOf(const LogLine& line, std::uint64_t repeats, std::size_t addresses = 0,
                      BusiestAddress busiest = {}) {
  return fillKind(line.kind(), line.countAt(), line.parts(), repeatCountText(repeats, addresses, false, busiest));
}

const LogDestination kClientLog{"logs/client.log", "logs/old_client.log", true, 2'000'000, "logs/errfile"};

TEST(RepeatedLines, TheCountGoesAtTheEndOfTheTextBeforeItsLineBreak) {
  EXPECT_EQ(summaryOf(eventLine("F", "GETVERSION request; Client = 1.2.3.4\n"), 1, 1, {0x01020304, 1}),
            "F:GETVERSION request; Client = 1.2.3.4 (repeated 1 more time in the last minute, from 1.2.3.4)\n:");
  EXPECT_EQ(summaryOf(eventLine("F", "Query result sent"), 57),
            "F:Query result sent (repeated 57 more times in the last minute):");
  EXPECT_EQ(repeatCountText(3, 2, false, {0xC6120032, 2}),
            " (repeated 3 more times in the last minute, from 2 addresses, 2 of them from 198.18.0.50)");
  EXPECT_EQ(repeatCountText(3, kMaxAddressesCounted, true, {0xC6120032, 1}),
            " (repeated 3 more times in the last minute, from more than 256 addresses, 1 of them from 198.18.0.50)");
}

// What a line is made of: its written text, its kind (names, numbers and
// addresses left out) and the parts left out.
TEST(LogLines, NamesNumbersAndAddressesAreLeftOutOfTheKind) {
  const std::string P(1, kPartMark);
  const struct {
    const char* name;
    std::string text;
    std::string field;  // appended as a field when not empty
    std::string written;
    std::string kind;
    std::vector<std::string> parts;
    std::optional<std::uint32_t> address;
  } cases[] = {
      {"plain words", "F:Query result sent", "", "F:Query result sent", "F:Query result sent", {}, std::nullopt},
      {"an address", "Client = 198.18.0.50;", "", "Client = 198.18.0.50;", "Client = " + P + ";", {"198.18.0.50"},
       0xC6120032},
      {"numbers", "Body file 123 of 4567", "", "Body file 123 of 4567", "Body file " + P + " of " + P,
       {"123", "4567"}, std::nullopt},
      {"no address past 255", "at 999.1.1.1", "", "at 999.1.1.1", "at " + P + "." + P + "." + P + "." + P,
       {"999", "1", "1", "1"}, std::nullopt},
      {"a name", "To <" + escapeLogText("pc\n9") + ">", "", "To <pc\\x0A9>", "To <" + P + ">", {"pc\\x0A9"},
       std::nullopt},
      {"a name that reads as an address is none", "By " + escapeLogText("10.0.0.1"), "", "By 10.0.0.1", "By " + P,
       {"10.0.0.1"}, std::nullopt},
      {"a field whole, its address taken", "E:Invalid system name:", "198.18.0.7 bad/name 12",
       "E:Invalid system name:198.18.0.7 bad/name 12", "E:Invalid system name:" + P, {"198.18.0.7 bad/name 12"},
       0xC6120007},
      {"the first address is the line's", "From 10.0.0.2 to 10.0.0.3", "", "From 10.0.0.2 to 10.0.0.3",
       "From " + P + " to " + P, {"10.0.0.2", "10.0.0.3"}, 0x0A000002},
      {"stray marks are never written", std::string("a") + kNameEnd + "b" + kPartMark + "c", "", "abc", "abc", {},
       std::nullopt},
      {"an unended name runs to the end", std::string("x ") + kNameStart + "pc7", "", "x pc7", "x " + P, {"pc7"},
       std::nullopt},
      {"marks inside a name are never written",
       std::string("a") + kNameStart + "b" + kNameStart + "c" + kPartMark + "d" + kNameEnd, "", "abcd", "a" + P,
       {"bcd"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogLine line;
    line.appendText(c.text);
    if (!c.field.empty()) line.appendField(c.field);
    EXPECT_EQ(line.text(), c.written);
    EXPECT_EQ(line.kind(), c.kind);
    EXPECT_EQ(line.parts(), c.parts);
    EXPECT_EQ(line.address(), c.address);
  }
}

// Lines that differ in their names and addresses are one kind: written in
// full up to the limit, then counted, and the summary shows the parts that
// stayed the same, "*" for those that differed, how many addresses and the
// busiest.
TEST(RepeatedLines, LinesThatDifferOnlyInNamesAndAddressesAreCountedAsOneKind) {
  RepeatedLines repeats;
  const Clock::time_point t0 = Clock::now();
  std::vector<DueSummary> due;
  const auto request = [](int i) {
    return eventLine("PerformActionOnRequest", "Client(198.18.0." + std::to_string(100 + i % 5) +
                                                   ") requested info of client = " +
                                                   escapeLogText("bad/" + std::to_string(i)) + "\n");
  };
  int written = 0;
  for (int i = 0; i < 30; ++i) written += repeats.admit(request(i), kClientLog, nullptr, t0, due) ? 1 : 0;
  EXPECT_EQ(written, static_cast<int>(kLinesWrittenInFull));
  // Another kind is watched on its own.
  EXPECT_TRUE(repeats.admit(eventLine("F", "Client going down. SystemName = " + escapeLogText("pc1") + "\n"),
                            kClientLog, nullptr, t0, due));
  repeats.collectDue(t0 + 60s, due);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].text,
            "PerformActionOnRequest:Client(*) requested info of client = * (repeated 20 more times in the last "
            "minute, from 5 addresses, 4 of them from 198.18.0.100)\n:");
}

// Normal traffic stays readable: a note to three PCs logs its three lines.
TEST(RepeatedLines, AFewLinesOfAKindAreAllWritten) {
  RepeatedLines repeats;
  std::vector<DueSummary> due;
  const Clock::time_point t0 = Clock::now();
  for (const char* pc : {"pc1", "pc2", "pc3"}) {
    EXPECT_TRUE(repeats.admit(eventLine("SendMessageToClientEx", "Message send failed. Recipient = <" +
                                                                     escapeLogText(pc) + ">; From = <" +
                                                                     escapeLogText("pc9") + ">\n"),
                              kClientLog, nullptr, t0, due))
        << pc;
  }
  repeats.collectAll(due);
  EXPECT_TRUE(due.empty());
}

// One line through three minutes: written in full up to the limit, then
// counted; a summary at the end of each minute with counts; counted from
// the start while it keeps coming, but for its address's first line; the
// watch ends after a minute without it.
TEST(RepeatedLines, AFloodIsWrittenInFullUpToTheLimitThenCountedWithASummaryAMinute) {
  RepeatedLines repeats;
  const LogLine line = eventLine("PerformActionOnrequest", "GETVERSION request; Client = 198.18.0.50\n");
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
  EXPECT_EQ(due[0].text, summaryOf(line, 15, 1, {0xC6120032, 15}));
  EXPECT_EQ(due[0].destination.path, kClientLog.path);
  due.clear();

  // The second minute: its address's first line is written, the next counted.
  EXPECT_TRUE(repeats.admit(line, kClientLog, nullptr, t0 + 61s, due));
  EXPECT_FALSE(repeats.admit(line, kClientLog, nullptr, t0 + 62s, due));
  EXPECT_TRUE(due.empty());
  repeats.collectDue(t0 + 120s, due);  // the other line's quiet minute ends too
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].text, summaryOf(line, 1, 1, {0xC6120032, 1}));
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
  EXPECT_EQ(due[0].text, summaryOf(eventLine("F", "one"), 2));
  EXPECT_EQ(repeats.nextEnd(), std::nullopt);
}

// The counts of the summaries of a line in a log's text.
std::uint64_t countedIn(const std::string& text, const std::string& lineStart) {
  std::uint64_t counted = 0;
  const std::regex summary(lineStart + " \\(repeated (\\d+) more times? in the last minute(, from [^)]*)?\\)");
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
  // The first lines, and the address's first line in each minute that
  // ended with a summary.
  EXPECT_GE(occurrencesIn(client, request + "\n"), 1u);
  EXPECT_LE(occurrencesIn(client, request + "\n"), kLinesWrittenInFull * 2 + occurrencesIn(client, request + " (repeated "));
  EXPECT_LT(client.size(), 20'000u);
  EXPECT_NE(client.find("F:after the flood:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(logs + "old_client.log"));
  EXPECT_FALSE(std::filesystem::exists(logs + "old_error.log"));
  // The summaries keep each log's line layout.
  const std::string ctime = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\n)";
  EXPECT_TRUE(std::regex_search(
      readText(logs + "error.log"),
      std::regex("\"PerformActionOnRequest\":Unable to read request \\(repeated \\d+ more times? in the last "
                 "minute, from 198\\.18\\.0\\.50\\):198\\.18\\.0\\.50:110:" + ctime)));
  EXPECT_TRUE(std::regex_search(
      client, std::regex("PerformActionOnrequest:GETVERSION request; Client = 198\\.18\\.0\\.50 \\(repeated \\d+ "
                         "more times? in the last minute, from 198\\.18\\.0\\.50\\)\n:" + ctime)));
}

// A flood of requests for invented names from many addresses: each line
// differs, but they are of one kind, so the logs stay small and the lines
// written before the flood stay in error.log.
TEST(ServerLogFlood, LinesThatDifferInNamesAndAddressesKeepTheLogsFromRotating) {
  quorix::testing::TempFolder outlives;
  const std::string logs = outlives / "logs/";
  std::filesystem::create_directories(logs);
  constexpr int kRequests = 30'000;
  constexpr int kAddresses = 151;
  {
    ServerTestFolder folder;
    ServerContext& context = folder.context();
    context.settings.update([&](ServerSettings& s) {
      s.logPath = logs;
      s.maxLogMB = 1;
    });
    WriteErrorLog(context, quotedFunction("ReadOptionsFromConfigFile"), "Invalid parameter value ignored", "LogPath",
                  0);
    for (int i = 0; i < kRequests; ++i) {
      const std::string peer = "198.18.0." + std::to_string(100 + i % kAddresses);
      const std::string name = "bad/name-" + std::to_string(i * 7919);
      WriteMsgLog(context, EventLog::Client, "PerformActionOnRequest",
                  "MACHINE_INFO request; Client = " + peer + "\n");
      WriteErrorLog(context, quotedFunction("PerformActionOnRequest"), "Invalid system name", peer + " " + name,
                    EINVAL);
      WriteMsgLog(context, EventLog::Client, "PerformActionOnRequest",
                  "Client(" + peer + ") requested info of client = " + escapeLogText(name) + "\n");
    }
    // The context ends here: what was counted gets its summary.
  }
  const std::string invalid = "\"PerformActionOnRequest\":Invalid system name";
  const std::string errors = readText(logs + "error.log");
  const std::string client = readText(logs + "client.log");
  EXPECT_FALSE(std::filesystem::exists(logs + "old_error.log"));
  EXPECT_FALSE(std::filesystem::exists(logs + "old_client.log"));
  EXPECT_EQ(errors.rfind("\"ReadOptionsFromConfigFile\":Invalid parameter value ignored:LogPath:0:", 0), 0u);
  EXPECT_EQ(occurrencesIn(errors, invalid + ":") + countedIn(errors, invalid), static_cast<std::uint64_t>(kRequests));
  EXPECT_LT(errors.size(), 20'000u);
  EXPECT_LT(client.size(), 40'000u);
  EXPECT_NE(errors.find(invalid + " (repeated "), std::string::npos);
  EXPECT_TRUE(std::regex_search(
      errors, std::regex(" in the last minute, from 151 addresses, \\d+ of them from 198\\.18\\.0\\.\\d+\\):\\*:22:")))
      << errors;
  // Each address is named in a line of its own.
  for (int i = 0; i < kAddresses; ++i) {
    const std::string peer = "198.18.0." + std::to_string(100 + i);
    EXPECT_NE(errors.find(invalid + ":" + peer + " bad/name-"), std::string::npos) << peer;
    EXPECT_NE(client.find("MACHINE_INFO request; Client = " + peer + "\n"), std::string::npos) << peer;
  }
  EXPECT_NE(client.find("PerformActionOnRequest:Client(*) requested info of client = * (repeated "), std::string::npos)
      << client;
  EXPECT_NE(client.find("PerformActionOnRequest:MACHINE_INFO request; Client = * (repeated "), std::string::npos)
      << client;
}

// Fifteen PCs ask for the version within a few seconds: ordinary traffic,
// and each of them is named in client.log.
TEST(ServerLogFlood, FifteenPcsAskingAtOnceAreEachNamed) {
  quorix::testing::TempFolder outlives;
  const std::string logs = outlives / "logs/";
  std::filesystem::create_directories(logs);
  {
    ServerTestFolder folder;
    folder.context().settings.update([&](ServerSettings& s) { s.logPath = logs; });
    for (int pc = 1; pc <= 15; ++pc) {
      WriteMsgLog(folder.context(), EventLog::Client, "PerformActionOnrequest",
                  "GETVERSION request; Client = 198.18.0." + std::to_string(pc) + "\n");
    }
  }
  const std::string client = readText(logs + "client.log");
  for (int pc = 1; pc <= 15; ++pc) {
    EXPECT_NE(client.find("GETVERSION request; Client = 198.18.0." + std::to_string(pc) + "\n"), std::string::npos)
        << "198.18.0." << pc << " is named nowhere:\n"
        << client;
  }
  EXPECT_EQ(client.find(" (repeated "), std::string::npos) << client;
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
