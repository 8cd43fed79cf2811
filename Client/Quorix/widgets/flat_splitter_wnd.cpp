#include "Client/Quorix/widgets/flat_splitter_wnd.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/gdi_drawing.h"
#include "Client/Quorix/widgets/system_metrics.h"

namespace quorix::widgets {
namespace {

// The gap between two panes: the bar, with the borders of the panes on both
// sides drawn over its edges.
class FlatSplitterHandle : public QSplitterHandle {
 public:
  FlatSplitterHandle(Qt::Orientation orientation, CFlatSplitterWnd* splitter)
      : QSplitterHandle(orientation, splitter), splitter_(splitter) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    splitter_->OnDrawSplitter(&painter, CFlatSplitterWnd::splitBar, rect());
    const int index = splitter_->indexOf(this);
    for (const int pane : {index - 1, index}) {
      if (pane < 0 || pane >= splitter_->count()) continue;
      const QRect border = splitter_->paneBorderRect(pane).translated(-pos());
      splitter_->OnDrawSplitter(&painter, CFlatSplitterWnd::splitBorder, border);
    }
  }

 private:
  CFlatSplitterWnd* splitter_;
};

}  // namespace

CFlatSplitterWnd::CFlatSplitterWnd(QWidget* parent) : QSplitter(parent) {
  const std::uint32_t face = toColorRef(QApplication::palette().color(QPalette::Button));
  borderColour_ = face;
  barColour_ = face;
  setHandleWidth(kSplitterGap);
  setContentsMargins(kPaneBorder, kPaneBorder, kPaneBorder, kPaneBorder);
  setChildrenCollapsible(false);
}

bool CFlatSplitterWnd::CreateStatic(QWidget* parent, int rows, int cols) {
  if (rows == 1 && cols >= 1) {
    setOrientation(Qt::Horizontal);
  } else if (cols == 1 && rows >= 1) {
    setOrientation(Qt::Vertical);
  } else {
    return false;
  }
  if (parent != nullptr) setParent(parent);
  paneInfo_.assign(static_cast<std::size_t>(rows * cols), PaneInfo{});
  return true;
}

bool CFlatSplitterWnd::CreateView(int row, int col, QWidget* view) {
  const int index = orientation() == Qt::Horizontal ? (row == 0 ? col : -1) : (col == 0 ? row : -1);
  if (view == nullptr || index < 0 || index >= static_cast<int>(paneInfo_.size())) return false;
  insertWidget(std::min(index, count()), view);
  return true;
}

QWidget* CFlatSplitterWnd::GetPane(int row, int col) const {
  const int index = orientation() == Qt::Horizontal ? (row == 0 ? col : -1) : (col == 0 ? row : -1);
  return index >= 0 && index < count() ? widget(index) : nullptr;
}

void CFlatSplitterWnd::SetBorderColor(std::uint32_t colour) {
  borderColour_ = colour;
  update();
}

void CFlatSplitterWnd::SetBarColor(std::uint32_t colour) {
  barColour_ = colour;
  update();
}

void CFlatSplitterWnd::setPaneInfo(int index, int ideal, int minimum) {
  if (index < 0) return;
  if (index >= static_cast<int>(paneInfo_.size())) paneInfo_.resize(static_cast<std::size_t>(index) + 1);
  paneInfo_[static_cast<std::size_t>(index)] = {ideal, minimum};
}

void CFlatSplitterWnd::SetColumnInfo(int col, int ideal, int minimum) {
  if (orientation() == Qt::Horizontal) setPaneInfo(col, ideal, minimum);
}

void CFlatSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
  if (orientation() == Qt::Vertical) setPaneInfo(row, ideal, minimum);
}

void CFlatSplitterWnd::RecalcLayout() {
  if (count() == 0) return;
  const QRect area = contentsRect();
  int total = (orientation() == Qt::Horizontal ? area.width() : area.height()) - handleWidth() * (count() - 1);
  QList<int> sizes;
  for (int i = 0; i < count(); ++i) {
    const PaneInfo info = i < static_cast<int>(paneInfo_.size()) ? paneInfo_[static_cast<std::size_t>(i)] : PaneInfo{};
    const bool last = i == count() - 1;
    int size = last || info.ideal < 0 ? total : std::min(info.ideal, total);
    size = std::max(size, info.minimum);
    sizes.append(size);
    total = std::max(0, total - size);
  }
  setSizes(sizes);
}

void CFlatSplitterWnd::OnDrawSplitter(QPainter* dc, int kind, const QRect& rect) {
  if (dc != nullptr) {
    switch (kind) {
      case splitBox:
      case splitBar:
      case splitIntersection: dc->fillRect(rect, colorRef(barColour_)); break;
      case splitBorder: {
        const int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
        fillRectXYWH(*dc, rect.left(), rect.top(), rect.width(), fy, borderColour_);
        fillRectXYWH(*dc, rect.left(), rect.bottom() + 1 - fy, rect.width(), fy, borderColour_);
        fillRectXYWH(*dc, rect.left(), rect.top(), fx, rect.height(), borderColour_);
        fillRectXYWH(*dc, rect.right() + 1 - fx, rect.top(), fx, rect.height(), borderColour_);
        break;
      }
      default: dc->fillRect(rect, colorRef(borderColour_)); break;
    }
  }
  scrollStyle_ = 0;
}

QRect CFlatSplitterWnd::paneBorderRect(int index) const {
  if (index < 0 || index >= count()) return {};
  return widget(index)->geometry().adjusted(-kPaneBorder, -kPaneBorder, kPaneBorder, kPaneBorder);
}

QSplitterHandle* CFlatSplitterWnd::createHandle() { return new FlatSplitterHandle(orientation(), this); }

void CFlatSplitterWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Each bar runs across the whole splitter, through the outer border.
  for (int i = 1; i < count(); ++i) {
    QRect bar = handle(i)->geometry();
    if (orientation() == Qt::Horizontal) {
      bar.setTop(0);
      bar.setBottom(height() - 1);
    } else {
      bar.setLeft(0);
      bar.setRight(width() - 1);
    }
    OnDrawSplitter(&painter, splitBar, bar);
  }
  for (int i = 0; i < count(); ++i) OnDrawSplitter(&painter, splitBorder, paneBorderRect(i));
}

}  // namespace quorix::widgets
