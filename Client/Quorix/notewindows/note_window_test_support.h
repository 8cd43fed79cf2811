// What the note windows' tests share: the one application (offscreen), the
// post office's test fixture with real note windows, and screenshots of
// what the windows show under the build folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "Client/Quorix/notes/post_office_test_support.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::client::notewindows::testing {

// Saves what the widget shows as <name>.png under the build's screenshots,
// once the events that draw it have run.
inline void expectScreenshot(QWidget& widget, const QString& name) {
  QApplication::processEvents();
  EXPECT_TRUE(widgets::saveScreenshot(widget, name));
}

// The note's menu, opened with a right click in its body; in each menu
// that opens in turn the entry of that text is reached and chosen with
// the keyboard (a submenu opens with Right). True when every entry was
// found and all menus have closed.
inline bool chooseFromNoteMenu(CNoteWnd* note, const std::vector<QString>& entries) {
  std::size_t chosen = 0;
  bool missing = false;
  QWidget* lastMenu = nullptr;
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<widgets::COwnerMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || menu == lastMenu || chosen == entries.size() || missing) return;
    lastMenu = menu;
    for (QAction* action : menu->actions()) {
      const widgets::OwnerMenuItem* item = menu->itemOf(action);
      if (item == nullptr || !item->textEntry ||
          static_cast<const widgets::OwnerMenuTextItem*>(item)->text != entries[chosen]) {
        continue;
      }
      menu->setActiveAction(action);
      ++chosen;
      QTest::keyClick(menu, action->menu() != nullptr ? Qt::Key_Right : Qt::Key_Return);
      return;
    }
    missing = true;
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  chooser.start(20);
  // A click that opened no menu (the window was shown anew meanwhile, on a
  // busy machine) is given again.
  QWindow* window = note->windowHandle();
  const QPoint inBody = note->body()->viewport()->mapTo(note, note->body()->viewport()->rect().center());
  for (int click = 0; click < 3 && lastMenu == nullptr; ++click) {
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, inBody);
    (void)widgets::eventuallyInEventLoop([&] { return lastMenu != nullptr; }, 3'000);
  }
  const bool closed = widgets::eventuallyInEventLoop(
      [&] { return (missing || chosen == entries.size()) && QApplication::activePopupWidget() == nullptr; },
      10'000);
  EXPECT_FALSE(missing) << "no entry " << entries[chosen].toStdString() << " in the note's menu";
  return closed && !missing;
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
