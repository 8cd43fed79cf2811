#include "Client/Quorix/widgets/tip_geometry.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/gdi_drawing.h"

namespace quorix::widgets {
namespace {

constexpr int kShadow = 3;
constexpr std::uint32_t kGrey1 = 0x8D8D8D, kGrey2 = 0xACACAC, kGrey3 = 0xB6B6B6;

struct Record {
  int width;
  int height;
};

// The narrowest width that keeps the height of the first (widest) record,
// with that height + 1; the widest when no height differs.
bool pick(const std::vector<Record>& records, QSize& result) {
  if (records.empty()) return false;
  const int h0 = records.front().height;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].height != h0) {
      const Record& chosen = records[i == 0 ? 0 : i - 1];
      result = QSize(chosen.width, chosen.height + 1);
      return true;
    }
  }
  result = QSize(records.front().width, records.front().height + 1);
  return true;
}

std::vector<Record> measureDown(int start, int step, const std::function<int(int)>& heightAt) {
  std::vector<Record> records;
  int trial = start;
  do {
    records.push_back({trial, heightAt(trial)});
    trial -= step;
  } while (trial >= step);
  return records;
}

// An arc from `start` to `end`, counterclockwise, on the ellipse in the box
// (right and bottom excluded).
void arcThrough(QPainter& dc, const QRect& box, QPoint start, QPoint end) {
  const QRectF ellipse(box.left(), box.top(), box.width() - 1, box.height() - 1);
  const QPointF centre = ellipse.center();
  const auto angle = [&](QPoint p) { return std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180.0 / M_PI; };
  double from = angle(start), span = angle(end) - from;
  while (span <= 0) span += 360;
  dc.drawArc(ellipse, static_cast<int>(std::lround(from * 16)), static_cast<int>(std::lround(span * 16)));
}

void pen(QPainter& dc, std::uint32_t colour, int width) {
  QPen p(colorRef(colour));
  p.setWidth(width);
  p.setCapStyle(Qt::FlatCap);
  p.setJoinStyle(Qt::MiterJoin);
  dc.setPen(p);
}

}  // namespace

QSize tipWindowSize(QSize content, const TipFrame& f) {
  int width = content.width() + 2 + f.marginLeft + f.marginRight + 2 * f.borderWidth;
  int height = content.height() + 2 + f.marginTop + f.marginBottom + 2 * f.borderWidth;
  if (f.style & TIPS_SHADOW) {
    width += kShadow;
    height += kShadow;
  }
  if (f.style & TIPS_BALLOON) {
    width += f.cornerWidth / 4;
    height += f.cornerHeight / 4;
  }
  return {width, height};
}

QRect tipTextRect(QSize content, const TipFrame& f) {
  QPoint at(f.marginLeft + f.borderWidth, f.marginTop + f.borderWidth);
  if (f.style & TIPS_BALLOON) at += QPoint(f.cornerWidth / 8, f.cornerHeight / 8);
  return QRect(at, QSize(content.width() + 2, content.height() + 2));
}

QPoint fitTipToDesktop(QPoint position, QSize size, const QRect& desktop) {
  QPoint result = position;
  const int desktopBottom = desktop.top() + desktop.height();
  const int desktopRight = desktop.left() + desktop.width();
  if (desktopBottom < result.y() + size.height()) result.ry() -= size.height() + 16;
  if (desktopRight < result.x() + size.width()) result.rx() -= size.width() + 3;
  return result;
}

QPoint placeTipClearOf(QPoint anchor, QSize size, const QRect& clear, const QRect& desktop) {
  constexpr int kGap = 2;
  const int desktopTop = desktop.top();
  const int desktopBottom = desktop.top() + desktop.height();
  const int below = clear.bottom() + 1 + kGap;
  const int above = clear.top() - kGap - size.height();
  const bool roomBelow = below + size.height() <= desktopBottom;
  const bool roomAbove = above >= desktopTop;
  const bool preferBelow = clear.center().y() < desktop.center().y();
  int y = 0;
  // Beyond `clear` the desktop itself is kept to (off a panel that holds it).
  if (preferBelow ? roomBelow : !roomAbove && roomBelow) {
    y = std::max(below, desktopTop);
  } else if (roomAbove) {
    y = std::min(above, desktopBottom - size.height());
  } else {
    // No side has room: the side with more of it, kept on the desktop.
    y = (desktopBottom - below > clear.top() - desktopTop) ? std::min(below, desktopBottom - size.height())
                                                          : std::max(above, desktopTop);
  }
  int x = anchor.x() + 3;
  const int desktopRight = desktop.left() + desktop.width();
  if (x + size.width() > desktopRight) x = desktopRight - size.width();
  x = std::max(x, desktop.left());
  return {x, y};
}

QSize searchTipContentSize(int desktopWidth, int maxWidth, const std::function<int(int)>& heightAt) {
  QSize result(100, 100);
  pick(measureDown(desktopWidth, 100, heightAt), result);
  pick(measureDown(result.width(), 10, heightAt), result);
  if (maxWidth < result.width()) {
    result.setWidth(maxWidth);
    result.setHeight(heightAt(maxWidth));
  }
  return result;
}

void PaintTipWindow(QPainter& dc, QSize window, const TipFrame& f, std::uint32_t borderColour,
                    std::uint32_t background) {
  int L = 0, T = 0, R = window.width(), B = window.height();
  const int cw = f.cornerWidth, ch = f.cornerHeight;
  const bool shadow = (f.style & TIPS_SHADOW) != 0;
  if (shadow) {
    R -= kShadow;
    B -= kShadow;
  }
  dc.save();
  dc.setRenderHint(QPainter::Antialiasing, false);
  if (f.style & TIPS_BALLOON) {
    if (shadow) {
      const struct {
        std::uint32_t colour;
        int arcWidth;
        QPoint bottomFrom, bottomTo, rightFrom, rightTo;
        QRect box;
        QPoint start, end;
      } greys[] = {
          {kGrey1, 2, {L + cw / 2 + 1, B}, {R - cw / 2 + 2, B}, {R, T + ch / 2 + 1}, {R, B - ch / 2},
           QRect(QPoint(R + 1 - cw, B + 1 - ch), QPoint(R, B)), {R + 1 - cw / 2, B + 1}, {R + 1, B + 1 - ch / 2}},
          {kGrey2, 2, {L + cw / 2 + cw / 16 + 2, B + 1}, {R - cw / 2 + 3, B + 1}, {R + 1, T + ch / 2 + ch / 16 + 2},
           {R + 1, B - ch / 2 + 1}, QRect(QPoint(R - cw + 3, B - ch + 3), QPoint(R + 1, B + 1)),
           {R - cw / 2 + 3, B + 2}, {R + 2, B + 2 - ch / 2}},
          {kGrey3, 1, {L + cw / 2 + 2 * (cw / 16) + 3, B + 2}, {R - cw / 2 + 3, B + 2},
           {R + 2, T + ch / 2 + 2 * (ch / 16) + 3}, {R + 2, B - ch / 2 + 2},
           QRect(QPoint(R - cw + 4, B - ch + 4), QPoint(R + 1, B + 1)), {R - cw / 2 + 4, B + 3},
           {R + 3, B - ch / 2 + 3}},
      };
      for (const auto& g : greys) {
        lineExcludingEnd(dc, g.bottomFrom, g.bottomTo, g.colour);
        lineExcludingEnd(dc, g.rightFrom, g.rightTo, g.colour);
        pen(dc, g.colour, g.arcWidth);
        arcThrough(dc, g.box, g.start, g.end);
      }
    }
    pen(dc, borderColour, f.borderWidth);
    dc.setBrush(colorRef(background));
    const qreal inset = f.borderWidth / 2.0;
    dc.drawRoundedRect(QRectF(L + inset, T + inset, R - L - 2 * inset, B - T - 2 * inset), cw / 2.0, ch / 2.0);
  } else {
    fillRectLTRB(dc, L, T, R, B, background);
    for (int i = 0; i < f.borderWidth; ++i) {
      lineExcludingEnd(dc, {L + i, T + i}, {R - 1 - i, T + i}, borderColour);
      lineExcludingEnd(dc, {R - 1 - i, T + i}, {R - 1 - i, B - 1 - i}, borderColour);
      lineExcludingEnd(dc, {R - 1 - i, B - 1 - i}, {L + i, B - 1 - i}, borderColour);
      lineExcludingEnd(dc, {L + i, B - 1 - i}, {L + i, T + i}, borderColour);
    }
    if (shadow) {
      lineExcludingEnd(dc, {L + 1, B}, {R + 2, B}, kGrey1);
      lineExcludingEnd(dc, {R, T + 1}, {R, B}, kGrey1);
      lineExcludingEnd(dc, {L + 2, B + 1}, {R + 3, B + 1}, kGrey2);
      lineExcludingEnd(dc, {R + 1, T + 2}, {R + 1, B + 1}, kGrey2);
      lineExcludingEnd(dc, {L + 3, B + 2}, {R + 3, B + 2}, kGrey3);
      lineExcludingEnd(dc, {R + 2, T + 3}, {R + 2, B + 2}, kGrey3);
    }
  }
  dc.restore();
}

}  // namespace quorix::widgets
