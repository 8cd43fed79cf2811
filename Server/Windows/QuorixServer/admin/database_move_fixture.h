// What the tests of the server folder's move share: a server folder with a
// database, logs, a note store, a password and a preferences file, a
// configuration file with the administrator's own lines, and the start-up's
// reading of that configuration.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/admin/admin_notice.h"
#include "Server/Windows/QuorixServer/admin/database_path_change.h"
#include "Server/Windows/QuorixServer/config/config_file.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server::testing {

// The names in a folder, sorted (hidden ones included).
inline std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::string> textsOf(const std::vector<AdminNotice>& notices) {
  std::vector<std::string> texts;
  for (const AdminNotice& notice : notices) texts.push_back(notice.text);
  return texts;
}

class DatabaseMove : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerContext& c = context();
    const std::string old = oldFolder();
    c.settings.update([&](ServerSettings& s) {
      s.quorixdatabasePath = old;
      s.databasePath = old + "/db/";
      s.logPath = old + "/log/";
    });
    std::filesystem::create_directories(old + "/db");
    std::filesystem::create_directories(old + "/log");
    std::filesystem::create_directories(old + "/UnSentMsg");
    writeText(old + "/db/pc1", "record of pc1");
    writeText(old + "/log/server.log", "line\n");
    writeText(old + "/UnSentMsg/17", std::string(3 << 20, 'b'));  // a body larger than one copy piece
    writeText(old + "/passwd", "pw");
    writeText(old + "/preferences", std::string("\x00\0\0\0\x09\0\0\0", 8));
    std::filesystem::create_directories(folder_ / "sys");
    config_ = "# site settings\nNetworkAddr=10.1.0.0/16\nLogPath=" + old + "/log\nDatabasePath=" + old +
              "/db\nQuorixdatabasePath=" + old + "\nReportPath=/srv/reports\n";
    writeText(c.settings.current().configFilePath, config_);
  }

  ServerContext& context() { return folder_.context(); }
  std::string oldFolder() { return folder_ / "data/quorixdb"; }
  std::string configText() { return readText(context().settings.current().configFilePath); }

  // The start-up's reading of the configuration, into the test's settings.
  void readConfiguration() {
    InitializeData(context().settings);
    CreateConfigFileIfAbsent(context(), 1);
    ReadOptionsFromConfigFile(context());
  }

  // What the start-up does before it makes any folder: the configuration
  // read again, and a move cut short finished or undone.
  void restart() {
    readConfiguration();
    FinishInterruptedMove(context());
  }

  // The server folder the configuration names holds everything the old
  // folder held, and no other copy of it is left: neither the other folder
  // nor a stage of the move, nor a file of the move in the folder.
  void expectOneWholeServerFolder(const std::string& moved) {
    const std::string current = context().settings.current().quorixdatabasePath;
    ASSERT_TRUE(current == oldFolder() || current == moved) << current;
    EXPECT_EQ(readText(current + "/db/pc1"), "record of pc1");
    EXPECT_EQ(readText(current + "/log/server.log").rfind("line\n", 0), 0u);
    EXPECT_EQ(std::filesystem::file_size(current + "/UnSentMsg/17"), 3u << 20);
    EXPECT_EQ(readText(current + "/passwd"), "pw");
    EXPECT_EQ(readText(current + "/preferences"), std::string("\x00\0\0\0\x09\0\0\0", 8));
    EXPECT_NE(configText().find("QuorixdatabasePath=" + current + "\n"), std::string::npos) << configText();
    for (const std::string& name : namesIn(current)) {
      EXPECT_NE(name.rfind(".quorixdb", 0), 0u) << "left in the server folder: " << name;
    }
    const std::string parent = std::filesystem::path(moved).parent_path().string();
    EXPECT_FALSE(std::filesystem::exists(parent + "/.quorixdb.moving"));
    EXPECT_FALSE(std::filesystem::exists(moved + "/.quorixdb.moving"));
    if (current == moved) {
      EXPECT_FALSE(std::filesystem::exists(oldFolder())) << "the old folder stayed";
    } else if (std::filesystem::exists(moved)) {
      // An empty mount point, or a fresh volume with its lost+found.
      for (const std::string& name : namesIn(moved)) EXPECT_EQ(name, "lost+found") << "a copy stayed";
    }
  }

  ServerTestFolder folder_;
  std::string config_;
};

}  // namespace quorix::server::testing
