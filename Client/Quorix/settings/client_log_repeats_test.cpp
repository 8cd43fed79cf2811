// The client log's counting of lines by kind, on explicit times and on the
// real clock with a short minute.
#include "Client/Quorix/settings/client_log_repeats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Client/Quorix/settings/client_log.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Clock = CountedClientLog::Clock;

class CountedClientLogTest : public ::testing::Test {
 protected:
  void SetUp() override { RememberWorkingDirectory(temp_.path()); }
  void TearDown() override { RememberWorkingDirectory(""); }
  std::vector<std::string> lines() const {
    std::ifstream in(temp_.path() + "/" + kClientLogName);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  quorix::testing::TempFolder temp_;
};

constexpr std::uint32_t kFirstRefused = 0xC6120064;  // 198.18.0.100
const std::string kRefusedNote = "Note from * refused: not the server";

std::string noteLine(std::uint32_t address) {
  return "Note from 198.18.0." + std::to_string(address & 0xFF) + " refused: not the server";
}

// Three minutes of one kind: written in full up to the limit, then counted
// with a summary when the minute ends; counted from the start while it
// keeps coming; written in full again after a quiet minute.
TEST_F(CountedClientLogTest, AKindIsWrittenUpToTheLimitThenCountedWithASummaryAMinute) {
  {
    CountedClientLog log;
    const Clock::time_point t0 = Clock::now();
    int written = 0;
    for (std::uint32_t i = 0; i < 25; ++i) written += log.write(kRefusedNote, kFirstRefused + i % 3, noteLine(kFirstRefused + i % 3), 13, t0);
    EXPECT_EQ(written, static_cast<int>(CountedClientLog::kLinesWrittenInFull));
    // Another kind has its own lines.
    EXPECT_TRUE(log.write("Backup request from * refused: not the server", kFirstRefused, "Backup request from x", 13, t0));
    // The next minute: counted from the first, all from one address.
    EXPECT_FALSE(log.write(kRefusedNote, kFirstRefused, noteLine(kFirstRefused), 13, t0 + 61s));
    EXPECT_FALSE(log.write(kRefusedNote, kFirstRefused, noteLine(kFirstRefused), 13, t0 + 62s));
    // Another line after that minute brings its summary; a quiet minute
    // then ends the watch.
    EXPECT_TRUE(log.write("Other from * refused", kFirstRefused, "Other", 13, t0 + 200s));
    EXPECT_TRUE(log.write(kRefusedNote, kFirstRefused + 1, noteLine(kFirstRefused + 1), 13, t0 + 400s));
  }
  const std::vector<std::string> written = lines();
  ASSERT_EQ(written.size(), 15u);
  EXPECT_EQ(written[0], "Note from 198.18.0.100 refused: not the server, Code = 13");
  EXPECT_EQ(written[11],
            "Note from * refused: not the server (repeated 15 more times in the last minute, from 3 addresses), "
            "Code = 13");
  EXPECT_EQ(written[12],
            "Note from 198.18.0.100 refused: not the server (repeated 2 more times in the last minute, from 1 "
            "address), Code = 13");
  EXPECT_EQ(written[13], "Other, Code = 13");
  EXPECT_EQ(written[14], "Note from 198.18.0.101 refused: not the server, Code = 13");
}

// On the real clock the summary is written when the minute ends, without
// waiting for another line.
TEST_F(CountedClientLogTest, TheSummaryIsWrittenWhenTheMinuteEnds) {
  CountedClientLog log(200ms);
  for (std::uint32_t i = 0; i < CountedClientLog::kLinesWrittenInFull + 4; ++i) {
    (void)log.write(kRefusedNote, kFirstRefused, noteLine(kFirstRefused), 13);
  }
  EXPECT_TRUE(quorix::testing::eventually([&] {
    const std::vector<std::string> written = lines();
    return !written.empty() && written.back().find(" more times in the last minute, from 1 address), Code = 13") !=
                                   std::string::npos;
  }, 10s));
}

TEST(CountedClientLogText, CountsAndAddresses) {
  EXPECT_EQ(CountedClientLog::countText(1, 0, false), " (repeated 1 more time in the last minute)");
  EXPECT_EQ(CountedClientLog::countText(7, 2, false), " (repeated 7 more times in the last minute, from 2 addresses)");
  EXPECT_EQ(CountedClientLog::countText(300, 256, true),
            " (repeated 300 more times in the last minute, from more than 256 addresses)");
}

}  // namespace
}  // namespace quorix::client
