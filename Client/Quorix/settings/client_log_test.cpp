#include "Client/Quorix/settings/client_log.h"

#include <gtest/gtest.h>

#include "Platform/testing/temp_folder.h"
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::client {
namespace {

class ClientLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    RememberWorkingDirectory(dir_);
  }
  void TearDown() override {
    RememberWorkingDirectory("");
  }
  std::string readLog() const {
    std::ifstream in(dir_ + "/QuorixCliLog");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  quorix::testing::TempFolder temp_;
  std::string dir_;
};

TEST_F(ClientLogTest, EachFailureIsOneLineWithItsCode) {
  LogError("Socket Error! Unable to Connect!", 111);
  LogError("Socket Error! Unable to send!", 101);
  EXPECT_EQ(readLog(), "Socket Error! Unable to Connect!, Code = 111\nSocket Error! Unable to send!, Code = 101\n");
}

TEST_F(ClientLogTest, StartEmptiesTheLogOfThePreviousRun) {
  LogError("old", 1);
  EmptyClientLog();
  EXPECT_EQ(readLog(), "");
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/QuorixCliLog"));
}

TEST_F(ClientLogTest, UnwritableLogDropsTheLineSilently) {
  // A directory in the log's place cannot be opened as a file.
  std::filesystem::create_directory(dir_ + "/QuorixCliLog");
  LogError("lost", 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/QuorixCliLog"));
}

TEST_F(ClientLogTest, LinesFromManyThreadsNeverInterleave) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) LogError("Socket Error! Unable to Receive, Message Socket!", t);
    });
  }
  for (auto& th : threads) th.join();
  std::istringstream lines(readLog());
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_TRUE(line.rfind("Socket Error! Unable to Receive, Message Socket!, Code = ", 0) == 0) << line;
  }
  EXPECT_EQ(count, 200);
}

TEST_F(ClientLogTest, WorkingFilePathAndRestoreUseTheRememberedDirectory) {
  EXPECT_EQ(WorkingFilePath("BackUp"), dir_ + "/BackUp");
  const auto before = std::filesystem::current_path();
  RestoreWorkingDirectory();
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir_));
  std::filesystem::current_path(before);
}

class RecordingBoxes : public platform::MessageBoxPresenter {
 public:
  MessageBoxAnswer show(std::string_view text, std::string_view caption, const platform::MessageBoxStyle&) override {
    shown.push_back({std::string(text), std::string(caption)});
    return MessageBoxAnswer::Ok;
  }
  std::vector<std::pair<std::string, std::string>> shown;
};

TEST_F(ClientLogTest, ShowErrorAppendsTheErrorCode) {
  RecordingBoxes boxes;
  setMessageBoxPresenter(&boxes);
  ShowError("Unable to initialize! May be the MSFLXGRD.OCX is not present or not registered!", 2);
  setMessageBoxPresenter(nullptr);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].first,
            "Unable to initialize! May be the MSFLXGRD.OCX is not present or not registered!\nError Code = 2");
  EXPECT_EQ(boxes.shown[0].second, "Quorix");
}

}  // namespace
}  // namespace quorix::client
