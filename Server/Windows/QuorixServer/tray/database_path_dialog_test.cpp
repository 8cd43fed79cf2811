// The Change Database Path dialog driven as an administrator drives it, with
// the real message boxes: a folder whose name holds a control character,
// chosen with Browse or pasted into the field, is refused with a box that
// says why, before the question whether the database moves, and nothing
// changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/tray/database_path_dialog.h"
#include "Server/Windows/QuorixServer/tray/tray_message_boxes.h"
#include "Server/Windows/QuorixServer/tray/tray_test_support.h"

namespace quorix::server::tray {
namespace {

namespace fs = std::filesystem;

QMessageBox* shownMessageBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible()) return box;
  }
  return nullptr;
}

QPushButton* dialogButton(QWidget& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

class DatabasePathDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApplication();
    boxes_ = std::make_unique<TrayMessageBoxes>(qApp);
    context().boxes = boxes_.get();
    folder_.useLogFolder();
    quorixdb_ = context().settings.current().quorixdatabasePath;
    fs::create_directories(quorixdb_ + "/db");
    writeText(quorixdb_ + "/db/pc1", "record");
  }
  ServerContext& context() { return folder_.context(); }

  // Clicks Change Path as a person does. Each box that comes up meanwhile
  // is recorded, pictured (the first as picture) and answered: a question
  // with No, any other box with OK.
  std::vector<std::string> clickChangePath(DatabasePathDialog& dialog, const std::string& picture) {
    std::vector<std::string> boxes;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      QMessageBox* box = shownMessageBox();
      if (box == nullptr) return;
      if (boxes.empty()) {
        EXPECT_TRUE(testing::saveScreenshot(*box, picture));
      }
      boxes.push_back(box->text().toStdString());
      QAbstractButton* answer = box->button(QMessageBox::No) != nullptr ? box->button(QMessageBox::No)
                                                                        : box->button(QMessageBox::Ok);
      QTest::mouseClick(answer, Qt::LeftButton);
    });
    answerer.start();
    QPushButton* change = dialogButton(dialog, "&Change Path");
    EXPECT_NE(change, nullptr);
    if (change != nullptr) QTest::mouseClick(change, Qt::LeftButton);
    answerer.stop();
    return boxes;
  }

  ServerTestFolder folder_;
  std::unique_ptr<TrayMessageBoxes> boxes_;
  std::string quorixdb_;
};

std::string controlCharacterRefusal(const std::string& folder, const std::string& named) {
  return "The folder \"" + escapeControlCharacters(folder) + "\" cannot hold the database: its name holds " + named +
         ". Choose a folder whose name has none.";
}

TEST_F(DatabasePathDialogTest, AFolderChosenWithAControlCharacterInItsNameIsRefusedBeforeTheQuestion) {
  const struct {
    const char* name;
    std::string leaf;
    const char* named;
  } cases[] = {
      {"carriage-return", "data\r", "a carriage return"},
      {"tab", "da\tta", "a tab"},
      {"line-feed", "new\nfolder", "a line feed"},
  };
  const std::string config = readText(context().settings.current().configFilePath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string parent = folder_ / c.leaf;
    fs::create_directories(parent);
    DatabasePathDialog dialog(context());
    dialog.setFolderPicker([&] { return QString::fromStdString(parent); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialogButton(dialog, "&Browse"), Qt::LeftButton);
    EXPECT_EQ(dialog.pathField()->text().toStdString(), parent);
    ASSERT_TRUE(testing::saveScreenshot(dialog, std::string("server_database_path_control_") + c.name));

    const std::vector<std::string> boxes =
        clickChangePath(dialog, std::string("server_database_path_control_box_") + c.name);
    EXPECT_EQ(boxes, std::vector<std::string>{controlCharacterRefusal(parent, c.named)});
    EXPECT_TRUE(dialog.isVisible()) << "the dialog closed on a refused folder";
    EXPECT_EQ(context().settings.current().quorixdatabasePath, quorixdb_);
    EXPECT_EQ(readText(quorixdb_ + "/db/pc1"), "record");
    EXPECT_TRUE(fs::is_empty(parent));
  }
  EXPECT_EQ(readText(context().settings.current().configFilePath), config);
}

// A path pasted into the field with the line end it was copied with.
TEST_F(DatabasePathDialogTest, APastedFolderWithItsLineEndIsRefused) {
  const std::string parent = folder_ / "pasted";
  fs::create_directories(parent + "\r");
  DatabasePathDialog dialog(context());
  dialog.setFolderPicker([] { return QString(); });  // the picker is closed without a choice
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::mouseClick(dialogButton(dialog, "&Browse"), Qt::LeftButton);
  QLineEdit* field = dialog.pathField();
  ASSERT_TRUE(field->isEnabled());
  QApplication::clipboard()->setText(QString::fromStdString(parent + "\r"));
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(field->text().toStdString(), parent + "\r");
  const std::vector<std::string> boxes = clickChangePath(dialog, "server_database_path_control_box_pasted");
  EXPECT_EQ(boxes, std::vector<std::string>{controlCharacterRefusal(parent + "\r", "a carriage return")});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(context().settings.current().quorixdatabasePath, quorixdb_);

  // The line end taken away, the same folder is taken.
  QTest::keyClick(field, Qt::Key_End);
  QTest::keyClick(field, Qt::Key_Backspace);
  ASSERT_EQ(field->text().toStdString(), parent);
  const std::vector<std::string> moved = clickChangePath(dialog, "server_database_path_question");
  EXPECT_EQ(moved, (std::vector<std::string>{"Do you want to Move the old database to new path?",
                                             "Quorix Database changed"}));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(context().settings.current().quorixdatabasePath, parent + "/quorixdb");
}

}  // namespace
}  // namespace quorix::server::tray
