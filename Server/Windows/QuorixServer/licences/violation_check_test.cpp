#include "Server/Windows/QuorixServer/licences/violation_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/licences/note_mail_info.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/licences/software_table.h"
#include "Server/Windows/QuorixServer/licences/software_test_support.h"

namespace quorix::server {
namespace {

class ViolationCheck : public ::testing::Test {
 protected:
  ViolationCheck() {
    std::filesystem::create_directories(context().settings.current().databasePath);
    std::filesystem::create_directories(std::filesystem::path(noteMailInfoFilePath(context())).parent_path());
    ways_.byNote = [this](const AlertReport& r) {
      notes_.push_back(r.title);
      return noteResult_;
    };
    ways_.byMail = [this](const AlertReport& r) {
      mails_.push_back(r.title);
      return mailResult_;
    };
  }
  void addMachines(const std::string& prefix, int count, const std::vector<std::string>& titles) {
    for (int i = 0; i < count; ++i) {
      writeText(context().settings.current().databasePath + "/" + prefix + std::to_string(i), recordBytes(titles));
    }
  }
  void clearCalls() {
    notes_.clear();
    mails_.clear();
  }
  AlertRecord recordOf(const std::string& title) {
    AlertRecord r;
    r.title = title;
    EXPECT_EQ(ReadNoteMailSentInfo(context(), r), 0u);
    return r;
  }

  ServerContext& context() { return folder_.context(); }

  ServerTestFolder folder_;
  AlertWays ways_;
  std::uint32_t noteResult_ = 0;
  std::uint32_t mailResult_ = 0;
  std::vector<std::string> notes_, mails_;
};

struct DueCase {
  const char* name;
  std::uint8_t flag;
  std::uint32_t installations, licences, alertLimit;
  bool due;
};

TEST(LicenceViolation, DueOnlyAboveLicencesOrAlertLimitWithTheSwitchOn) {
  const DueCase cases[] = {
      {"over licences under limit", 1, 6, 5, 10, true},
      {"over limit under licences", 1, 6, 10, 5, true},
      {"equal to both", 1, 6, 6, 6, false},
      {"switch off", 0, 60, 5, 5, false},
      {"switch other than one", 2, 60, 5, 5, false},
      {"large counts compare unsigned", 1, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, true},
  };
  for (const DueCase& c : cases) {
    SwNode n;
    n.alertFlag = c.flag;
    n.installations = c.installations;
    n.licences = c.licences;
    n.alertLimit = c.alertLimit;
    EXPECT_EQ(isLicenceViolation(n), c.due) << c.name;
  }
}

TEST(LicenceViolation, OnlyTheCheckStartingFrom1000To1014RepeatsReports) {
  const struct {
    std::uint16_t hour, minute;
    std::uint32_t argument;
  } cases[] = {{9, 59, 1}, {10, 0, 0}, {10, 5, 0}, {10, 14, 0}, {10, 15, 1}, {22, 5, 1}, {0, 0, 1}};
  for (const auto& c : cases) {
    SystemTime t;
    t.hour = c.hour;
    t.minute = c.minute;
    EXPECT_EQ(violationCheckArgument(t), c.argument) << c.hour << ":" << c.minute;
  }
}

TEST_F(ViolationCheck, EachWayReportsOnceAndFailedWaysAreRetried) {
  addMachines("pc", 6, {"Editor", "Viewer"});
  // Every title starts with its switch off; the administrator turns it on.
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  EXPECT_TRUE(notes_.empty());
  ASSERT_EQ(ModifySoftwareInfoDatabase(context(), {{1, "Editor", 5, 10}, {1, "Viewer", 6, 6}}), 0u);

  mailResult_ = kResultError;  // e.g. mail still holds its placeholders
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  EXPECT_EQ(notes_, std::vector<std::string>{"Editor"});
  EXPECT_EQ(mails_, std::vector<std::string>{"Editor"});
  AlertRecord r = recordOf("Editor");
  EXPECT_EQ(r.noteSent, 1u);
  EXPECT_EQ(r.mailSent, 0u);

  clearCalls();
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  EXPECT_TRUE(notes_.empty());
  EXPECT_EQ(mails_, std::vector<std::string>{"Editor"});

  clearCalls();
  mailResult_ = 0;
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  EXPECT_EQ(mails_, std::vector<std::string>{"Editor"});
  EXPECT_EQ(recordOf("Editor").mailSent, 1u);

  clearCalls();
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  EXPECT_TRUE(notes_.empty() && mails_.empty());

  // The daily run reports again in both ways, whatever notemailinfo says.
  ASSERT_EQ(CheckSoftwareViolation(context(), 0, ways_), 0u);
  EXPECT_EQ(notes_, std::vector<std::string>{"Editor"});
  EXPECT_EQ(mails_, std::vector<std::string>{"Editor"});
}

TEST_F(ViolationCheck, ATitleBackUnderItsLimitIsNotReportedAgainUntilTheDailyRun) {
  addMachines("pc", 3, {"Editor"});
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  ASSERT_EQ(ModifySoftwareInfoDatabase(context(), {{1, "Editor", 2, 2}}), 0u);
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  ASSERT_EQ(notes_.size(), 1u);
  ASSERT_EQ(ModifySoftwareInfoDatabase(context(), {{1, "Editor", 5, 5}}), 0u);
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  ASSERT_EQ(ModifySoftwareInfoDatabase(context(), {{1, "Editor", 2, 2}}), 0u);
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  EXPECT_EQ(notes_.size(), 1u);
  EXPECT_EQ(recordOf("Editor").noteSent, 1u);  // flags are never cleared
  ASSERT_EQ(CheckSoftwareViolation(context(), 0, ways_), 0u);
  EXPECT_EQ(notes_.size(), 2u);
}

TEST_F(ViolationCheck, AnUnreadableMemoryOnlySkipsThatCheckAndAFailedRefreshIsReported) {
  addMachines("pc", 2, {"Editor"});
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  ASSERT_EQ(ModifySoftwareInfoDatabase(context(), {{1, "Editor", 1, 1}}), 0u);
  std::filesystem::create_directories(noteMailInfoFilePath(context()));
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  EXPECT_TRUE(notes_.empty() && mails_.empty());
  std::filesystem::remove(noteMailInfoFilePath(context()));
  ASSERT_EQ(CheckSoftwareViolation(context(), 1, ways_), 0u);
  EXPECT_EQ(notes_.size(), 1u);

  std::filesystem::remove_all(context().settings.current().databasePath);
  std::filesystem::create_directories(context().settings.current().databasePath + "/sub");
  EXPECT_EQ(CheckSoftwareViolation(context(), 1, ways_), kResultError);
}

TEST_F(ViolationCheck, RecordsAreWrittenWithoutCaseAndReadWithCase) {
  AlertRecord first{"Editor", 1, 0};
  ASSERT_EQ(WriteNoteMailSentInfo(context(), first), 0u);
  ASSERT_EQ(WriteNoteMailSentInfo(context(), AlertRecord{"Viewer", 0, 1}), 0u);
  ASSERT_EQ(WriteNoteMailSentInfo(context(), AlertRecord{"EDITOR", 0, 1}), 0u);
  const std::string file = readText(noteMailInfoFilePath(context()));
  ASSERT_EQ(file.size(), 2 * kAlertRecordSize);
  EXPECT_EQ(file.substr(0, 7), std::string("EDITOR\0", 7));
  EXPECT_EQ(file.substr(200, 8), std::string("\0\0\0\0\1\0\0\0", 8));
  EXPECT_EQ(recordOf("Editor").mailSent, 0u);  // no record under this spelling now
  EXPECT_EQ(recordOf("EDITOR").mailSent, 1u);
  EXPECT_EQ(recordOf("Viewer").mailSent, 1u);

  // Long titles are cut to the 199 characters a record holds.
  const std::string longTitle(300, 'L');
  ASSERT_EQ(WriteNoteMailSentInfo(context(), AlertRecord{longTitle, 1, 1}), 0u);
  AlertRecord back = recordOf(longTitle);
  EXPECT_EQ(back.noteSent, 1u);
  EXPECT_EQ(readText(noteMailInfoFilePath(context())).size(), 3 * kAlertRecordSize);
  EXPECT_EQ(readText(noteMailInfoFilePath(context()))[2 * kAlertRecordSize + 199], '\0');

  // A torn last record (not of our making) is ignored and replaced by whole records.
  writeText(noteMailInfoFilePath(context()), readText(noteMailInfoFilePath(context())) + "junk");
  EXPECT_EQ(recordOf("Viewer").mailSent, 1u);
  ASSERT_EQ(WriteNoteMailSentInfo(context(), AlertRecord{"Player", 1, 0}), 0u);
  EXPECT_EQ(readText(noteMailInfoFilePath(context())).size(), 4 * kAlertRecordSize);
  EXPECT_EQ(recordOf("Player").noteSent, 1u);
}

}  // namespace
}  // namespace quorix::server
