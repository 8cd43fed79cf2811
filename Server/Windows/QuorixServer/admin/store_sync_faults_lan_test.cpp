// The real QuorixServer on the simulated LAN while the disk refuses the
// syncs of its folder (a module preloaded into the program makes fsync
// fail there with EIO or ENOSPC, only while the test asks for it). The
// administrator changes the password, the preferences and the alert
// settings with qxserverctl, and the licence table from a PC:
//   - when the folder's sync fails after the new file took its name, the
//     change is in force, and it is reported as made; error.log warns, with
//     the reason;
//   - when the new file's own sync fails, before the rename, the old content
//     stays in force, and the failure says why.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Common/administrator_account.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Platform/testing/sync_faults.h"
#include "Server/Windows/QuorixServer/config/preferences_file.h"
#include "Server/Windows/QuorixServer/config/store_file.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Server/Windows/QuorixServer/licences/software_test_support.h"
#include "Server/Windows/QuorixServer/licences/swinfo_file.h"
#include "Server/Windows/QuorixServer/testing/control_tool_run.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using quorix::testing::SyncFault;
using quorix::testing::SyncFaultTarget;
using testing::Bytes;
using testing::ToolRun;

constexpr const char* kTitle = "Ledger";

// The answer to GET_SOFTWARE_INFO for a table of this one row.
Bytes tableOf(const SwNode& row) {
  Bytes reply = resultReply(GET_SOFTWARE_INFO, 0);
  const std::vector<std::uint8_t> file = encodeSoftwareInfo({row});
  reply.insert(reply.end(), file.begin() + 4, file.end());
  return reply;
}

class StoreSyncFaultsOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    if (std::string why = testing::whyLanTestCannotRun(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({testing::kLanServerPc, "pc1"}, {}, why)) << why;
    testing::writeServerConfiguration(*lan_);
    control_ = lan_->workFolder() + "/sync-faults";
    scratch_ = lan_->workFolder() + "/tool";
    std::filesystem::create_directories(scratch_);
    testing::LanServerOptions options;
    options.environment = {std::string("LD_PRELOAD=") + QUORIX_SYNC_FAULTS_PRELOAD,
                           std::string(quorix::testing::kSyncFaultsVariable) + "=" + control_};
    server_ = testing::startLanServer(*lan_, testing::kLanServerPc, why, options);
    ASSERT_NE(server_, nullptr) << why;
    // A PC's record with one title, from which the licence table is built.
    writeText(folder() + "/db/pc9", recordBytes({kTitle}));
    ASSERT_EQ(licenceTable(), tableOf({0, kTitle, 1, 0, 0, "pc9;"}));
  }

  void TearDown() override { tearDownPeers(); }

  std::string folder() const { return testing::serverDatabaseFolder(*lan_); }

  // From now on the syncs the fault names fail in the server; heal() ends it.
  void fail(SyncFaultTarget target, int error) {
    const std::string line = quorix::testing::syncFaultLine({target, error, folder()});
    ASSERT_TRUE(platform::replaceFileAtomically(control_, Bytes(line.begin(), line.end())).ok());
  }
  void heal() { ASSERT_TRUE(platform::removeFile(control_).ok()); }

  ToolRun tool(const std::vector<std::string>& arguments, const std::string& input = "") {
    return testing::runControlTool(QXSERVERCTL, arguments, input,
                                   testing::lanServerFolder(*lan_, testing::kLanServerPc), scratch_);
  }

  // The result word of VALIDATE_PASSWORD for the administrator and password, asked from pc1.
  int validate(const std::string& password) {
    const Bytes reply =
        exchange("pc1", loginRequest(VALIDATE_PASSWORD, kAdministratorUserName, HashPassword(password)).take());
    return reply.size() == 4 ? loadU16(reply.data() + 2) : -1;
  }

  // SET_SOFTWARE_INFO of the title from pc1, logged in with password: the reply.
  Bytes setLicences(const std::string& password, std::uint32_t licences, std::uint32_t limit) {
    ByteWriter set = loginRequest(SET_SOFTWARE_INFO, kAdministratorUserName, HashPassword(password));
    set.writeU32(1);
    set.writeU8(1);
    EXPECT_TRUE(set.writeString16(kTitle));
    set.writeU32(licences);
    set.writeU32(limit);
    return exchange("pc1", set.take());
  }

  // GET_SOFTWARE_INFO from pc1: the licence table as the server keeps it.
  Bytes licenceTable() {
    return exchange("pc1", loginRequest(GET_SOFTWARE_INFO, kAdministratorUserName, HashPassword(password_)).take());
  }

  std::string preferencesBytes() const { return readText(folder() + "/preferences"); }

  std::string control_;
  std::string scratch_;
  std::string password_ = kDefaultAdministratorPassword;
};

// The folder's sync fails after each new file took its name: every change
// is in force and reported as made, and error.log names the file and why
// its folder could not be synced.
TEST_F(StoreSyncFaultsOnLan, AChangeWhoseFolderCannotBeSyncedIsMadeAndSaysSo) {
  for (const int error : {EIO, ENOSPC}) {
    SCOPED_TRACE(std::strerror(error));
    const std::string next = error == EIO ? "n3w-eio" : "n3w-nosp";
    const std::uint32_t logSize = error == EIO ? 7 : 9;
    fail(SyncFaultTarget::Folders, error);

    const ToolRun password = tool({"password"}, password_ + "\n" + next + "\n" + next + "\n");
    EXPECT_EQ(password.status, 0) << password.err;
    EXPECT_EQ(password.out, "Password changed successfully\n");
    password_ = next;
    EXPECT_EQ(validate(password_), 0) << "the new password is not in force";

    const ToolRun preferences = tool({"preferences", "--max-log-mb", std::to_string(logSize)});
    EXPECT_EQ(preferences.status, 0) << preferences.err;
    EXPECT_NE(preferences.out.find("Max. Log File Size: " + std::to_string(logSize) + " MB"), std::string::npos)
        << preferences.out;
    EXPECT_EQ(preferencesBytes(), std::string(reinterpret_cast<const char*>(encodePreferences({1, logSize}).data()),
                                              kPreferencesBytes));

    const bool notes = error == EIO;
    const ToolRun alerts = tool({"alerts", "--notes", notes ? "on" : "off"});
    EXPECT_EQ(alerts.status, 0) << alerts.err;
    EXPECT_NE(alerts.out.find(std::string("Send Notes To: ") + (notes ? "on" : "off")), std::string::npos)
        << alerts.out;
    EXPECT_NE(tool({"alerts"}).out.find(std::string("Send Notes To: ") + (notes ? "on" : "off")), std::string::npos);

    EXPECT_EQ(setLicences(password_, logSize, logSize + 1), resultReply(SET_SOFTWARE_INFO, 0));
    EXPECT_EQ(licenceTable(), tableOf({1, kTitle, 1, logSize, logSize + 1, "pc9;"}));
    heal();

    const std::string errors = log("error.log");
    const std::string warning = std::string(kFolderNotSynced) + " (" + std::strerror(error) + "):";
    for (const char* file : {"passwd", "preferences", "alerts", "swinfo"}) {
      EXPECT_NE(errors.find(warning + folder() + "/" + file + ":" + std::to_string(error) + ":"), std::string::npos)
          << file << ":\n"
          << errors;
    }
  }
}

// The new file's own sync fails, before it could take the name: the old
// content stays in force, and the failure says why.
TEST_F(StoreSyncFaultsOnLan, AChangeThatCannotBeWrittenLeavesTheOldContentAndSaysWhy) {
  const std::string reason = std::string(" (") + std::strerror(ENOSPC) + ")";
  const std::string preferencesBefore = preferencesBytes();
  const std::string alertsBefore = tool({"alerts"}).out;
  fail(SyncFaultTarget::Files, ENOSPC);

  const ToolRun password = tool({"password"}, password_ + "\nn3w-pass\nn3w-pass\n");
  EXPECT_EQ(password.status, 1);
  EXPECT_EQ(password.err, "Error changing password" + reason + "\n");
  EXPECT_EQ(validate(password_), 0) << "the old password is no longer in force";

  const ToolRun preferences = tool({"preferences", "--max-log-mb", "11"});
  EXPECT_EQ(preferences.status, 1);
  EXPECT_EQ(preferences.err, "SetTimeSyncOption: Can't creat preference file" + reason + "\n");
  EXPECT_EQ(preferencesBytes(), preferencesBefore);

  const ToolRun alerts = tool({"alerts", "--notes", "off"});
  EXPECT_EQ(alerts.status, 1);
  EXPECT_EQ(alerts.err, "Error Updating Alert Information" + reason + "\n");
  heal();
  EXPECT_EQ(tool({"alerts"}).out, alertsBefore);

  fail(SyncFaultTarget::Files, ENOSPC);
  EXPECT_EQ(setLicences(password_, 5, 6), resultReply(SET_SOFTWARE_INFO, 0xFFFE));
  heal();
  EXPECT_EQ(licenceTable(), tableOf({0, kTitle, 1, 0, 0, "pc9;"}));
  EXPECT_NE(log("error.log").find("\"ModifySoftwareInfoDatabase\":Error writing to Software info database file:" +
                                  folder() + "/swinfo:" + std::to_string(ENOSPC) + ":"),
            std::string::npos)
      << log("error.log");
}

}  // namespace
}  // namespace quorix::server
