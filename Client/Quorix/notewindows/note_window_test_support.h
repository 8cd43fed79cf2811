// What the note windows' tests share: the one application (offscreen), the
// post office's test fixture with real note windows, and screenshots of
// what the windows show under the build folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "Client/Quorix/notes/post_office_test_support.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::client::notewindows::testing {

// Saves what the widget shows as <name>.png under the build's screenshots,
// once the events that draw it have run.
inline void expectScreenshot(QWidget& widget, const QString& name) {
  QApplication::processEvents();
  EXPECT_TRUE(widgets::saveScreenshot(widget, name));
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
