// The preferences and password actions that the tray's dialogs and the
// control tool share.
#include <gtest/gtest.h>

#include <filesystem>

#include "Common/administrator_account.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/admin/password_change.h"
#include "Server/Windows/QuorixServer/admin/preferences_change.h"
#include "Server/Windows/QuorixServer/admin/tray_commands.h"
#include "Server/Windows/QuorixServer/config/preferences_file.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Server/Windows/QuorixServer/testing/loopback_server.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;

// A context whose datagrams to clients arrive on a loopback socket of the test.
class AdminActions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::uint16_t port = 0;
    ASSERT_TRUE(testing::openLoopbackClientPort(clientPort_, port));
    context().endpoints = testing::loopbackEndpoints(port);
    logs_ = folder_.useLogFolder();
    std::filesystem::create_directories(context().settings.current().quorixdatabasePath);
  }
  ServerContext& context() { return folder_.context(); }
  std::string quorixdb() { return context().settings.current().quorixdatabasePath; }

  // The codes of the datagrams that arrived within the time-out.
  std::vector<std::uint16_t> datagramCodes(std::chrono::milliseconds timeout) {
    std::vector<std::uint16_t> codes;
    while (platform::waitReadable(clientPort_.fd(), nullptr, timeout) == platform::WaitOutcome::Readable) {
      std::vector<std::uint8_t> buffer(512);
      platform::ReceivedDatagram datagram;
      if (!platform::receiveDatagram(clientPort_, buffer, datagram).ok() || datagram.size < 2) continue;
      codes.push_back(loadU16(buffer.data()));
      timeout = 50ms;
    }
    return codes;
  }

  ServerTestFolder folder_;
  platform::Socket clientPort_;
  std::string logs_;
};

TEST_F(AdminActions, PreferencesTakeALogSizeOfZeroTo2147AndTheSwitchWhatever) {
  const struct {
    const char* name;
    bool timeSync;
    const char* text;
    PreferencesResult result;
    std::uint32_t maxLogMB;  // in force afterwards
  } cases[] = {
      {"a size", false, "7", PreferencesResult::Saved, 7},
      {"blanks around", true, " 12 ", PreferencesResult::Saved, 12},
      {"zero", false, "0", PreferencesResult::Saved, 0},
      {"the largest", true, "2147", PreferencesResult::Saved, 2147},
      {"one more", false, "2148", PreferencesResult::SizeRefused, 2},
      {"letters", true, "12MB", PreferencesResult::SizeRefused, 2},
      {"negative", false, "-1", PreferencesResult::SizeRefused, 2},
      {"empty", true, "", PreferencesResult::SizeRefused, 2},
      {"huge", false, "99999999999", PreferencesResult::SizeRefused, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    context().settings.update([](ServerSettings& s) {
      s.maxLogMB = 2;
      s.timeSyncOption = 1;
    });
    ASSERT_TRUE(WriteTimeSyncOption(context(), {1, 2}));
    EXPECT_EQ(ApplyPreferences(context(), c.timeSync, c.text), c.result);
    const ServerSettings settings = context().settings.current();
    EXPECT_EQ(settings.maxLogMB, c.maxLogMB);
    // The switch is taken even when the size is refused.
    EXPECT_EQ(settings.timeSyncOption, c.timeSync ? 1u : 0u);
    std::string stored(8, '\0');
    storeU32(reinterpret_cast<std::uint8_t*>(stored.data()), c.result == PreferencesResult::Saved ? settings.timeSyncOption : 1);
    storeU32(reinterpret_cast<std::uint8_t*>(stored.data()) + 4, c.maxLogMB);
    EXPECT_EQ(readText(quorixdb() + "/preferences"), stored);
    const PreferencesValues shown = currentPreferences(context());
    EXPECT_EQ(shown.timeSync, c.timeSync);
    EXPECT_EQ(shown.maxLogText, std::to_string(c.maxLogMB));
  }
  EXPECT_NE(readText(logs_ + "error.log").find("\"PreferencesProc\":Error in reading values from control"),
            std::string::npos);
}

TEST_F(AdminActions, TickedTimeSynchronisationBroadcastsTheTimeAtOnce) {
  (void)datagramCodes(20ms);
  ASSERT_EQ(ApplyPreferences(context(), true, "2"), PreferencesResult::Saved);
  const std::vector<std::uint16_t> ticked = datagramCodes(2000ms);
  EXPECT_NE(std::find(ticked.begin(), ticked.end(), SYS_TIME), ticked.end());
  ASSERT_EQ(ApplyPreferences(context(), false, "2"), PreferencesResult::Saved);
  const std::vector<std::uint16_t> unticked = datagramCodes(100ms);
  EXPECT_EQ(std::find(unticked.begin(), unticked.end(), SYS_TIME), unticked.end());
}

TEST_F(AdminActions, APasswordChangesOnlyAfterARealMatchAndAConfirmation) {
  const struct {
    const char* name;
    const char* current;
    const char* newPassword;
    const char* confirmation;
    PasswordChangeResult result;
    const char* validAfterwards;  // the password the file holds then
  } cases[] = {
      {"wrong current", "guess", "n3w", "n3w", PasswordChangeResult::WrongPassword, "tavik"},
      {"confirmation differs", "tavik", "n3w", "n3W", PasswordChangeResult::Mismatch, "tavik"},
      {"changed", "tavik", "n3w", "n3w", PasswordChangeResult::Changed, "n3w"},
      {"the old one no longer works", "tavik", "x", "x", PasswordChangeResult::WrongPassword, "n3w"},
      {"cut to eight characters", "n3w", "abcdefgh-long", "abcdefgh-other", PasswordChangeResult::Changed,
       "abcdefgh"},
      {"empty new password", "abcdefgh", "", "", PasswordChangeResult::Changed, ""},
  };
  ASSERT_EQ(CreatePasswordFile(context(), kAdministratorUserName, kDefaultAdministratorPassword), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangeAdministratorPassword(context(), c.current, c.newPassword, c.confirmation), c.result);
    EXPECT_EQ(ValidateUserPassword(context(), kAdministratorUserName, HashPassword(c.validAfterwards)), 1u);
  }
  const std::string serverLog = readText(logs_ + "server.log");
  EXPECT_NE(serverLog.find("ConfigPasswordDialogProc:<"), std::string::npos);
  EXPECT_NE(serverLog.find("> - Password specified is incorrect\n"), std::string::npos);
}

TEST_F(AdminActions, ABrokenPasswordFileIsAnErrorNeverAMatch) {
  // Another account only: the administrator is missing.
  ASSERT_EQ(CreatePasswordFile(context(), "someone", kDefaultAdministratorPassword), 0u);
  EXPECT_EQ(ChangeAdministratorPassword(context(), "tavik", "a", "a"), PasswordChangeResult::FileCorrupted);
  // A folder in the file's place.
  std::filesystem::remove(quorixdb() + "/passwd");
  std::filesystem::create_directory(quorixdb() + "/passwd");
  EXPECT_EQ(ChangeAdministratorPassword(context(), "tavik", "a", "a"), PasswordChangeResult::ValidationError);
  const std::string errors = readText(logs_ + "error.log");
  EXPECT_NE(errors.find("\"ConfigPasswordDialogProc\":Password file is corrupted:admin:"), std::string::npos);
  EXPECT_NE(errors.find("\"ConfigPasswordDialogProc\":Error in password validation:admin:"), std::string::npos);
  EXPECT_EQ(passwordChangeNotice(PasswordChangeResult::Mismatch).text,
            "The passwords you typed don't match. Please type and confirm the\npassword again.");
  EXPECT_EQ(passwordChangeNotice(PasswordChangeResult::Changed).style.icon, platform::MessageBoxIcon::Information);
}

TEST_F(AdminActions, TheDatabaseUpdateWaitsForTheServerToBeReady) {
  std::vector<AdminNotice> notices;
  EXPECT_FALSE(UpdateQuorixDatabase(context(), notices));
  context().state.markReady();
  notices.clear();
  EXPECT_TRUE(UpdateQuorixDatabase(context(), notices));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "Quorix Database updated");
  EXPECT_EQ(notices[0].caption, "QuorixServer");
  EXPECT_TRUE(notices[0].style.systemModal);
}

}  // namespace
}  // namespace quorix::server
