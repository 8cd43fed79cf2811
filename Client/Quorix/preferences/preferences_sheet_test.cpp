#include "Client/Quorix/preferences/preferences_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

class PreferencesSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::testApplication();
    ASSERT_EQ(store_.open(folder_ / "user.settings"), settings::SettingsResult::Ok);
    setApplicationProfile(&profile_);
    QDir().mkpath(QUORIX_SCREENSHOTS);
  }
  void TearDown() override { setApplicationProfile(nullptr); }
  void showPage(CPreferencesSheet& sheet, int index, const char* picture) {
    sheet.tabs()->setCurrentIndex(index);
    QApplication::processEvents();
    EXPECT_TRUE(sheet.grab().save(QString(QUORIX_SCREENSHOTS "/") + picture));
  }

  ::quorix::testing::TempFolder folder_;
  settings::SettingsStore store_;
  Profile profile_{&store_};
};

TEST_F(PreferencesSheetTest, ShowsItsFourPagesInOrder) {
  CPreferencesSheet sheet;
  EXPECT_EQ(sheet.windowTitle(), "Preferences...");
  ASSERT_EQ(sheet.tabs()->count(), 4);
  const char* names[] = {"New Note", "Options", "Chronivo", "Time Sync"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sheet.tabs()->tabText(i), names[i]);
  sheet.show();
  showPage(sheet, 0, "preferences_new_note.png");
  showPage(sheet, 1, "preferences_options.png");
  showPage(sheet, 2, "preferences_chronivo.png");
  showPage(sheet, 3, "preferences_time_sync.png");
  QListWidget* cities = sheet.timeSync()->cityList();
  ASSERT_EQ(cities->count(), 167);
  EXPECT_EQ(cities->item(57)->text(), "Frankfurt (Germany)...GMT +1.0");
  std::vector<int> checked;
  for (int i = 0; i < cities->count(); ++i) {
    if (cities->item(i)->checkState() == Qt::Checked) checked.push_back(i);
  }
  EXPECT_EQ(checked, (std::vector<int>{57, 110, 112, 152}));
}

TEST_F(PreferencesSheetTest, OkWritesOnlyThePagesThatWereOpened) {
  CPreferencesSheet sheet;
  sheet.show();
  sheet.post()->ChoosePreset(7);
  bool rebuilt = false;
  sheet.timeSync()->afterSave = [&] { rebuilt = true; };
  sheet.accept();
  EXPECT_EQ(readSettingInt(kSectionDefault, "FrameColor"), 0xFF0000);
  EXPECT_EQ(readSettingInt(kSectionDefault, "ClientColor"), 0xFFB7B7);
  EXPECT_FALSE(profile_.KeyExists(kKeyTimeZones)) << "the Time Sync page was never opened";
  EXPECT_FALSE(rebuilt);
}

TEST_F(PreferencesSheetTest, TheNewNoteSubjectIsCodePageTextAndRefusesOtherCharacters) {
  profile_.WriteProfileString(kSectionDefault, "Title", "Caf\xe9 \x96 \x80");
  CPreferencesSheet sheet;
  sheet.show();
  QApplication::processEvents();
  auto* subject = sheet.post()->findChild<QLineEdit*>();
  ASSERT_NE(subject, nullptr);
  EXPECT_EQ(subject->text(), QStringLiteral("Café – €"));
  subject->setFocus();
  subject->end(false);
  widgets::typeKeys(subject, QStringLiteral(" ✓„x“"));
  EXPECT_EQ(subject->text(), QStringLiteral("Café – € „x“"));
  EXPECT_TRUE(widgets::refusalTipOf(subject)->isVisible());
  sheet.accept();
  EXPECT_EQ(readSettingString(kSectionDefault, "Title"), "Caf\xe9 \x96 \x80 \x84x\x93");
}

TEST_F(PreferencesSheetTest, TimeSyncOkWritesTheCheckedCitiesAndRebuildsTheTip) {
  CPreferencesSheet sheet;
  sheet.show();
  sheet.tabs()->setCurrentIndex(3);
  QApplication::processEvents();
  bool rebuilt = false;
  sheet.timeSync()->afterSave = [&] { rebuilt = true; };
  sheet.timeSync()->cityList()->item(57)->setCheckState(Qt::Unchecked);
  sheet.timeSync()->cityList()->item(148)->setCheckState(Qt::Checked);
  sheet.accept();
  EXPECT_EQ(profile_.KeyValueNames(kKeyTimeZones), (std::vector<std::string>{"New Delhi", "New York", "Sydney", "Tokyo"}));
  EXPECT_TRUE(rebuilt);
}

TEST_F(PreferencesSheetTest, ResizeOpensOneSampleWhoseRectangleOkKeeps) {
  CPreferencesSheet sheet;
  sheet.show();
  sheet.tabs()->setCurrentIndex(1);
  QApplication::processEvents();
  int opened = 0;
  bool open = false;
  CSettingOptions* options = sheet.options();
  options->openSample = [&](QWidget*, const NoClutterRect& at) {
    EXPECT_EQ(at.right, 0) << "no rectangle stored yet";
    ++opened;
    open = true;
    return true;
  };
  options->sampleExists = [&] { return open; };
  options->takeSample = [&](NoClutterRect& out) {
    if (!open) return false;
    out = {30, 40, 330, 290};
    open = false;
    return true;
  };
  auto* noClutter = options->findChild<QCheckBox*>();
  ASSERT_NE(noClutter, nullptr);
  noClutter->click();
  auto* resize = options->findChild<QPushButton*>();
  ASSERT_NE(resize, nullptr);
  resize->click();
  resize->click();
  EXPECT_EQ(opened, 1);
  sheet.accept();
  EXPECT_EQ(readSettingInt(kSectionDefault, "Right"), 330);
  EXPECT_EQ(readSettingInt(kSectionDefault, "Bottom"), 290);
  EXPECT_EQ(readSettingInt(kSectionDefault, "NoClutter"), 1);
}

TEST_F(PreferencesSheetTest, ResizeWithoutANoteSaysSo) {
  std::vector<std::string> texts;
  class Boxes : public platform::MessageBoxPresenter {
   public:
    explicit Boxes(std::vector<std::string>& t) : t_(t) {}
    platform::MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle& s) override {
      t_.emplace_back(text);
      return platform::defaultAnswer(s);
    }
    std::vector<std::string>& t_;
  } boxes(texts);
  setMessageBoxPresenter(&boxes);
  CPreferencesSheet sheet;
  sheet.show();
  sheet.tabs()->setCurrentIndex(1);
  QApplication::processEvents();
  sheet.options()->findChild<QCheckBox*>()->click();
  sheet.options()->findChild<QPushButton*>()->click();
  setMessageBoxPresenter(nullptr);
  EXPECT_EQ(texts, (std::vector<std::string>{"Unable to create note."}));
}

TEST_F(PreferencesSheetTest, CancelWritesNothing) {
  CPreferencesSheet sheet;
  sheet.show();
  sheet.post()->ChoosePreset(3);
  sheet.reject();
  EXPECT_FALSE(store_.readDword(kSectionDefault, "FrameColor").has_value());
}

}  // namespace
}  // namespace quorix::client
