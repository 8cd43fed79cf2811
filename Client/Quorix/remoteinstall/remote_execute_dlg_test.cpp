#include "Client/Quorix/remoteinstall/remote_execute_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>

#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::client {
namespace {

// Answers every box and remembers its text.
class RecordingBoxes : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view, const platform::MessageBoxStyle& style) override {
    texts.emplace_back(text);
    return platform::defaultAnswer(style);
  }
  std::vector<std::string> texts;
};

class RemoteExecuteDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::testApplication();
    setMessageBoxPresenter(&boxes_);
  }
  void TearDown() override { setMessageBoxPresenter(nullptr); }
  RecordingBoxes boxes_;
};

TEST_F(RemoteExecuteDlgTest, TakesShareFilesOnlyAndClosesWhenComplete) {
  CRemoteExecuteDlg dialog;
  QString next;
  dialog.pickFile = [&](QWidget*) { return next; };
  for (const char* path : {"\\\\office-srv\\apps\\setup.dat", "C:\\local\\x.dat", "x"}) {
    next = path;
    dialog.OnAdd();
  }
  next = "\\\\office-srv\\apps\\setup.sh";
  dialog.OnBrowse();
  next = "D:\\setup.sh";
  dialog.OnBrowse();
  ASSERT_EQ(dialog.copyList()->count(), 1);
  EXPECT_EQ(dialog.executeEdit()->text(), "\\\\office-srv\\apps\\setup.sh");
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{
                              "Only shared files can be added.\nPlease choose from Network Neighborhood.",
                              "Only shared file can be chosen.\nPlease choose from Network Neighborhood."}));
  boxes_.texts.clear();
  dialog.show();
  dialog.accept();
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{"Please specify a name."}));
  dialog.nameEdit()->setText("  Office tools ");
  dialog.accept();
  EXPECT_EQ(boxes_.texts.back(), "Please specify a PC name.");
  dialog.pcEdit()->setText("desk1, desk2 desk3");
  QDir().mkpath(QUORIX_SCREENSHOTS);
  EXPECT_TRUE(dialog.grab().save(QUORIX_SCREENSHOTS "/remote_execute.png"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.order().name, "Office tools");
  EXPECT_EQ(dialog.order().pcNames, "desk1;;desk2;desk3");
  EXPECT_EQ(dialog.order().filesToCopy, (std::vector<std::string>{"\\\\office-srv\\apps\\setup.dat"}));
  EXPECT_EQ(dialog.order().filesToExecute, (std::vector<std::string>{"\\\\office-srv\\apps\\setup.sh"}));
}

TEST_F(RemoteExecuteDlgTest, NameAndPcNamesAreCodePageTextAndRefuseOtherCharacters) {
  CRemoteExecuteDlg dialog;
  dialog.pickFile = [](QWidget*) { return QStringLiteral("\\\\office-srv\\apps\\setup.sh"); };
  dialog.OnBrowse();
  dialog.show();
  dialog.nameEdit()->setFocus();
  widgets::typeKeys(dialog.nameEdit(), QStringLiteral("Büro ✓– Update €"));
  EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Büro – Update €"));
  EXPECT_TRUE(widgets::refusalTipOf(dialog.nameEdit())->isVisible());
  dialog.pcEdit()->setFocus();
  widgets::typeKeys(dialog.pcEdit(), QStringLiteral("kasse€ ☺b\u00fcro"));
  EXPECT_EQ(dialog.pcEdit()->text(), QStringLiteral("kasse€ büro"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.order().name, "B\xfcro \x96 Update \x80");
  EXPECT_EQ(dialog.order().pcNames, "kasse\x80;b\xfcro");
}

}  // namespace
}  // namespace quorix::client
