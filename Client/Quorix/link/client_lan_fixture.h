// What the tests of real clients on the simulated LAN share: a LAN of the
// named PCs, the real server and real Quorix programs started in PCs with
// their folders, settings and home under the LAN's work folder and no
// display. What a killed client leaves (its companion event's semaphore in
// its PC's /dev/shm) goes with the LAN.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/lan/lan_harness.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"

namespace quorix::client::testing {

class ClientLanFixture : public ::testing::Test {
 protected:
  explicit ClientLanFixture(std::vector<std::string> pcs) : pcs_(std::move(pcs)) {}

  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create(pcs_, why);
    ASSERT_TRUE(lan_) << why;
  }

  void TearDown() override {
    programs_.clear();
    lan_.reset();
  }

  // The folder of the PC's program (the server's default folder too).
  std::string folderOf(const std::string& pc) const { return server::testing::lanServerFolder(*lan_, pc); }

  // What a program of the PC keeps besides its roots: its settings and home
  // under the PC's folder, and no display.
  std::vector<std::string> desktopOf(const std::string& pc) const {
    const std::string folder = folderOf(pc);
    return {"XDG_CONFIG_HOME=" + folder + "/config", "HOME=" + folder, "QT_QPA_PLATFORM=offscreen"};
  }

  // Starts the server in the PC and waits until it serves.
  void startServer(const std::string& pc) {
    server::testing::LanServerOptions options;
    options.environment = desktopOf(pc);
    std::string why;
    auto process = server::testing::startLanServer(*lan_, pc, why, options);
    ASSERT_TRUE(process) << why;
    programs_.push_back(std::move(process));
  }

  // Starts the Quorix program (its path) in the PC, working in the PC's folder.
  void startClient(const std::string& program, const std::string& pc) {
    const std::string folder = folderOf(pc);
    std::filesystem::create_directories(folder);
    std::vector<std::string> environment = {"QUORIX_SYSTEM_DIR=" + folder + "/sys",
                                            "QUORIX_DATA_ROOT=" + folder + "/data",
                                            "QUORIX_RUNTIME_DIR=" + folder + "/run"};
    for (const std::string& entry : desktopOf(pc)) environment.push_back(entry);
    auto process = lan_->start(pc, {program}, environment, folder);
    ASSERT_TRUE(process);
    programs_.push_back(std::move(process));
  }

  std::vector<std::string> pcs_;
  std::unique_ptr<lan::SimulatedLan> lan_;
  std::vector<std::unique_ptr<lan::LanProcess>> programs_;
};

}  // namespace quorix::client::testing
