#include "Client/Quorix/widgets/flat_splitter_wnd.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <memory>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {
namespace {

constexpr std::uint32_t kBar = 0xFF0000, kBorder = 0x00C000;

QLabel* pane(const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text));
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  return label;
}

TEST(FlatSplitter, DrawsEachKindInItsColour) {
  testApplication();
  CFlatSplitterWnd splitter;
  splitter.SetBarColor(kBar);
  splitter.SetBorderColor(kBorder);
  const struct {
    const char* name;
    int kind;
    QPoint at;
    std::uint32_t colour;
  } cases[] = {
      {"box", CFlatSplitterWnd::splitBox, {10, 10}, kBar},
      {"bar", CFlatSplitterWnd::splitBar, {10, 10}, kBar},
      {"intersection", CFlatSplitterWnd::splitIntersection, {10, 10}, kBar},
      {"border: left band", CFlatSplitterWnd::splitBorder, {2, 10}, kBorder},
      {"border: top band", CFlatSplitterWnd::splitBorder, {10, 2}, kBorder},
      {"border: inside the bands", CFlatSplitterWnd::splitBorder, {3, 10}, 0xFFFFFF},
      {"border: right band", CFlatSplitterWnd::splitBorder, {17, 10}, kBorder},
      {"border: bottom band", CFlatSplitterWnd::splitBorder, {10, 17}, kBorder},
      {"other kind", 7, {10, 10}, kBorder},
  };
  for (const auto& c : cases) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      splitter.OnDrawSplitter(&painter, c.kind, image.rect());
    }
    EXPECT_EQ(toColorRef(image.pixelColor(c.at)), c.colour) << c.name;
  }
  splitter.OnDrawSplitter(nullptr, CFlatSplitterWnd::splitBar, QRect(0, 0, 5, 5));
  EXPECT_EQ(splitter.GetScrollStyle(), 0);
}

TEST(FlatSplitter, ShapesAndPanes) {
  testApplication();
  CFlatSplitterWnd splitter;
  EXPECT_FALSE(splitter.CreateStatic(nullptr, 2, 2));
  ASSERT_TRUE(splitter.CreateStatic(nullptr, 2, 1));
  EXPECT_EQ(splitter.orientation(), Qt::Vertical);
  EXPECT_FALSE(splitter.CreateView(0, 1, pane("no such pane")));
  QLabel* top = pane("top");
  ASSERT_TRUE(splitter.CreateView(0, 0, top));
  ASSERT_TRUE(splitter.CreateView(1, 0, pane("bottom")));
  EXPECT_EQ(splitter.GetPane(0, 0), top);
  EXPECT_EQ(splitter.GetPane(2, 0), nullptr);
}

class FlatSplitterWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    outer_ = std::make_unique<CFlatSplitterWnd>();
    ASSERT_TRUE(outer_->CreateStatic(nullptr, 1, 2));
    nested_ = new CFlatSplitterWnd;
    ASSERT_TRUE(nested_->CreateStatic(nullptr, 2, 1));
    ASSERT_TRUE(outer_->CreateView(0, 0, nested_));
    ASSERT_TRUE(nested_->CreateView(0, 0, pane("types")));
    ASSERT_TRUE(nested_->CreateView(1, 0, pane("panel")));
    ASSERT_TRUE(outer_->CreateView(0, 1, pane("list")));
    for (CFlatSplitterWnd* s : {outer_.get(), nested_}) {
      s->SetBarColor(0xE19373);
      s->SetBorderColor(0xE19373);
    }
    outer_->resize(400, 260);
    outer_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(outer_.get()));
  }
  std::unique_ptr<CFlatSplitterWnd> outer_;
  CFlatSplitterWnd* nested_ = nullptr;
};

TEST_F(FlatSplitterWindowTest, InitialSizesAndAFlatGap) {
  outer_->SetColumnInfo(0, 120, 0);
  outer_->SetColumnInfo(1, 50, 0);
  outer_->RecalcLayout();
  nested_->SetRowInfo(0, 150, 0);
  nested_->SetRowInfo(1, 50, 0);
  nested_->RecalcLayout();
  QCoreApplication::processEvents();
  EXPECT_EQ(outer_->sizes().at(0), 120);
  EXPECT_EQ(outer_->sizes().at(1), 400 - 4 - 7 - 120);
  EXPECT_EQ(nested_->sizes().at(0), 150);

  outer_->SetBarColor(kBar);
  outer_->SetBorderColor(kBorder);
  const QImage image = outer_->grab().toImage();
  const int gapLeft = outer_->widget(0)->geometry().right() + 1;
  EXPECT_EQ(toColorRef(image.pixelColor(gapLeft, 100)), kBorder) << "the left pane's border";
  EXPECT_EQ(toColorRef(image.pixelColor(gapLeft + 3, 100)), kBar) << "the bar";
  EXPECT_EQ(toColorRef(image.pixelColor(gapLeft + 6, 100)), kBorder) << "the right pane's border";
  EXPECT_EQ(toColorRef(image.pixelColor(0, 0)), kBorder) << "the outer border";
  outer_->SetBarColor(0xE19373);
  outer_->SetBorderColor(0xE19373);
  EXPECT_TRUE(saveScreenshot(*outer_, QStringLiteral("flat_splitter_wnd")));
}

}  // namespace
}  // namespace quorix::widgets
