#include "Client/Quorix/walkthrough/screen_reading.h"

#include <cstdlib>
#include <sstream>

namespace quorix::client::walkthrough {

namespace {

// Enough pixels for a few letters, more than stray anti-aliasing gives.
constexpr int kTextPixels = 15;

bool near(QRgb pixel, int red, int green, int blue, int tolerance) {
  return std::abs(qRed(pixel) - red) <= tolerance && std::abs(qGreen(pixel) - green) <= tolerance &&
         std::abs(qBlue(pixel) - blue) <= tolerance;
}

bool white(QRgb pixel) { return qRed(pixel) >= 250 && qGreen(pixel) >= 250 && qBlue(pixel) >= 250; }

bool dark(QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 300; }

// The list's current row, 0xD5AAAA.
bool currentRow(QRgb pixel) { return near(pixel, 0xAA, 0xAA, 0xD5, 10); }

// The list's and the preview's background, 0xFFF0EF.
bool paneGround(QRgb pixel) { return near(pixel, 0xEF, 0xF0, 0xFF, 6); }

// The first run [first, last] of pixels that pass the test along a line of
// the picture: the column x when down, else the row y, from `from` towards
// `to` (either way); false when none starts before `to`.
bool firstRun(const QImage& picture, bool down, int line, int from, int to, const std::function<bool(QRgb)>& test,
              int& first, int& last) {
  const auto at = [&](int i) { return down ? picture.pixel(line, i) : picture.pixel(i, line); };
  const int step = to >= from ? 1 : -1;
  int i = from;
  while (i != to && !test(at(i))) i += step;
  if (i == to) return false;
  first = i;
  while (i + step != to && test(at(i + step))) i += step;
  last = i;
  if (first > last) std::swap(first, last);
  return true;
}

}  // namespace

int countPixels(const QImage& picture, const QRect& area, const std::function<bool(QRgb)>& test) {
  const QRect inside = area.intersected(picture.rect());
  int count = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (test(picture.pixel(x, y))) ++count;
    }
  }
  return count;
}

int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + b.width() * b.height();
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    }
  }
  return count;
}

bool sameView(const QImage& a, const QImage& b) { return differingPixels(a, b) <= kTextPixels; }

bool showsText(const QImage& picture, const QRect& area) { return countPixels(picture, area, dark) >= kTextPixels; }

bool showsSelection(const QImage& picture, const QRect& area) {
  return countPixels(picture, area, [](QRgb p) { return qBlue(p) >= 140 && qBlue(p) >= qRed(p) + 50; }) >=
         kTextPixels;
}

BrowserPicture readBrowser(const QImage& picture, const QRect& browser) {
  BrowserPicture seen;
  const QRect area = browser.intersected(picture.rect());
  if (area.width() < 200 || area.height() < 200) return seen;
  // The tree: the first wide white run across the middle of the left half
  // (narrow ones are margins of the pane).
  const int middle = area.top() + area.height() / 2;
  const int halfWay = area.left() + area.width() / 2;
  int left = area.left(), right = area.left();
  do {
    if (!firstRun(picture, false, middle, right + 1, halfWay, white, left, right)) return seen;
  } while (right - left < 100);
  // Its top: where the white column near its right edge begins below the caption.
  int top = 0, bottom = 0;
  if (!firstRun(picture, true, right - 4, area.top() + 30, middle, white, top, bottom)) return seen;
  seen.tree = QRect(QPoint(left, top), QPoint(right, middle));
  // The picked folder: the first row of another colour in the white column
  // near the tree's right edge, where no text reaches.
  int pickedTop = 0, pickedBottom = 0;
  if (!firstRun(picture, true, right - 4, top, middle, [](QRgb p) { return !white(p); }, pickedTop, pickedBottom)) {
    return seen;
  }
  seen.rowPitch = pickedBottom - pickedTop + 1;
  seen.pickedCentre = (pickedTop + pickedBottom) / 2;
  // The list's current row, looked for down a few columns of the right part
  // (a column may meet a grid line or a letter).
  int rowTop = 0, rowBottom = 0;
  bool rowSeen = false;
  for (double across : {0.28, 0.55, 0.8}) {
    const int x = right + static_cast<int>((area.right() - right) * across);
    if (firstRun(picture, true, x, area.top() + 30, area.bottom(), currentRow, rowTop, rowBottom) &&
        rowBottom - rowTop >= 8) {
      rowSeen = true;
      break;
    }
  }
  if (!rowSeen) return seen;
  seen.listRow = QRect(QPoint(right + 12, rowTop), QPoint(area.right() - 12, rowBottom));
  // The preview: the lowest run of its background near the right edge,
  // left of its scroll bar.
  const int previewX = area.right() - 40;
  int previewTop = 0, previewBottom = 0;
  if (!firstRun(picture, true, previewX, area.bottom(), rowBottom, paneGround, previewTop, previewBottom)) return seen;
  if (previewBottom - previewTop < 12) return seen;
  seen.preview = QRect(QPoint(right + 12, previewTop + 1), QPoint(previewX, previewBottom - 1));
  seen.listRowHasNote = countPixels(picture, seen.listRow, white) >= kTextPixels;
  seen.previewHasText = showsText(picture, seen.preview);
  seen.previewPicture = picture.copy(seen.preview);
  seen.found = seen.rowPitch >= 10 && seen.rowPitch <= 40;
  return seen;
}

std::vector<std::vector<QRect>> toolButtonGroups(const QImage& picture, const QRect& window, QRgb band) {
  std::vector<std::vector<QRect>> groups;
  const QRect area = window.intersected(picture.rect());
  if (area.width() < 100 || area.height() < 60) return groups;
  // The band's colour, kept exactly (the frame's border is a close blue).
  const auto inBand = [&](QRgb p) { return near(p, qRed(band), qGreen(band), qBlue(band), 2); };
  // The band's rows: the first tall run of its colour down a column near the
  // window's right edge, where the band holds no button.
  const int column = area.right() - 12;
  int top = area.top(), bottom = area.top();
  do {
    if (!firstRun(picture, true, column, bottom + 1, area.top() + area.height() / 2, inBand, top, bottom)) {
      return groups;
    }
  } while (bottom - top < 24);
  const int middle = (top + bottom) / 2;
  // Along the band's middle: each run of other colours as wide as a button
  // is one (gaps of a few pixels inside a picture are bridged).
  std::vector<QRect> buttons;
  int x = area.left();
  int first = 0, last = 0;
  while (x < area.right() &&
         firstRun(picture, false, middle, x, area.right(), [&](QRgb p) { return !inBand(p); }, first, last)) {
    int next = 0, nextLast = 0;
    while (last + 4 < area.right() &&
           firstRun(picture, false, middle, last + 1, last + 5, [&](QRgb p) { return !inBand(p); }, next, nextLast)) {
      last = nextLast;
    }
    const int width = last - first + 1;
    if (width >= 16 && width <= 40) buttons.push_back(QRect(first, top, width, bottom - top + 1));
    x = last + 1;
  }
  for (const QRect& button : buttons) {
    if (groups.empty() || button.left() - groups.back().back().right() > button.width()) groups.emplace_back();
    groups.back().push_back(button);
  }
  return groups;
}

std::string BrowserPicture::describe() const {
  std::ostringstream text;
  text << "tree " << tree.left() << ".." << tree.right() << " x " << tree.top() << ".." << tree.bottom()
       << ", picked row at y " << pickedCentre << " (rows " << rowPitch << " high), list row " << listRow.top()
       << ".." << listRow.bottom() << (listRowHasNote ? " with a note" : " blank") << ", preview " << preview.top()
       << ".." << preview.bottom() << (previewHasText ? " with text" : " empty");
  return text.str();
}

}  // namespace quorix::client::walkthrough
