// What a picture of the screen shows, read as a person reads it: text on a
// note, a word picked out in the selection colour, the round tool buttons
// in a window's coloured band, and the notes browser's panes (which folder
// row is picked, whether the list's current row and the preview hold a
// note). The colours are the windows' own: the browser's tree is white,
// its list's current row 0xD5AAAA and its list and preview backgrounds
// 0xFFF0EF (Windows colour values, blue in the high byte).
#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

namespace quorix::client::walkthrough {

// How many pixels of the rectangle (clipped to the picture) pass the test.
int countPixels(const QImage& picture, const QRect& area, const std::function<bool(QRgb)>& test);
// How many pixels of two pictures differ (all of them when their sizes do).
int differingPixels(const QImage& a, const QImage& b);
// The same thing shown: no more than a few stray pixels differ.
bool sameView(const QImage& a, const QImage& b);
// Dark strokes of text on a light ground.
bool showsText(const QImage& picture, const QRect& area);
// A run of text picked out in the desktop's (blue) selection colour.
bool showsSelection(const QImage& picture, const QRect& area);

// The round tool buttons in a window's coloured band across its top (the
// reminders window's: COLORREF 0xE19373), left to right, in groups: buttons
// closer than a button's width to each other share a group. Empty when the
// band is not seen in the window's rectangle.
std::vector<std::vector<QRect>> toolButtonGroups(const QImage& picture, const QRect& window, QRgb band);

struct BrowserPicture {
  bool found = false;       // the tree, the picked row, the list's row and the preview were all seen
  QRect tree;               // the folder tree's white area
  int pickedCentre = 0;     // the middle of the highlighted folder row (screen y)
  int rowPitch = 0;         // the height of a tree row
  QRect listRow;            // the list's current row
  QRect preview;            // the preview's text area
  bool listRowHasNote = false;
  bool previewHasText = false;
  QImage previewPicture;
  std::string describe() const;
};

// Reads the browser that fills the rectangle of the picture.
BrowserPicture readBrowser(const QImage& picture, const QRect& browser);

}  // namespace quorix::client::walkthrough
