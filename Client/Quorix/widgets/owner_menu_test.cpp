#include "Client/Quorix/widgets/owner_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {
namespace {

class OwnerMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { testApplication(); }
};

TEST_F(OwnerMenuTest, DestroyingTheMenuDeletesEveryRecordOnce) {
  const int before = OwnerMenuItem::liveCount();
  {
    COwnerMenu menu;
    menu.AppendSideBar(0, new OwnerMenuSideBar(15, "Quorix", 0xFFB7B7, 0, 0xFFFFFF));
    menu.AppendItem(0, new OwnerMenuTextItem(1, "&One", loadBitmap(IDB_ABOUT), 16, 16, 14));
    menu.AppendSeparator(0, new OwnerMenuSeparator(2));
    menu.AppendItem(MF_GRAYED, new OwnerMenuTextItem(2, "&Two", 14));
    EXPECT_EQ(OwnerMenuItem::liveCount(), before + 4);
    EXPECT_EQ(menu.records().size(), 4u);
  }
  EXPECT_EQ(OwnerMenuItem::liveCount(), before);
}

TEST_F(OwnerMenuTest, MeasuresEntriesByTheirRecords) {
  COwnerMenu menu;
  menu.bitmapColumnWidth = 14;
  OwnerMenuTextItem text(1, "&Quit", 14);
  OwnerMenuSeparator separator(2);
  OwnerMenuSideBar bar(15, "Quorix", 0xFFB7B7, 0, 0xFFFFFF);
  const QSize withColumn = menu.MeasureItem(text);
  EXPECT_EQ(withColumn.height(), 14 + 2 * 4 + 2);
  EXPECT_EQ(menu.MeasureItem(separator), QSize(0, 2));
  EXPECT_EQ(menu.MeasureItem(bar), QSize(15, 0));
  menu.ShowBitmapColumn(false);
  EXPECT_EQ(menu.MeasureItem(text).width(), withColumn.width() - (14 + 2 * 4 + 2));
}

TEST_F(OwnerMenuTest, SideBarRunsDownTheLeftAndEntriesFollowBesideIt) {
  COwnerMenu menu;
  menu.AppendSideBar(0, new OwnerMenuSideBar(15, "Quorix", 0xFFB7B7, 0x000000, 0xFFFFFF));
  QAction* first = menu.AppendItem(0, new OwnerMenuTextItem(10, "&First", 14));
  menu.AppendSeparator(0, new OwnerMenuSeparator(2));
  QAction* last = menu.AppendItem(0, new OwnerMenuTextItem(11, "&Last", 14));
  for (unsigned id = 12; id < 16; ++id) menu.AppendItem(0, new OwnerMenuTextItem(id, "More", 14));
  menu.ensurePolished();
  menu.adjustSize();
  const QRect a = menu.actionGeometry(first);
  EXPECT_EQ(a.left(), 15);
  EXPECT_EQ(a.height(), 24);
  EXPECT_EQ(menu.actionGeometry(last).top(), 24 + 2);

  const QImage image = menu.grab().toImage();
  // Bottom of the bar in its bottom colour, top near black, entries right of it.
  const QColor bottom = image.pixelColor(1, image.height() - 1);
  EXPECT_NEAR(bottom.red(), 0xB7, 2);
  EXPECT_NEAR(bottom.blue(), 0xFF, 2);
  const QColor top = image.pixelColor(1, 0);
  EXPECT_LT(top.red() + top.green() + top.blue(), 30);
  EXPECT_EQ(image.pixelColor(a.center().x() + 20, 24 + 1), colorRef(0xE0E0E0));  // separator
}

TEST_F(OwnerMenuTest, SelectedEntryIsBlueWithWhiteTextAndDisabledIsGrey) {
  COwnerMenu menu;
  QFont sharp = menu.font();
  sharp.setStyleStrategy(QFont::NoAntialias);
  menu.setFont(sharp);
  OwnerMenuTextItem item(1, "MMMM", 14);
  QImage image(120, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    menu.DrawItem(p, item, QRect(0, 0, 120, 24), true, false, false);
  }
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));               // frame
  EXPECT_EQ(image.pixelColor(110, 12), colorRef(0xFF0000));          // selection background
  bool whiteText = false;
  for (int x = 30; x < 100 && !whiteText; ++x) whiteText = image.pixelColor(x, 12) == QColor(Qt::white);
  EXPECT_TRUE(whiteText);

  image.fill(Qt::white);
  {
    QPainter p(&image);
    menu.DrawItem(p, item, QRect(0, 0, 120, 24), false, true, false);
  }
  bool greyText = false;
  for (int x = 30; x < 100 && !greyText; ++x) greyText = image.pixelColor(x, 12) == colorRef(0xD6D6D6);
  EXPECT_TRUE(greyText);
}

TEST_F(OwnerMenuTest, TrackReturnsTheChosenCommandOrZero) {
  COwnerMenu menu;
  menu.AppendItem(0, new OwnerMenuTextItem(32777, "&Quit", 14));
  QTimer::singleShot(50, &menu, [&menu] { QTest::keyClick(&menu, Qt::Key_Escape); });
  EXPECT_EQ(menu.TrackPopupMenu(QPoint(10, 10)), 0u);
  QTimer::singleShot(50, &menu, [&menu] { QTest::keyClick(&menu, Qt::Key_Q); });
  EXPECT_EQ(menu.TrackPopupMenu(QPoint(10, 10)), 32777u);
}

TEST_F(OwnerMenuTest, AMenuBreakStartsASecondColumnThatAnswersThePointer) {
  COwnerMenu menu;
  std::vector<QAction*> entries;
  for (unsigned i = 0; i < 6; ++i) {
    entries.push_back(menu.AppendItem(i == 3 ? unsigned{MF_MENUBREAK} : 0u,
                                      new OwnerMenuTextItem(2600 + i, QString(), loadBitmap(IDB_ABOUT), 16, 16, 18)));
  }
  menu.ensurePolished();
  const QRect first = menu.entryRect(entries[0]);
  const QRect fourth = menu.entryRect(entries[3]);
  EXPECT_EQ(first.height(), 18 + 2 * 4 + 2);
  EXPECT_EQ(fourth.top(), first.top());  // the break starts the column at the top
  EXPECT_EQ(fourth.left(), first.right() + 1);
  EXPECT_EQ(menu.entryRect(entries[5]).top(), 2 * first.height());
  EXPECT_EQ(menu.sizeHint(), QSize(2 * first.width(), 3 * first.height()));

  // The pointer picks the entry drawn under it, in either column.
  QTimer::singleShot(50, &menu, [&] {
    const QPoint at = menu.entryRect(entries[4]).center();
    QMouseEvent move(QEvent::MouseMove, at, menu.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&menu, &move);
    EXPECT_EQ(menu.activeAction(), entries[4]);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, at);
  });
  EXPECT_EQ(menu.TrackPopupMenu(QPoint(10, 10)), 2604u);
  EXPECT_EQ(menu.size(), menu.sizeHint());
  const QImage image = menu.grab().toImage();
  EXPECT_EQ(image.width(), 2 * first.width());
  QTimer::singleShot(50, &menu, [&menu] { QTest::keyClick(&menu, Qt::Key_Escape); });
  EXPECT_EQ(menu.TrackPopupMenu(QPoint(10, 10)), 0u);
  // Right goes to the entry beside the active one; Enter chooses it.
  QTimer::singleShot(50, &menu, [&] {
    menu.setActiveAction(entries[1]);
    QTest::keyClick(&menu, Qt::Key_Right);
    EXPECT_EQ(menu.activeAction(), entries[4]);
    QTest::keyClick(&menu, Qt::Key_Right);  // no third column: stays
    EXPECT_EQ(menu.activeAction(), entries[4]);
    QTest::keyClick(&menu, Qt::Key_Left);
    QTest::keyClick(&menu, Qt::Key_Right);
    QTest::keyClick(&menu, Qt::Key_Return);
  });
  EXPECT_EQ(menu.TrackPopupMenu(QPoint(10, 10)), 2604u);
}

TEST_F(OwnerMenuTest, APopupEntryTakesTheArmedBreakOrItsOwn) {
  struct Case {
    const char* name;
    bool sideBar;
    unsigned flags;
    int entriesBefore;
    bool newColumn;  // the popup entry starts a column of its own
  } cases[] = {
      {"after a side bar: beside the bar, no column of its own", true, 0, 0, false},
      {"after a side bar and entries: the break was taken already", true, 0, 2, false},
      {"a break of its own starts a column", false, MF_MENUBREAK, 2, true},
      {"a plain popup stays in the column", false, 0, 2, false},
  };
  for (const Case& c : cases) {
    COwnerMenu menu;
    if (c.sideBar) menu.AppendSideBar(0, new OwnerMenuSideBar(15, "Options", 0xFFB7B7, 0, 0xFFFFFF));
    for (int i = 0; i < c.entriesBefore; ++i) menu.AppendItem(0, new OwnerMenuTextItem(10 + i, "Entry", 14));
    auto* sub = new COwnerMenu(&menu);
    sub->AppendItem(0, new OwnerMenuTextItem(20, "&Inner", 14));
    QAction* popup = menu.AppendPopup(c.flags, sub, new OwnerMenuTextItem(0, "&Send", 16));
    QAction* after = menu.AppendItem(0, new OwnerMenuTextItem(30, "&After", 14));
    ASSERT_NE(popup, nullptr) << c.name;
    EXPECT_EQ(popup->menu(), sub) << c.name;
    EXPECT_EQ(menu.itemOf(popup)->commandId, 0u) << c.name;
    menu.ensurePolished();
    const QRect at = menu.entryRect(popup);
    EXPECT_EQ(at.left(), c.newColumn ? menu.entryRect(menu.actions().first()).right() + 1 : (c.sideBar ? 15 : 0))
        << c.name;
    EXPECT_EQ(at.top() == 0, c.newColumn || c.entriesBefore == 0) << c.name;
    EXPECT_EQ(menu.entryRect(after).left(), at.left()) << c.name;  // the break is taken once
    EXPECT_EQ(menu.entryRect(after).top(), at.bottom() + 1) << c.name;
  }
}

TEST_F(OwnerMenuTest, APopupWithoutSubmenuOrRecordAppendsNothing) {
  const int before = OwnerMenuItem::liveCount();
  COwnerMenu menu;
  menu.AppendSideBar(0, new OwnerMenuSideBar(15, "Options", 0xFFB7B7, 0, 0xFFFFFF));
  EXPECT_EQ(menu.AppendPopup(0, nullptr, new OwnerMenuTextItem(0, "&Send", 16)), nullptr);
  EXPECT_EQ(OwnerMenuItem::liveCount(), before + 1);  // the record given was deleted
  COwnerMenu sub;
  EXPECT_EQ(menu.AppendPopup(0, &sub, nullptr), nullptr);
  EXPECT_TRUE(menu.actions().isEmpty());
  EXPECT_EQ(menu.records().size(), 1u);
  // The side bar's break is still there for the next entry.
  menu.AppendItem(MF_GRAYED, new OwnerMenuTextItem(1, "&One", 14));
  menu.ensurePolished();
  EXPECT_EQ(menu.entryRect(menu.actions().first()).left(), 15);
}

TEST_F(OwnerMenuTest, AChoiceInASubmenuIsTheMenusChoice) {
  const int before = OwnerMenuItem::liveCount();
  {
    COwnerMenu menu;
    menu.AppendSideBar(0, new OwnerMenuSideBar(15, "Options", 0x00FF00, 0, 0xFFFFFF));
    auto* sub = new COwnerMenu(&menu);
    sub->AppendSideBar(0, new OwnerMenuSideBar(15, "Send", 0x00FF00, 0, 0xFFFFFF));
    sub->AppendItem(0, new OwnerMenuTextItem(32810, "&Reply", loadBitmap(IDB_ABOUT), 14, 14, 16));
    sub->AppendItem(0, new OwnerMenuTextItem(32812, "&Forward", loadBitmap(IDB_ABOUT), 14, 14, 16));
    QAction* popup = menu.AppendPopup(0, sub, new OwnerMenuTextItem(0, "&Send", loadBitmap(IDB_ABOUT), 12, 12, 16));
    menu.AppendItem(0, new OwnerMenuTextItem(32809, "&Hide", 14));
    EXPECT_EQ(OwnerMenuItem::liveCount(), before + 6);
    bool shown = false;
    QTimer::singleShot(50, &menu, [&] {
      menu.setActiveAction(popup);
      QTest::keyClick(&menu, Qt::Key_Right);
      shown = eventuallyInEventLoop([&] { return sub->isVisible(); }, 2000);
      if (shown) {
        // The submenu opens beside its entry.
        EXPECT_GE(sub->geometry().left(), menu.geometry().right() - 2);
        QImage both(menu.width() + sub->width(), std::max(menu.height(), sub->height()), QImage::Format_RGB32);
        both.fill(Qt::white);
        {
          QPainter p(&both);
          p.drawPixmap(0, 0, menu.grab());
          p.drawPixmap(menu.width(), menu.entryRect(popup).top(), sub->grab());
        }
        QLabel picture;
        picture.setPixmap(QPixmap::fromImage(both));
        picture.resize(both.size());
        EXPECT_TRUE(saveScreenshot(picture, QStringLiteral("owner_menu_submenu")));
        QTest::keyClick(sub, Qt::Key_Down);
        QTest::keyClick(sub, Qt::Key_Return);
      } else {
        menu.hide();
      }
    });
    EXPECT_EQ(menu.TrackPopupMenu(QPoint(10, 10)), 32812u);
    EXPECT_TRUE(shown);
  }
  EXPECT_EQ(OwnerMenuItem::liveCount(), before);  // both menus' records, each once
}

TEST_F(OwnerMenuTest, ASubmenuInASecondColumnOpensBesideItsColumn) {
  COwnerMenu menu;
  for (unsigned i = 0; i < 3; ++i) menu.AppendItem(0, new OwnerMenuTextItem(40 + i, "Entry", 14));
  auto* sub = new COwnerMenu(&menu);
  sub->AppendItem(0, new OwnerMenuTextItem(50, "&Inner", 14));
  QAction* popup = menu.AppendPopup(MF_MENUBREAK, sub, new OwnerMenuTextItem(0, "&More", 14));
  menu.ensurePolished();
  QTimer::singleShot(50, &menu, [&] {
    const QPoint at = menu.entryRect(popup).center();
    QMouseEvent move(QEvent::MouseMove, at, menu.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&menu, &move);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, at);  // a click on the entry keeps the menu open
    if (eventuallyInEventLoop([&] { return sub->isVisible(); }, 2000)) {
      EXPECT_EQ(sub->pos(), menu.mapToGlobal(QPoint(menu.entryRect(popup).right() + 1, menu.entryRect(popup).top())));
      EXPECT_TRUE(menu.isVisible());
      QTest::keyClick(sub, Qt::Key_I);
    } else {
      ADD_FAILURE() << "the submenu did not open";
      menu.hide();
    }
  });
  EXPECT_EQ(menu.TrackPopupMenu(QPoint(10, 10)), 50u);
}

}  // namespace
}  // namespace quorix::widgets
