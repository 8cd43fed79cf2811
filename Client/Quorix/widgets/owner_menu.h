// COwnerMenu: a popup menu whose entries are all drawn from item records
// that the menu owns. An optional side bar runs down the left edge, painted in
// a vertical gradient with a caption that reads upwards; text entries have a
// picture column, a blue highlight with white text and a black frame when
// selected, and light grey text when disabled.
//
// Records are created with new and belong to the menu from the moment they are
// appended; the destructor deletes each exactly once (a text entry's picture
// with it).
//
// An entry appended with MF_MENUBREAK starts a new column: the entries before
// it stay in the columns at its left, each column as wide as its widest entry.
//
// A submenu entry opens another COwnerMenu, which stays its caller's: the
// caller keeps it (usually as a child of the menu that holds it) and it is
// destroyed with its own records.
//
// While it shows, the menu (or its open submenu) holds the keyboard: every
// key the program gets goes to it, whichever of the program's windows has
// the focus, and none reaches the window under it.
#pragma once

#include <QFont>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <vector>

namespace quorix::widgets {

// Flags of the Append calls.
enum MenuFlag : unsigned { MF_ENABLED = 0, MF_GRAYED = 0x1, MF_CHECKED = 0x8, MF_MENUBREAK = 0x40 };

struct OwnerMenuItem {
  explicit OwnerMenuItem(unsigned id);
  virtual ~OwnerMenuItem();
  unsigned commandId;
  bool textEntry = false;
  bool sideBar = false;
  bool separator = false;
  // Records alive, for tests of the menu's ownership.
  static int liveCount();
};

struct OwnerMenuTextItem : OwnerMenuItem {
  OwnerMenuTextItem(unsigned id, QString text, int contentHeight, const char* accelerator = nullptr);
  OwnerMenuTextItem(unsigned id, QString text, QPixmap picture, int pictureWidth, int pictureHeight,
                    int contentHeight, const char* accelerator = nullptr);
  QString text;
  int pictureWidth = 0;
  int pictureHeight = 0;
  bool pictureOwned = false;
  QPixmap picture;
  const char* accelerator = nullptr;
  int contentHeight = 14;
  int margin = 4;
};

struct OwnerMenuSideBar : OwnerMenuItem {
  // Colours are COLORREF values. The caption is not copied: it must outlive
  // the menu.
  OwnerMenuSideBar(int width, const char* caption, std::uint32_t bottomColour, std::uint32_t topColour,
                   std::uint32_t captionColour);
  int width;
  bool gradient = true;
  bool captionGiven = true;
  const char* caption;
  std::uint32_t bottomColour;
  std::uint32_t topColour;
  std::uint32_t captionColour;
  QFont font;
};

struct OwnerMenuSeparator : OwnerMenuItem {
  explicit OwnerMenuSeparator(int h = 2) : OwnerMenuItem(0), height(h) { separator = true; }
  int height;
};

class COwnerMenu : public QMenu {
  Q_OBJECT
 public:
  explicit COwnerMenu(QWidget* parent = nullptr);
  ~COwnerMenu() override;

  QAction* AppendItem(unsigned flags, OwnerMenuTextItem* item);
  void AppendSideBar(unsigned flags, OwnerMenuSideBar* bar);
  QAction* AppendSeparator(unsigned flags, OwnerMenuSeparator* separator);
  // Appends `item` as an entry that opens `submenu`, taking the column break
  // that a side bar armed like AppendItem. Returns the entry; with no
  // submenu or no record nothing is appended (a record given is deleted)
  // and the result is null.
  QAction* AppendPopup(unsigned flags, COwnerMenu* submenu, OwnerMenuTextItem* item);
  void ShowBitmapColumn(bool show);

  // Runs the menu at pos and returns the chosen command id, or 0 when it was
  // closed without a choice.
  unsigned TrackPopupMenu(const QPoint& pos);

  // The size an entry takes and how it is drawn.
  QSize MeasureItem(const OwnerMenuItem& item) const;
  void DrawItem(QPainter& painter, const OwnerMenuItem& item, const QRect& rect, bool selected, bool disabled,
                bool checked) const;
  void DrawSideBar(QPainter& painter, const OwnerMenuSideBar& bar, const QRect& rect) const;

  const OwnerMenuItem* itemOf(const QAction* action) const;
  // Where an entry is drawn and answers the pointer, in the menu's
  // coordinates (its own columns when the menu has any).
  QRect entryRect(const QAction* action) const;
  QSize sizeHint() const override;
  const OwnerMenuSideBar* sideBar() const { return sideBar_; }
  const std::vector<OwnerMenuItem*>& records() const { return records_; }

  // Open to the menu's builder before the menu is shown (COLORREF values).
  bool bitmapColumnShown = true;
  int bitmapColumnWidth = 16;
  std::uint32_t backgroundColour;
  std::uint32_t textColour = 0x000000;
  std::uint32_t selectionBackground = 0xFF0000;
  std::uint32_t selectionFrameColour = 0x000000;
  std::uint32_t selectionTextColour = 0xFFFFFF;
  std::uint32_t bitmapColumnBackground;
  std::uint32_t disabledTextColour = 0xD6D6D6;
  std::uint32_t disabledSelectedTextColour = 0xC0C0C0;
  std::uint32_t separatorColour = 0xE0E0E0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

 private:
  QAction* addRecordAction(unsigned flags, OwnerMenuItem* item, const QString& text);
  void drawPictureCell(QPainter& painter, const OwnerMenuTextItem& item, const QRect& rect, bool selected,
                       bool checked) const;

  bool hasColumns() const { return !columnStarts_.empty(); }
  // The entries' places in columns; empty without a column break.
  std::vector<std::pair<QAction*, QRect>> columnLayout() const;
  QAction* columnEntryAt(const QPoint& pos) const;

  std::vector<OwnerMenuItem*> records_;
  std::vector<const QAction*> columnStarts_;
  unsigned chosenInColumns_ = 0;
  OwnerMenuSideBar* sideBar_ = nullptr;
  bool menuBreakArmed_ = false;
  // For a submenu: the menu and entry that open it.
  QPointer<COwnerMenu> holder_;
  QPointer<QAction> holderEntry_;
};

}  // namespace quorix::widgets
