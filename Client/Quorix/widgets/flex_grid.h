// CMSFlexGrid: the client's one grid, with the members its views use of the
// grid control they were designed around: Rows, Cols, FixedRows, FixedCols,
// the current cell (Row, Col) through which the Cell* settings apply, Text,
// TextArray (row * Cols + col), FormatString, Clear, column widths and the
// minimum row height in twips, cell colours, bold, alignment and pictures,
// merged cells, scroll bars, resizing, selection and highlight, Redraw,
// MouseRow/MouseCol, AddItem and RemoveItem, RowData, the border style, the
// colour of the area past the last cell, and the Click and DblClick events.
//
// Grid row 0 is shown as the frozen header when there is a fixed row; fixed
// columns are drawn in the fixed colours. Colours are COLORREF values
// 0x00BBGGRR. A click moves the current cell to the clicked cell (never to a
// fixed one) before Click is emitted; code that sets Row or Col moves it too,
// and with row selection the current row is highlighted. A cell too narrow
// for its text shows it cut with an ellipsis, and the whole text as a tip
// under the pointer.
//
// With Redraw off the grid is filled quietly: cell changes and moves of the
// current cell are neither drawn nor announced to the view until Redraw is
// on again, so a list of thousands of rows fills in one pass. Rows added
// and removed keep the view's scrolling and the other rows as they are.
#pragma once

#include <QPixmap>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <vector>

namespace quorix::widgets {

// CellAlignment and CellPictureAlignment values.
enum FlexAlignment : short {
  flexAlignLeftTop = 0,
  flexAlignLeftCenter = 1,
  flexAlignLeftBottom = 2,
  flexAlignCenterTop = 3,
  flexAlignCenterCenter = 4,
  flexAlignCenterBottom = 5,
  flexAlignRightTop = 6,
  flexAlignRightCenter = 7,
  flexAlignRightBottom = 8,
  flexAlignGeneral = 9,  // left, centred vertically
};
enum FlexSelectionMode : long { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };
enum FlexHighLight : long { flexHighlightNever = 0, flexHighlightAlways = 1, flexHighlightWithFocus = 2 };
enum FlexScrollBars : long { flexScrollBarNone = 0, flexScrollBarHorizontal = 1, flexScrollBarVertical = 2,
                             flexScrollBarBoth = 3 };
enum FlexResize : long { flexResizeNone = 0, flexResizeColumns = 1, flexResizeRows = 2, flexResizeBoth = 3 };
enum FlexMergeCells : long { flexMergeNever = 0, flexMergeFree = 1 };
enum FlexPictureType : short { flexPictureColor = 0, flexPictureMonochrome = 1 };

class FlexGridModel;

class CMSFlexGrid : public QTableView {
  Q_OBJECT
 public:
  explicit CMSFlexGrid(QWidget* parent = nullptr);
  ~CMSFlexGrid() override;

  long GetRows() const;
  void SetRows(long rows);
  long GetCols() const;
  void SetCols(long cols);
  long GetFixedRows() const { return fixedRows_; }
  void SetFixedRows(long rows);
  long GetFixedCols() const { return fixedCols_; }
  void SetFixedCols(long cols);

  // The current cell.
  long GetRow() const { return row_; }
  void SetRow(long row);
  long GetCol() const { return col_; }
  void SetCol(long col);
  // The selected rows run from Row to RowSel (in either order), all of them
  // highlighted with row selection. A click, or code that sets Row, makes
  // the selection that one row; with row selection, dragging with the left
  // button, or a click or Up/Down with Shift held, moves RowSel alone.
  long GetRowSel() const { return rowSel_; }
  void SetRowSel(long row);

  QString GetText() const { return GetTextMatrix(row_, col_); }
  void SetText(const QString& text) { SetTextMatrix(row_, col_, text); }
  QString GetTextArray(long index) const;
  void SetTextArray(long index, const QString& text);
  QString GetTextMatrix(long row, long col) const;
  void SetTextMatrix(long row, long col, const QString& text);

  // Titles joined by "|": the number of columns, the texts of row 0 and the
  // column widths (each title's width in the grid's font). A title may start
  // with "<", "^" or ">" to align its column left, centre or right.
  void SetFormatString(const QString& format);
  QString GetFormatString() const { return formatString_; }
  // Empties every cell: texts, pictures and cell settings; the shape stays.
  void Clear();

  // Settings of the current cell.
  void SetCellFontBold(bool bold);
  bool GetCellFontBold() const;
  void SetCellAlignment(short alignment);
  short GetCellAlignment() const;
  void SetCellForeColor(std::uint32_t colour);
  std::uint32_t GetCellForeColor() const;  // 0 (the grid's colour) when never set
  void SetCellPicture(const QPixmap& picture);
  QPixmap GetCellPicture() const;
  void SetCellPictureAlignment(short alignment);
  short GetCellPictureAlignment() const;
  // A cell's text colour by its place, without moving the current cell.
  void SetForeColorMatrix(long row, long col, std::uint32_t colour);
  // The alignment of the column's cells that have none of their own
  // (flexAlignGeneral until set).
  void SetColAlignment(long col, short alignment);
  short GetColAlignment(long col) const;
  void SetPictureType(short type) { pictureType_ = type; }

  void SetColWidth(long col, long twips);
  long GetColWidth(long col) const;
  // Pixels that show the widest text of the column whole, the cell's
  // padding included (fixed cells and bold ones counted as drawn). Measured
  // again only after the column's texts changed.
  int TextWidthNeeded(long col) const;
  void SetRowHeightMin(long twips);
  long GetRowHeightMin() const { return rowHeightMinTwips_; }

  void SetScrollBars(long bars);
  long GetScrollBars() const { return scrollBars_; }
  void SetAllowUserResizing(long resize);
  long GetAllowUserResizing() const { return resizing_; }
  void SetHighLight(long highlight);
  void SetSelectionMode(long mode);
  long GetSelectionMode() const { return selectionMode_; }

  void SetBackColor(std::uint32_t colour);
  void SetBackColorFixed(std::uint32_t colour);
  void SetBackColorSel(std::uint32_t colour);
  void SetForeColor(std::uint32_t colour);
  void SetForeColorFixed(std::uint32_t colour);
  void SetForeColorSel(std::uint32_t colour);
  void SetGridColor(std::uint32_t colour);
  // The lines between fixed cells (0x808080 until set).
  void SetGridColorFixed(std::uint32_t colour);
  // The area of the grid that no cell covers; until set, the palette's.
  void SetBackColorBkg(std::uint32_t colour);
  // 0: no border, 1: a single line.
  void SetBorderStyle(long style);
  long GetBorderStyle() const { return borderStyle_; }

  // A number the caller keeps with each row; it moves with its row when a
  // row is removed, and new rows start at 0. 0 outside the grid.
  void SetRowData(long row, long value);
  long GetRowData(long row) const;

  // Off: changes are kept and not drawn; on again: one repaint.
  void SetRedraw(bool redraw);
  bool GetRedraw() const { return redraw_; }

  // With merging on, neighbouring cells of a marked column that hold the
  // same text are shown as one.
  void SetMergeCells(long merge);
  void SetMergeCol(long col, bool merge);
  bool GetMergeCol(long col) const;

  // The cell under the mouse at the last mouse event the grid saw (or that a
  // filter of its viewport noted first).
  long GetMouseRow() const { return mouseRow_; }
  long GetMouseCol() const { return mouseCol_; }
  void NoteMousePosition(const QPoint& viewportPosition);

  // A new row at `index` (-1: after the last), its cells' texts from
  // `item`, separated by tabs; the rows from `index` on, the current ones
  // included, move down one.
  void AddItem(const QString& item, long index = -1);
  void RemoveItem(long row) { RemoveItems(row, 1); }
  // Removes `count` rows from `row` on (never the fixed row).
  void RemoveItems(long row, long count);

  // Twips and pixels on this grid's screen.
  int twipsToPixelsX(long twips) const;
  int twipsToPixelsY(long twips) const;
  long pixelsToTwipsX(int pixels) const;

  // The colours a cell is drawn with (tests and the painter).
  struct CellLook {
    QString text;
    bool bold = false;
    std::uint32_t foreColour = 0;
    std::uint32_t backColour = 0;
    short alignment = flexAlignGeneral;
    bool hasPicture = false;
    bool fixed = false;
  };
  CellLook LookOf(long row, long col) const;
  // The text the cell shows in its column: its text, or, cut, its
  // beginning and an ellipsis.
  QString ShownText(long row, long col) const;
  // The cell's whole text, trimmed, when its column cuts it, else
  // an empty text: what the tip under the pointer shows.
  QString CutText(long row, long col) const;

 signals:
  void Click();
  void DblClick();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool viewportEvent(QEvent* event) override;

 private:
  friend class FlexGridDelegate;
  friend class FlexGridHeader;
  int headerRows() const { return fixedRows_ > 0 ? 1 : 0; }
  void reshape(long rows, long cols);
  void setWidthPx(long col, int pixels);
  QModelIndex indexOf(long row, long col) const;
  void applyShape();
  void applyRowHeights();
  void applySelection();
  void refreshMerges();
  void repaintCell(long row, long col);
  bool inSelection(long row, long col) const;
  long bodyRowAt(const QPoint& viewportPosition) const;

  FlexGridModel* model_;
  long fixedRows_ = 1;
  long fixedCols_ = 1;
  long row_ = 1;
  long col_ = 1;
  long rowSel_ = 1;
  bool dragging_ = false;
  long mouseRow_ = 0;
  long mouseCol_ = 0;
  long rowHeightMinTwips_ = 0;
  long scrollBars_ = flexScrollBarBoth;
  long resizing_ = flexResizeNone;
  long highlight_ = flexHighlightAlways;
  long selectionMode_ = flexSelectionFree;
  long mergeCells_ = flexMergeNever;
  short pictureType_ = flexPictureColor;
  bool redraw_ = true;
  bool settingCurrent_ = false;
  QString formatString_;
  std::vector<bool> mergeCols_;
  std::vector<short> colAlignments_;
  std::vector<int> widthsPx_;
  std::uint32_t backColour_ = 0xFFFFFF;
  std::uint32_t backColourFixed_ = 0xC0C0C0;
  std::uint32_t backColourSel_ = 0x6A240A;
  std::uint32_t foreColour_ = 0x000000;
  std::uint32_t foreColourFixed_ = 0x000000;
  std::uint32_t foreColourSel_ = 0xFFFFFF;
  std::uint32_t gridColour_ = 0xC0C0C0;
  std::uint32_t gridColourFixed_ = 0x808080;
  long borderStyle_ = 1;
  std::vector<long> rowData_;
};

}  // namespace quorix::widgets
