#include "Client/Quorix/widgets/color_tree_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/window_message_recorder.h"

namespace quorix::widgets {
namespace {

constexpr std::uint32_t kRootColour = 0x468C, kTypeColour = 0x8000;

class ColorTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    window_ = std::make_unique<WindowMessageRecorder>();
    tree_ = new CColorTreeCtrl(window_.get());
    QFont sharp = tree_->font();
    sharp.setStyleStrategy(QFont::NoAntialias);
    tree_->setFont(sharp);
    tree_->setGeometry(0, 0, 220, 160);
    root_ = tree_->InsertItem(QStringLiteral("Reminders"));
    tree_->SetItemBold(root_, 1);
    tree_->SetItemColor(root_, kRootColour);
    for (const char* name : {"Birthdays", "Meetings", "Payments"}) {
      HTREEITEM child = tree_->InsertItem(QString::fromLatin1(name), root_);
      tree_->SetItemBold(child, 1);
      tree_->SetItemColor(child, kTypeColour);
    }
    tree_->Expand(root_);
    window_->resize(220, 160);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The pointer rests below the items, so that no item is drawn hovered.
    QTest::mouseMove(tree_->viewport(), QPoint(200, 150));
  }
  int pixelsOf(const QImage& image, const QRect& row, std::uint32_t colour) const {
    int count = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = row.left(); x <= row.right(); ++x) count += toColorRef(image.pixelColor(x, y)) == colour;
    return count;
  }
  QRect rowOf(HTREEITEM item) const {
    const QRect r = tree_->visualItemRect(item);
    return QRect(0, r.top(), tree_->viewport()->width(), r.height());
  }
  std::unique_ptr<WindowMessageRecorder> window_;
  CColorTreeCtrl* tree_ = nullptr;
  HTREEITEM root_ = nullptr;
};

TEST_F(ColorTreeTest, ItemsAreDrawnInTheirColoursAndWeights) {
  tree_->setCurrentItem(nullptr);  // no item has the focus look
  const QImage image = tree_->viewport()->grab().toImage();
  EXPECT_TRUE(saveScreenshot(*window_, QStringLiteral("color_tree_ctrl")));
  EXPECT_GT(pixelsOf(image, rowOf(root_), kRootColour), 10);
  EXPECT_GT(pixelsOf(image, rowOf(tree_->GetChildItem(root_)), kTypeColour), 10);
  EXPECT_EQ(tree_->itemFont(root_).weight(), QFont::Bold);
}

TEST_F(ColorTreeTest, AttributesSetOneFieldAndItsFlag) {
  const struct {
    const char* name;
    void (*set)(CColorTreeCtrl&, HTREEITEM);
    int flags;
    int weight;
    bool italic;
    bool underline;
    std::uint32_t colour;
  } cases[] = {
      {"colour only keeps the tree's font", [](CColorTreeCtrl& t, HTREEITEM i) { t.SetItemColor(i, 0x0000FF); },
       TIA_COLOR, QFont::Normal, false, false, 0x0000FF},
      {"bold 1 is weight 700", [](CColorTreeCtrl& t, HTREEITEM i) { t.SetItemBold(i, 1); }, TIA_BOLD, QFont::Bold,
       false, false, 0x000000},
      {"bold 2 is weight 400", [](CColorTreeCtrl& t, HTREEITEM i) { t.SetItemBold(i, 2); }, TIA_BOLD,
       QFont::Normal, false, false, 0x000000},
      {"italic", [](CColorTreeCtrl& t, HTREEITEM i) { t.SetItemItalic(i, 1); }, TIA_ITALIC, QFont::Normal, true,
       false, 0x000000},
      {"underline", [](CColorTreeCtrl& t, HTREEITEM i) { t.SetItemUnderline(i, 1); }, TIA_UNDERLINE,
       QFont::Normal, false, true, 0x000000},
  };
  for (const auto& c : cases) {
    HTREEITEM item = tree_->InsertItem(QStringLiteral("item"));
    c.set(*tree_, item);
    const TreeItemAttr* attr = tree_->GetItemAttr(item);
    ASSERT_NE(attr, nullptr) << c.name;
    EXPECT_EQ(attr->flags, c.flags) << c.name;
    const QFont font = tree_->itemFont(item);
    EXPECT_EQ(font.weight(), c.weight) << c.name;
    EXPECT_EQ(font.italic(), c.italic) << c.name;
    EXPECT_EQ(font.underline(), c.underline) << c.name;
    EXPECT_EQ(font.family(), tree_->font().family()) << c.name;
    if (c.flags == TIA_COLOR) {
      EXPECT_EQ(toColorRef(tree_->itemTextColour(item)), c.colour) << c.name;
    }
  }
}

TEST_F(ColorTreeTest, FaceNamesOfThirtyTwoCharactersAreIgnored) {
  HTREEITEM item = tree_->InsertItem(QStringLiteral("face"));
  tree_->SetItemFont(item, QString(32, QLatin1Char('x')));
  EXPECT_EQ(tree_->GetItemAttr(item), nullptr);
  tree_->SetItemFont(item, QString(31, QLatin1Char('y')));
  ASSERT_NE(tree_->GetItemAttr(item), nullptr);
  EXPECT_EQ(tree_->GetItemAttr(item)->flags, TIA_FACE);
  EXPECT_EQ(QString::fromLatin1(tree_->GetItemAttr(item)->face), QString(31, QLatin1Char('y')));
}

TEST_F(ColorTreeTest, SelectedItemKeepsTheHighlightLook) {
  HTREEITEM child = tree_->GetChildItem(root_);
  tree_->SelectItem(child);
  tree_->setFocus();
  const QImage image = tree_->viewport()->grab().toImage();
  EXPECT_EQ(pixelsOf(image, rowOf(child), kTypeColour), 0);
  EXPECT_GT(pixelsOf(image, rowOf(tree_->GetNextSiblingItem(child)), kTypeColour), 10);
}

TEST_F(ColorTreeTest, DeletingItemsDropsTheirAttributes) {
  HTREEITEM child = tree_->GetChildItem(root_);
  HTREEITEM grandChild = tree_->InsertItem(QStringLiteral("inner"), child);
  tree_->SetItemItalic(grandChild, 1);
  EXPECT_TRUE(tree_->DeleteItem(child));
  EXPECT_EQ(tree_->GetItemAttr(child), nullptr);
  EXPECT_EQ(tree_->GetItemAttr(grandChild), nullptr);
  EXPECT_NE(tree_->GetItemAttr(root_), nullptr);
  tree_->DeleteAllItems();
  EXPECT_EQ(tree_->GetItemAttr(root_), nullptr);
  EXPECT_EQ(tree_->GetRootItem(), nullptr);
}

TEST_F(ColorTreeTest, ALabelBeingEditedTakesOnlyWhatCodePage1252Holds) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  tree_->EditLabel(tree_->GetChildItem(root_));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  typeKeys(editor, QStringLiteral("Büro ✓ – €"));
  EXPECT_EQ(editor->text(), QStringLiteral("Büro  – €"));
  QLabel* tip = refusalTipOf(editor);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->text(), cp1252RefusalText(QStringLiteral("✓")));
}

TEST_F(ColorTreeTest, EnterAndEscapeWhileEditingTellTheParent) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  for (const auto& [key, wParam] : {std::pair{Qt::Key_Return, 1}, std::pair{Qt::Key_Escape, 0}}) {
    tree_->EditLabel(tree_->GetChildItem(root_));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(tree_->isEditingLabel());
    const std::size_t before = window_->received.size();
    QTest::keyClick(editor, key);
    ASSERT_TRUE(eventuallyInEventLoop([&] { return window_->received.size() > before; }));
    EXPECT_EQ(window_->received.back().message, UM_TREE_EDIT_END);
    EXPECT_EQ(window_->received.back().wParam, wParam);
  }
  EXPECT_EQ(window_->received.size(), 2u);
}

TEST_F(ColorTreeTest, BackgroundStaysFixedWhileItemsScroll) {
  for (int i = 0; i < 40; ++i) tree_->InsertItem(QStringLiteral("Item %1").arg(i), root_);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(0x20, 0xA0, 0x60));
  ASSERT_TRUE(tree_->SetBkImage(picture, TBK_BOTTOMRIGHT));
  QCoreApplication::processEvents();
  const QImage before = tree_->viewport()->grab().toImage();
  const QPoint corner(before.width() - 3, before.height() - 3);
  EXPECT_EQ(before.pixelColor(corner), QColor(0x20, 0xA0, 0x60));
  tree_->verticalScrollBar()->setValue(tree_->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  const QImage after = tree_->viewport()->grab().toImage();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.pixelColor(corner), QColor(0x20, 0xA0, 0x60));
  EXPECT_TRUE(saveScreenshot(*window_, QStringLiteral("color_tree_ctrl_background")));
}

TEST(ColorTreeBackground, PicturePlacements) {
  testApplication();
  QImage picture(20, 10, QImage::Format_RGB32);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) picture.setPixelColor(x, y, QColor(x * 10, y * 20, 200));
  QImage big(60, 50, QImage::Format_RGB32);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 60; ++x) big.setPixelColor(x, y, QColor(x * 4, y * 5, 100));
  const QColor bk(Qt::white);
  const struct {
    const char* name;
    const QImage* picture;
    int placement;
    QPoint at;
    QColor expected;
  } cases[] = {
      {"top-left: picture origin", &picture, TBK_TOPLEFT, {0, 0}, picture.pixelColor(0, 0)},
      {"top-left: background right of it", &picture, TBK_TOPLEFT, {25, 5}, bk},
      {"bottom-right: picture at the corner", &picture, TBK_BOTTOMRIGHT, {30, 30}, picture.pixelColor(0, 0)},
      {"bottom-right: background before it", &picture, TBK_BOTTOMRIGHT, {29, 29}, bk},
      {"bottom-right, larger than the client", &big, TBK_BOTTOMRIGHT, {0, 0}, big.pixelColor(10, 10)},
      {"tiled: second tile", &picture, TBK_TILED, {20, 10}, picture.pixelColor(0, 0)},
      {"tiled: inside a later tile", &picture, TBK_TILED, {45, 35}, picture.pixelColor(5, 5)},
      {"bottom-left", &picture, TBK_BOTTOMLEFT, {0, 30}, picture.pixelColor(0, 0)},
      {"bottom-left: background right of it", &picture, TBK_BOTTOMLEFT, {21, 35}, bk},
      {"bottom-left, larger than the client", &big, TBK_BOTTOMLEFT, {0, 0}, big.pixelColor(0, 10)},
  };
  for (const auto& c : cases) {
    QImage client(50, 40, QImage::Format_RGB32);
    client.fill(Qt::black);
    {
      QPainter painter(&client);
      PaintTreeBackground(painter, client.size(), *c.picture, c.placement, bk);
    }
    EXPECT_EQ(client.pixelColor(c.at), c.expected) << c.name;
  }
}

TEST(ColorTreeBackground, PaletteOfTheBackgroundPicture) {
  testApplication();
  CColorTreeCtrl tree;
  QImage trueColour(8, 8, QImage::Format_RGB32);
  trueColour.fill(Qt::red);
  ASSERT_TRUE(tree.SetBkImage(trueColour, TBK_TILED));
  EXPECT_EQ(tree.bkPalette().size(), 256u);
  QImage indexed(8, 8, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12)});
  indexed.fill(2);
  ASSERT_TRUE(tree.SetBkImage(indexed, TBK_TOPLEFT));
  EXPECT_EQ(tree.bkPalette(), (std::vector<QRgb>{qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12)}));
  EXPECT_FALSE(tree.SetBkImage(QImage(), TBK_BOTTOMLEFT));
  EXPECT_EQ(tree.bkPlacement(), TBK_BOTTOMLEFT);
}

}  // namespace
}  // namespace quorix::widgets
