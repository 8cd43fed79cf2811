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
// keeps coming, but for each address's first line; written in full again
// after a quiet minute.
TEST_F(CountedClientLogTest, AKindIsWrittenUpToTheLimitThenCountedWithASummaryAMinute) {
  {
    CountedClientLog log;
    const Clock::time_point t0 = Clock::now();
    int written = 0;
    for (std::uint32_t i = 0; i < 25; ++i) written += log.write(kRefusedNote, kFirstRefused + i % 3, noteLine(kFirstRefused + i % 3), 13, t0);
    EXPECT_EQ(written, static_cast<int>(CountedClientLog::kLinesWrittenInFull));
    // Another kind has its own lines.
    EXPECT_TRUE(log.write("Backup request from * refused: not the server", kFirstRefused, "Backup request from x", 13, t0));
    // The next minute: the address's first line is written, the rest counted.
    EXPECT_TRUE(log.write(kRefusedNote, kFirstRefused, noteLine(kFirstRefused), 13, t0 + 61s));
    EXPECT_FALSE(log.write(kRefusedNote, kFirstRefused, noteLine(kFirstRefused), 13, t0 + 62s));
    // Another line after that minute brings its summary; a quiet minute
    // then ends the watch.
    EXPECT_TRUE(log.write("Other from * refused", kFirstRefused, "Other", 13, t0 + 200s));
    EXPECT_TRUE(log.write(kRefusedNote, kFirstRefused + 1, noteLine(kFirstRefused + 1), 13, t0 + 400s));
  }
  const std::vector<std::string> written = lines();
  ASSERT_EQ(written.size(), 16u);
  EXPECT_EQ(written[0], "Note from 198.18.0.100 refused: not the server, Code = 13");
  EXPECT_EQ(written[11],
            "Note from * refused: not the server (repeated 15 more times in the last minute, from 3 addresses, 5 of "
            "them from 198.18.0.100), Code = 13");
  EXPECT_EQ(written[12], "Note from 198.18.0.100 refused: not the server, Code = 13");
  EXPECT_EQ(written[13],
            "Note from 198.18.0.100 refused: not the server (repeated 1 more time in the last minute, from "
            "198.18.0.100), Code = 13");
  EXPECT_EQ(written[14], "Other, Code = 13");
  EXPECT_EQ(written[15], "Note from 198.18.0.101 refused: not the server, Code = 13");
}

// A stranger whose orders are refused sends one decoy order from a second
// address in a minute of his own orders, after a minute that used up the
// kind's full lines: his address is still named in that minute, in a line
// of its own and as the busiest in the summary.
TEST_F(CountedClientLogTest, AStrangerIsNamedInTheMinuteOfHisOrdersWhateverADecoySends) {
  const std::string kind = "Remote install order from * refused: not the server";
  constexpr std::uint32_t kStranger = 0xC6120042;  // 198.18.0.66
  constexpr std::uint32_t kDecoy = 0xC6120043;     // 198.18.0.67
  const auto order = [](std::uint32_t address) {
    return "Remote install order from 198.18.0." + std::to_string(address & 0xFF) + " refused: not the server";
  };
  {
    CountedClientLog log;
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < 12; ++i) (void)log.write(kind, kStranger, order(kStranger), 13, t0 + 1s * i);
    // The next minute: five orders and one decoy.
    for (int i = 0; i < 5; ++i) (void)log.write(kind, kStranger, order(kStranger), 13, t0 + 61s + 1s * i);
    (void)log.write(kind, kDecoy, order(kDecoy), 13, t0 + 62s);
    log.write("Other from * refused", kDecoy, "Other", 13, t0 + 121s);
  }
  const std::vector<std::string> written = lines();
  // The first minute: ten lines and the summary of the two counted.
  ASSERT_EQ(written.size(), 15u) << ::testing::PrintToString(written);
  EXPECT_EQ(written[10], order(kStranger) + " (repeated 2 more times in the last minute, from 198.18.0.66), Code = 13");
  const std::vector<std::string> second(written.begin() + 11, written.end());
  EXPECT_EQ(second, (std::vector<std::string>{
                        order(kStranger) + ", Code = 13",
                        order(kDecoy) + ", Code = 13",
                        "Remote install order from 198.18.0.66 refused: not the server (repeated 4 more times in the "
                        "last minute, from 198.18.0.66), Code = 13",
                        "Other, Code = 13",
                    }));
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
    return !written.empty() &&
           written.back().find(" more times in the last minute, from 198.18.0.100), Code = 13") != std::string::npos;
  }, 10s));
}

}  // namespace
}  // namespace quorix::client
