// What the tests that start the Quorix program itself share: a temporary
// folder that is the program's working folder and holds its settings,
// system, data and run-time folders, a fake server on 127.0.0.1 the
// program's environment points at (fake_server.h), the programs started
// (killed at the end when they still run), and the clean-up of what a
// killed client leaves: its companion event's name.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Client/Quorix/app/companion_event.h"
#include "Client/Quorix/link/fake_server.h"
#include "Platform/files/paths.h"
#include "Platform/processes/named_event.h"
#include "Platform/processes/process.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client::testing {

class QuorixProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    running_.clear();  // kills what still runs
    if (dir_.empty()) return;
    // A killed client leaves its companion event's name behind.
    platform::setPathRootsForTesting({dir_ + "/system", dir_ + "/data", dir_ + "/run"});
    EXPECT_TRUE(platform::removeNamedEvent(kCompanionEventName).ok());
    platform::clearPathRootsForTesting();
  }

  // How the program starts: the fake server's environment and nothing else
  // of the test's, in the folder, its standard error into errorFile. A test
  // changes what it needs before startProgram.
  platform::StartOptions programOptions(const std::string& errorFile) const {
    platform::StartOptions options;
    options.replaceEnvironment = true;
    options.environment = server_.programEnvironment(dir_);
    options.errorFile = errorFile;
    options.workingFolder = dir_;
    return options;
  }
  // Has the program's link ask the fake server's discovery port as usual but
  // send its requests to serverTcpPort, and listen for notes on
  // messagePort (0: one it picks).
  void pointLinkAt(platform::StartOptions& options, std::uint16_t serverTcpPort, std::uint16_t messagePort) const {
    for (std::string& entry : options.environment) {
      if (entry.rfind("QUORIX_TEST_LINK=", 0) == 0) {
        entry = "QUORIX_TEST_LINK=127.0.0.1," + std::to_string(server_.udpPort()) + "," +
                std::to_string(serverTcpPort) + ",0," + std::to_string(messagePort);
      }
    }
  }
  // Starts the program (QUORIX_PROGRAM); TearDown kills it unless it ended
  // before. A program that could not start fails the test.
  platform::ChildProcess& startProgram(const platform::StartOptions& options) {
    running_.push_back(std::make_unique<platform::ChildProcess>());
    EXPECT_TRUE(running_.back()->start({QUORIX_PROGRAM}, options).ok());
    return *running_.back();
  }
  platform::ChildProcess& startProgram(const std::string& errorFile) {
    return startProgram(programOptions(errorFile));
  }

  // A whole file as text; empty when it cannot be read.
  static std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string clientLog() const { return readFile(dir_ + "/QuorixCliLog"); }

  quorix::testing::TempFolder temp_;
  std::string dir_;
  FakeServer server_;
  std::vector<std::unique_ptr<platform::ChildProcess>> running_;
};

}  // namespace quorix::client::testing
