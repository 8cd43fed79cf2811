// The notes browser's pictures, drawn for this program: the folder images
// of the tree and the menus, the tree's background picture, and the pane
// buttons (normal, hover and pressed) drawn on the key colour blue, which
// shapes the buttons.
#pragma once

#include <QImage>
#include <QPixmap>
#include <cstdint>

namespace quorix::client::notesbrowser {

enum BrowserPicture : int {
  IDB_FOLDER_USER = 296,
  IDB_FOLDER_INBOX = 412,
  IDB_FOLDER_DRAFT = 413,
  IDB_FOLDER_SENT = 414,
  IDB_FOLDER_TRASH = 415,
  IDB_TREE_BACKGROUND = 417,
  IDB_MOVE_TO = 391,
};

// The key colour of the button pictures (COLORREF 0xFF0000: blue).
inline constexpr std::uint32_t kButtonKey = 0xFF0000;

// A folder image (16 x 16) on the tree's mask colour 0xBFBFBF.
QImage folderPicture(int id);
// The tree's background picture (187 x 120).
QImage treeBackground();
// A pane button's picture, 34 x 32, on the key colour: kind is the
// button's first picture id (342 create, 345 rename, 348 delete folder, 392
// open, 397 reply, 400 reply all, 403 forward, 361 delete notes); look 0
// normal, 1 hover, 2 pressed.
QImage buttonPicture(int kind, int look);

}  // namespace quorix::client::notesbrowser
