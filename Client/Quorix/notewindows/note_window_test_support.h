// What the note windows' tests share: the one application (offscreen), the
// post office's test fixture with real note windows, and screenshots of
// what the windows show under the build folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "Client/Quorix/notes/post_office_test_support.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::client::notewindows::testing {

// Saves what the widget shows as <name>.png under the build's screenshots.
inline void saveScreenshot(QWidget& widget, const QString& name) {
  QDir().mkpath(QStringLiteral(QUORIX_SCREENSHOTS));
  QApplication::processEvents();
  const QPixmap shot = widget.grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QStringLiteral(QUORIX_SCREENSHOTS "/") + name + QStringLiteral(".png")));
}

// A post office with real note windows.
class NoteWindowTest : public client::testing::PostOfficeTest {
 protected:
  void SetUp() override {
    widgets::testApplication();
    PostOfficeTest::SetUp();
  }
  void TearDown() override {
    manager_.reset();
    QApplication::processEvents();
    PostOfficeTest::TearDown();
  }
  NoteWindowFactory* windowFactory() override { return &noteWindows_; }
  CNoteWnd* newNote() {
    EXPECT_EQ(manager_->NewNote(), 1);
    return dynamic_cast<CNoteWnd*>(manager_->windows().back());
  }

  CNoteWindowFactory noteWindows_;
};

}  // namespace quorix::client::notewindows::testing
