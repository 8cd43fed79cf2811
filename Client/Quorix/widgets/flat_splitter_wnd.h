// CFlatSplitterWnd: a static splitter drawn flat: its bars, boxes and
// intersections are plain fills of the bar colour, a border of the border
// colour runs around each pane, and it shares no scroll bars with its panes.
// The notes browser and the reminders window split with it.
//
// A splitter has either one row of columns or one column of rows; nested
// splitters give the other direction. Between two panes there is a gap of 7
// pixels: 2 pixels of each pane's border and a 3-pixel bar between them.
#pragma once

#include <QSplitter>
#include <cstdint>
#include <vector>

namespace quorix::widgets {

class CFlatSplitterWnd : public QSplitter {
  Q_OBJECT
 public:
  enum ESplitType { splitBox = 0, splitBar = 1, splitIntersection = 2, splitBorder = 3 };
  static constexpr int kPaneBorder = 2;
  static constexpr int kSplitterGap = 7;

  explicit CFlatSplitterWnd(QWidget* parent = nullptr);

  // Makes this a splitter of `rows` x `cols` panes, one of them 1, inside
  // `parent`. False for any other shape.
  bool CreateStatic(QWidget* parent, int rows, int cols);
  // Puts `view` in the pane at (row, col); false outside the splitter's shape.
  bool CreateView(int row, int col, QWidget* view);
  // The view in the pane, or null.
  QWidget* GetPane(int row, int col) const;

  void SetBorderColor(std::uint32_t colour);
  void SetBarColor(std::uint32_t colour);
  std::uint32_t borderColor() const { return borderColour_; }
  std::uint32_t barColor() const { return barColour_; }

  // Ideal and minimum widths of columns (heights of rows), applied by
  // RecalcLayout; the last pane takes what the others leave.
  void SetColumnInfo(int col, int ideal, int minimum);
  void SetRowInfo(int row, int ideal, int minimum);
  void RecalcLayout();

  // Draws one element of the splitter: boxes, bars and intersections are
  // filled with the bar colour, a border is four bands of the border colour
  // inside its rectangle, anything else is filled with the border colour.
  // Without a painter nothing is drawn. Every call turns shared scroll bars
  // off.
  virtual void OnDrawSplitter(QPainter* dc, int kind, const QRect& rect);
  int GetScrollStyle() const { return scrollStyle_; }

  // The border rectangle of a pane, in the splitter's coordinates.
  QRect paneBorderRect(int index) const;

 protected:
  QSplitterHandle* createHandle() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct PaneInfo {
    int ideal = -1;
    int minimum = 0;
  };
  void setPaneInfo(int index, int ideal, int minimum);

  std::uint32_t borderColour_;
  std::uint32_t barColour_;
  int scrollStyle_ = 0;
  std::vector<PaneInfo> paneInfo_;
};

}  // namespace quorix::widgets
