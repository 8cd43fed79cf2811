#include "Client/Quorix/widgets/busy_dlg.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>

#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {
namespace {

class BusyDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    while (busy().nestingCount() > 0) busy().End();
  }
  void TearDown() override {
    while (busy().nestingCount() > 0) busy().End();
  }
  static CBusyDlg& busy() { return CBusyDlg::instance(); }
};

TEST_F(BusyDlgTest, OnlyTheOutermostPairShowsAndCloses) {
  busy().Begin();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&busy()));
  EXPECT_TRUE(busy().isCreated());
  EXPECT_TRUE(busy().timerRunning());
  EXPECT_EQ(busy().progressBar()->minimum(), 0);
  EXPECT_EQ(busy().progressBar()->maximum(), 10);
  EXPECT_EQ(busy().progressBar()->value(), 0);
  EXPECT_TRUE(busy().windowFlags() & Qt::WindowStaysOnTopHint);
  busy().Begin();
  busy().End();
  EXPECT_TRUE(busy().isVisible()) << "one End of two Begins leaves it open";
  EXPECT_EQ(busy().nestingCount(), 1);
  busy().End();
  EXPECT_FALSE(busy().isVisible());
  EXPECT_FALSE(busy().timerRunning());
  EXPECT_EQ(&busy(), &CBusyDlg::instance()) << "one global window";
}

TEST_F(BusyDlgTest, AnEndWithoutABeginDoesNotSpoilTheNextBegin) {
  busy().End();
  EXPECT_EQ(busy().nestingCount(), 0);
  busy().Begin();
  EXPECT_TRUE(busy().isVisible());
}

TEST_F(BusyDlgTest, EnterEscapeAndCloseRequestsDoNotCloseIt) {
  busy().Begin();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&busy()));
  QTest::keyClick(&busy(), Qt::Key_Escape);
  QTest::keyClick(&busy(), Qt::Key_Return);
  busy().close();
  EXPECT_TRUE(busy().isVisible());
  EXPECT_TRUE(saveScreenshot(busy(), QStringLiteral("busy_dlg")));
}

TEST_F(BusyDlgTest, TheBarCyclesThroughOneToTen) {
  busy().Begin();
  std::vector<int> positions;
  for (int i = 0; i < 12; ++i) {
    busy().OnTimer(CBusyDlg::kProgressTimer);
    positions.push_back(busy().progressBar()->value());
  }
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
  busy().OnTimer(401);
  EXPECT_EQ(busy().progressBar()->value(), 2) << "another timer moves nothing";
  // The real timer moves it too, every 100 ms.
  EXPECT_TRUE(eventuallyInEventLoop([] { return busy().progressBar()->value() != 2; }, 2000));
}

}  // namespace
}  // namespace quorix::widgets
