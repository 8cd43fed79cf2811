#include "Client/Quorix/widgets/flex_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {
namespace {

class FlexGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    grid_ = std::make_unique<CMSFlexGrid>();
    grid_->resize(420, 200);
  }
  void showGrid() {
    grid_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.get()));
  }
  QPoint centreOf(long row, long col) {
    const long headerRows = grid_->GetFixedRows() > 0 ? 1 : 0;
    return grid_->visualRect(grid_->model()->index(static_cast<int>(row - headerRows), static_cast<int>(col))).center();
  }
  std::unique_ptr<CMSFlexGrid> grid_;
};

TEST_F(FlexGridTest, TextArrayAddressesRowTimesColsPlusColumn) {
  grid_->SetCols(3);
  grid_->SetRows(4);
  grid_->SetTextArray(2 * 3 + 1, "middle");
  EXPECT_EQ(grid_->GetTextMatrix(2, 1), "middle");
  EXPECT_EQ(grid_->GetTextArray(7), "middle");
  grid_->SetTextArray(99, "outside");  // past the last cell: ignored
  EXPECT_EQ(grid_->GetTextArray(99), "");
  grid_->SetRow(3);
  grid_->SetCol(2);
  grid_->SetText("current");
  EXPECT_EQ(grid_->GetTextMatrix(3, 2), "current");
  // Reshaping keeps the cells that stay.
  grid_->SetRows(3);
  grid_->SetCols(2);
  EXPECT_EQ(grid_->GetTextMatrix(2, 1), "middle");
  EXPECT_EQ(grid_->GetRows(), 3);
  EXPECT_EQ(grid_->GetCols(), 2);
}

TEST_F(FlexGridTest, FormatStringMakesTheHeaderRowAndTheColumnWidths) {
  grid_->SetRows(3);
  grid_->SetFormatString("Class     |Field" + QString(30, ' ') + "|>Value");
  EXPECT_EQ(grid_->GetCols(), 3);
  EXPECT_EQ(grid_->GetTextMatrix(0, 0), "Class     ");
  EXPECT_EQ(grid_->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().trimmed(), "Field");
  EXPECT_EQ(grid_->GetTextMatrix(0, 2), "Value");
  EXPECT_EQ(grid_->GetColAlignment(2), flexAlignRightCenter);  // its cells align right
  EXPECT_EQ(grid_->GetColAlignment(0), flexAlignGeneral);
  EXPECT_GT(grid_->GetColWidth(1), grid_->GetColWidth(0));
  EXPECT_GT(grid_->GetColWidth(0), grid_->GetColWidth(2));
  EXPECT_TRUE(grid_->horizontalHeader()->isVisibleTo(grid_.get()));
  grid_->SetFixedRows(0);
  EXPECT_FALSE(grid_->horizontalHeader()->isVisibleTo(grid_.get()));
  EXPECT_EQ(grid_->model()->rowCount(), 3);  // every row is a body row now
}

TEST_F(FlexGridTest, WidthsAreTwipsAndSurviveAReshape) {
  ASSERT_EQ(grid_->logicalDpiX(), 96);
  grid_->SetCols(2);
  grid_->SetColWidth(0, 1440);
  grid_->SetColWidth(1, 540);
  EXPECT_EQ(grid_->horizontalHeader()->sectionSize(0), 96);
  EXPECT_EQ(grid_->GetColWidth(1), 540);
  grid_->SetRows(10);
  grid_->SetCols(3);
  EXPECT_EQ(grid_->GetColWidth(0), 1440);
  grid_->SetRowHeightMin(400);
  EXPECT_EQ(grid_->verticalHeader()->defaultSectionSize(), 26);
}

TEST_F(FlexGridTest, CellSettingsApplyToTheCurrentCellAndClearForgetsThem) {
  grid_->SetCols(3);
  grid_->SetRows(3);
  grid_->SetRow(2);
  grid_->SetCol(1);
  grid_->SetCellFontBold(true);
  grid_->SetCellForeColor(0x0000FF);
  grid_->SetCellAlignment(flexAlignCenterCenter);
  grid_->SetTextArray(2 * 3 + 1, "red");
  CMSFlexGrid::CellLook look = grid_->LookOf(2, 1);
  EXPECT_TRUE(look.bold);
  EXPECT_EQ(look.foreColour, 0x0000FFu);
  EXPECT_EQ(look.alignment, flexAlignCenterCenter);
  EXPECT_FALSE(grid_->LookOf(2, 2).bold);
  EXPECT_TRUE(grid_->LookOf(2, 0).fixed);  // the fixed column
  EXPECT_TRUE(grid_->LookOf(0, 1).fixed);  // the fixed row
  grid_->Clear();
  look = grid_->LookOf(2, 1);
  EXPECT_EQ(look.text, "");
  EXPECT_FALSE(look.bold);
  EXPECT_EQ(grid_->GetRows(), 3);
}

TEST_F(FlexGridTest, MarkedColumnsShowEqualNeighboursAsOneCell) {
  grid_->SetCols(2);
  grid_->SetRows(6);
  grid_->SetMergeCells(flexMergeFree);
  grid_->SetMergeCol(0, true);
  const char* classes[] = {"Processor", "Processor", "Processor", "Memory", "Windows"};
  for (int r = 0; r < 5; ++r) grid_->SetTextMatrix(r + 1, 0, classes[r]);
  EXPECT_EQ(grid_->rowSpan(0, 0), 3);
  EXPECT_EQ(grid_->rowSpan(3, 0), 1);
  grid_->SetMergeCol(0, false);
  EXPECT_EQ(grid_->rowSpan(0, 0), 1);
}

TEST_F(FlexGridTest, AClickMovesTheCurrentCellThenRaisesClick) {
  grid_->SetFixedRows(0);
  grid_->SetFixedCols(0);
  grid_->SetCols(1);
  grid_->SetRows(5);
  showGrid();
  QSignalSpy clicks(grid_.get(), &CMSFlexGrid::Click);
  long rowSeen = -1;
  QObject::connect(grid_.get(), &CMSFlexGrid::Click, [&] { rowSeen = grid_->GetRow(); });
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, centreOf(3, 0));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(rowSeen, 3);
  EXPECT_EQ(grid_->GetMouseRow(), 3);
  EXPECT_EQ(grid_->GetMouseCol(), 0);
  QSignalSpy doubles(grid_.get(), &CMSFlexGrid::DblClick);
  QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, centreOf(1, 0));
  EXPECT_EQ(doubles.count(), 1);
}

TEST_F(FlexGridTest, RowDataMovesWithItsRowAndSelectedRowsRunFromRowToRowSel) {
  grid_->SetFixedCols(0);
  grid_->SetCols(1);
  grid_->SetRows(6);
  grid_->SetSelectionMode(flexSelectionByRow);
  grid_->SetBackColorSel(0x0000FF);
  for (long r = 1; r < 6; ++r) {
    grid_->SetTextMatrix(r, 0, QString::number(r));
    grid_->SetRowData(r, 100 + r);
  }
  EXPECT_EQ(grid_->GetRowData(0), 0);
  EXPECT_EQ(grid_->GetRowData(99), 0);  // outside: nothing
  grid_->RemoveItem(2);
  EXPECT_EQ(grid_->GetRowData(2), 103);
  grid_->SetRows(6);
  EXPECT_EQ(grid_->GetRowData(5), 0);  // a new row starts without data
  showGrid();

  // A click makes a one-row selection; Shift and a click, a drag or
  // Shift+Down move its other end alone.
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, centreOf(4, 0));
  EXPECT_EQ(grid_->GetRow(), 4);
  EXPECT_EQ(grid_->GetRowSel(), 4);
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(2, 0));
  EXPECT_EQ(grid_->GetRow(), 4);
  EXPECT_EQ(grid_->GetRowSel(), 2);
  const QImage image = grid_->grab().toImage();
  const QPoint origin = grid_->viewport()->mapTo(grid_.get(), QPoint(0, 0));
  for (long r = 1; r <= 5; ++r) {
    const QColor expected = r >= 2 && r <= 4 ? QColor(Qt::red) : QColor(Qt::white);
    EXPECT_EQ(image.pixelColor(origin + QPoint(2, centreOf(r, 0).y())), expected) << "row " << r;
  }
  QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, centreOf(1, 0));
  QMouseEvent drag(QEvent::MouseMove, centreOf(3, 0), grid_->viewport()->mapToGlobal(centreOf(3, 0)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid_->viewport(), &drag);
  QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, centreOf(3, 0));
  EXPECT_EQ(grid_->GetRow(), 1);
  EXPECT_EQ(grid_->GetRowSel(), 3);
  QTest::keyClick(grid_.get(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid_->GetRowSel(), 4);
  grid_->SetRow(5);  // code that sets Row ends the selection there
  EXPECT_EQ(grid_->GetRowSel(), 5);
}

TEST_F(FlexGridTest, RemoveItemDropsARowAndRedrawOffKeepsChanges) {
  grid_->SetCols(2);
  grid_->SetRows(4);
  for (int r = 1; r < 4; ++r) grid_->SetTextMatrix(r, 1, QString::number(r));
  grid_->RemoveItem(2);
  EXPECT_EQ(grid_->GetRows(), 3);
  EXPECT_EQ(grid_->GetTextMatrix(2, 1), "3");
  grid_->SetRedraw(false);
  grid_->SetTextMatrix(1, 1, "later");
  EXPECT_FALSE(grid_->GetRedraw());
  grid_->SetRedraw(true);
  EXPECT_EQ(grid_->GetTextMatrix(1, 1), "later");
}

TEST_F(FlexGridTest, AColumnNeedsItsWidestTextWholeAsMeasured) {
  constexpr int kPadding = 8;
  grid_->SetCols(5);
  grid_->SetRows(60);
  QFont bold = grid_->font();
  bold.setBold(true);
  const QFontMetrics plain(grid_->font()), boldMetrics(bold);
  // Column 0: texts of every width, the widest a bold one; 1: letters that
  // kern; 2: a character outside the basic plane; 3: fifty texts of one
  // width (a day's dates); 4: nothing.
  for (long r = 0; r < 60; ++r) {
    grid_->SetTextMatrix(r, 0, QString(static_cast<int>(r % 17) + 1, QLatin1Char('m')));
    grid_->SetTextMatrix(r, 1, r == 7 ? QStringLiteral("AVAVAVAVAV WAWAWA") : QStringLiteral("To Yo"));
    grid_->SetTextMatrix(r, 2, r == 9 ? QString::fromUtf8("Notes ð") : QStringLiteral("ok"));
    grid_->SetTextMatrix(r, 3, QStringLiteral("Tue, Nov 14, 2023 10:%1 PM").arg(10 + r % 50));
  }
  grid_->SetRow(5);
  grid_->SetCol(0);
  grid_->SetCellFontBold(true);
  grid_->SetText(QString(17, QLatin1Char('m')));
  const auto widest = [&](long col) {
    int most = 0;
    for (long r = 0; r < grid_->GetRows(); ++r) {
      const CMSFlexGrid::CellLook look = grid_->LookOf(r, col);
      most = std::max(most, (look.bold ? boldMetrics : plain).horizontalAdvance(look.text));
    }
    return most;
  };
  for (long c : {0L, 1L, 2L}) EXPECT_EQ(grid_->TextWidthNeeded(c), widest(c) + kPadding) << c;
  // Many texts as wide as each other: never narrower than the widest, and
  // at most a few pixels wider.
  EXPECT_GE(grid_->TextWidthNeeded(3), widest(3) + kPadding);
  EXPECT_LE(grid_->TextWidthNeeded(3), widest(3) + kPadding + 4);
  EXPECT_EQ(grid_->TextWidthNeeded(4), kPadding);
  EXPECT_EQ(grid_->TextWidthNeeded(9), 0);  // no such column
  // The needs follow the texts: a wider one, then its row gone.
  grid_->SetTextMatrix(40, 0, QString(30, QLatin1Char('m')));
  EXPECT_EQ(grid_->TextWidthNeeded(0), plain.horizontalAdvance(QString(30, QLatin1Char('m'))) + kPadding);
  grid_->RemoveItem(40);
  EXPECT_EQ(grid_->TextWidthNeeded(0), widest(0) + kPadding);
}

TEST_F(FlexGridTest, RowsAddedAndRemovedLeaveTheOtherRowsTheSelectionAndTheScrolling) {
  grid_->SetFixedCols(0);
  grid_->SetCols(2);
  grid_->SetRows(201);
  grid_->SetSelectionMode(flexSelectionByRow);
  for (long r = 1; r < 201; ++r) {
    grid_->SetTextMatrix(r, 0, QString::number(r));
    grid_->SetRowData(r, r);
  }
  showGrid();
  grid_->SetRow(120);
  grid_->scrollTo(grid_->model()->index(100, 0), QAbstractItemView::PositionAtTop);
  const int scrolled = grid_->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);
  QSignalSpy refills(grid_->model(), &QAbstractItemModel::modelReset);

  grid_->AddItem(QStringLiteral("last\tone"));
  EXPECT_EQ(grid_->GetRows(), 202);
  EXPECT_EQ(grid_->GetTextMatrix(201, 0), "last");
  EXPECT_EQ(grid_->GetTextMatrix(201, 1), "one");
  EXPECT_EQ(grid_->GetRowData(201), 0);
  grid_->AddItem(QStringLiteral("early"), 5);  // before the current row: it moves down with its row
  EXPECT_EQ(grid_->GetTextMatrix(5, 0), "early");
  EXPECT_EQ(grid_->GetRowData(6), 5);
  EXPECT_EQ(grid_->GetRow(), 121);
  EXPECT_EQ(grid_->GetRowSel(), 121);
  EXPECT_EQ(grid_->GetTextMatrix(grid_->GetRow(), 0), "120");

  // Twenty rows the current one among them: Row keeps its number, the view
  // stays where it was.
  grid_->RemoveItems(110, 20);
  EXPECT_EQ(grid_->GetRows(), 183);
  EXPECT_EQ(grid_->GetTextMatrix(110, 0), "129");
  EXPECT_EQ(grid_->GetRowData(110), 129);
  EXPECT_EQ(grid_->GetRow(), 121);
  EXPECT_EQ(grid_->verticalScrollBar()->value(), scrolled);
  grid_->RemoveItems(180, 50);  // as many as there are
  EXPECT_EQ(grid_->GetRows(), 180);
  grid_->RemoveItems(0, 1);  // never the fixed row
  EXPECT_EQ(grid_->GetRows(), 180);
  EXPECT_EQ(refills.count(), 0);
}

TEST_F(FlexGridTest, WithRedrawOffAFillIsAnnouncedOnceWhenRedrawIsOnAgain) {
  grid_->SetCols(3);
  grid_->SetRows(101);
  grid_->SetColAlignment(1, flexAlignRightCenter);
  showGrid();
  QSignalSpy changes(grid_->model(), &QAbstractItemModel::dataChanged);
  grid_->SetRedraw(false);
  for (long r = 1; r < 101; ++r) {
    grid_->SetTextMatrix(r, 1, QString::number(r));
    grid_->SetForeColorMatrix(r, 2, 0x0000FF);
    grid_->SetRow(r);
  }
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(grid_->GetRow(), 100);
  grid_->SetRedraw(true);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(grid_->currentIndex().row(), 99);  // the current cell applied once drawing is on
  // A column's alignment holds for its cells without one of their own.
  EXPECT_EQ(grid_->LookOf(7, 1).alignment, flexAlignRightCenter);
  EXPECT_EQ(grid_->LookOf(7, 0).alignment, flexAlignGeneral);
  grid_->SetRow(7);
  grid_->SetCol(1);
  grid_->SetCellAlignment(flexAlignLeftCenter);
  EXPECT_EQ(grid_->LookOf(7, 1).alignment, flexAlignLeftCenter);
  EXPECT_EQ(grid_->LookOf(8, 1).alignment, flexAlignRightCenter);
  EXPECT_EQ(grid_->LookOf(8, 2).foreColour, 0x0000FFu);
  EXPECT_EQ(grid_->GetRow(), 7);
}

TEST_F(FlexGridTest, RowDataMovesWithItsRowAndNewRowsStartAtZero) {
  grid_->SetCols(2);
  grid_->SetRows(4);
  for (long r = 0; r < 4; ++r) grid_->SetRowData(r, 100 + r);
  grid_->SetRowData(9, 7);  // outside the grid: ignored
  EXPECT_EQ(grid_->GetRowData(9), 0);
  EXPECT_EQ(grid_->GetRowData(-1), 0);
  grid_->RemoveItem(1);
  EXPECT_EQ(grid_->GetRowData(1), 102);
  EXPECT_EQ(grid_->GetRowData(2), 103);
  grid_->RemoveItem(0);  // the fixed row stays
  EXPECT_EQ(grid_->GetRowData(0), 100);
  grid_->SetRows(5);
  EXPECT_EQ(grid_->GetRowData(2), 103);
  EXPECT_EQ(grid_->GetRowData(3), 0);
  EXPECT_EQ(grid_->GetRowData(4), 0);
  grid_->SetRows(2);
  grid_->SetRows(3);
  EXPECT_EQ(grid_->GetRowData(2), 0);
}

TEST_F(FlexGridTest, ACutCellOffersItsWholeText) {
  grid_->SetCols(2);
  grid_->SetRows(3);
  grid_->SetColWidth(0, 300);   // 20 pixels at 96 per inch
  grid_->SetColWidth(1, 3000);
  grid_->SetTextMatrix(1, 0, "    A text far wider than its column");
  grid_->SetTextMatrix(1, 1, "Fits");
  grid_->SetTextMatrix(2, 0, "   ");
  EXPECT_EQ(grid_->CutText(1, 0), "A text far wider than its column");
  EXPECT_EQ(grid_->CutText(1, 1), "");
  EXPECT_EQ(grid_->CutText(2, 0), "");
  EXPECT_EQ(grid_->CutText(7, 0), "");
}

TEST_F(FlexGridTest, TheAreaPastTheCellsTakesBackColorBkgAndTheBorderCanGo) {
  grid_->SetCols(2);
  grid_->SetRows(2);
  grid_->SetBorderStyle(0);
  grid_->SetBackColorBkg(0xFFF0EF);
  grid_->SetBackColor(0xFFFFFF);
  showGrid();
  EXPECT_EQ(grid_->frameShape(), QFrame::NoFrame);
  const QImage image = grid_->grab().toImage();
  // Below the last row and right of the last column.
  EXPECT_EQ(image.pixelColor(grid_->width() - 3, grid_->height() - 3), QColor(0xEF, 0xF0, 0xFF));
}

TEST_F(FlexGridTest, PaintsTheHeaderFixedColumnColoursPicturesAndMergedCells) {
  grid_->SetRows(5);
  grid_->SetFormatString("Type           |Name                      |State   ");
  grid_->SetBackColorFixed(0xE0E0E0);
  grid_->SetMergeCells(flexMergeFree);
  grid_->SetMergeCol(0, true);
  grid_->SetSelectionMode(flexSelectionByRow);
  const char* rows[][3] = {{"Hard Drives", "C:", "Ready"}, {"Hard Drives", "D:", "Full"}, {"CD-ROM", "E:", ""},
                           {"Printers", "Laser", "Busy"}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) grid_->SetTextMatrix(r + 1, c, rows[r][c]);
  }
  grid_->SetRow(2);
  grid_->SetCol(2);
  grid_->SetCellFontBold(true);
  grid_->SetCellForeColor(0x0000FF);
  QPixmap tick(13, 13);
  tick.fill(Qt::white);
  {
    QPainter p(&tick);
    p.setPen(QPen(Qt::darkGreen, 2));
    p.drawLine(2, 7, 5, 10);
    p.drawLine(5, 10, 11, 2);
  }
  grid_->SetRow(4);
  grid_->SetCellPicture(tick);
  grid_->SetCellPictureAlignment(flexAlignRightCenter);
  grid_->SetRow(1);
  showGrid();
  EXPECT_TRUE(saveScreenshot(*grid_, "flex_grid"));
  // The header cell is painted in the fixed colour, a body cell in white.
  const QImage image = grid_->grab().toImage();
  const QPoint header = grid_->horizontalHeader()->geometry().topLeft() + QPoint(2, 2);
  EXPECT_EQ(image.pixelColor(header), QColor(0xE0, 0xE0, 0xE0));
}

}  // namespace
}  // namespace quorix::widgets
