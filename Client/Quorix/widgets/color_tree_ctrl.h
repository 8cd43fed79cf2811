// CColorTreeCtrl: a tree whose items can each have their own text colour,
// weight, slant, underline and font face, and whose background can be a
// picture (at a corner or tiled) that stays fixed to the window while the
// items scroll over it. An item without attributes is drawn in the tree's
// font and colours; the selected item always keeps the normal highlight look.
//
// While a label is being edited, Enter and Escape also post UM_TREE_EDIT_END
// to the tree's parent (wParam 1 for Enter, 0 for Escape).
//
// Items are QTreeWidgetItem pointers (HTREEITEM). The tree operations the
// client's trees use are offered by the names they have in the client's
// windows (InsertItem, GetRootItem, SelectItem, ...).
#pragma once

#include <QImage>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace quorix::widgets {

using HTREEITEM = QTreeWidgetItem*;
inline const HTREEITEM TVI_ROOT = nullptr;
inline const HTREEITEM TVI_LAST = nullptr;

inline constexpr int UM_TREE_EDIT_END = 2324;

// Which fields of a TreeItemAttr are set.
enum TreeItemAttrFlag : int {
  TIA_BOLD = 0x01,
  TIA_ITALIC = 0x02,
  TIA_UNDERLINE = 0x04,
  TIA_FACE = 0x08,
  TIA_COLOR = 0x10,
};

struct TreeItemAttr {
  std::uint32_t colour = 0;  // COLORREF
  int bold = 0;              // 1: weight 700, any other value: 400
  int italic = 0;
  int underline = 0;
  char face[32] = {};        // at most 31 characters
  int flags = 0;
};

// Background placements.
enum TreeBkPlacement : int { TBK_TOPLEFT = 1, TBK_BOTTOMRIGHT = 2, TBK_TILED = 4, TBK_BOTTOMLEFT = 8 };

// Fills a client area of the given size with `background` and draws the
// picture at its placement (the painting under the items).
void PaintTreeBackground(QPainter& dc, QSize client, const QImage& picture, int placement, const QColor& background);

class CColorTreeCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CColorTreeCtrl(QWidget* parent = nullptr);
  ~CColorTreeCtrl() override;

  void SetItemColor(HTREEITEM item, std::uint32_t colour);
  void SetItemBold(HTREEITEM item, int bold);
  void SetItemItalic(HTREEITEM item, int italic);
  void SetItemUnderline(HTREEITEM item, int underline);
  // A face name longer than 31 characters is ignored.
  void SetItemFont(HTREEITEM item, const QString& face);
  // The item's attributes, or null when it has none.
  const TreeItemAttr* GetItemAttr(HTREEITEM item) const;
  // The font and colour an item is drawn with when it is not selected.
  QFont itemFont(HTREEITEM item) const;
  QColor itemTextColour(HTREEITEM item) const;

  // Deletes the item (and its children) with their attributes.
  bool DeleteItem(HTREEITEM item);
  void DeleteAllItems();

  // The background picture by resource id, or as an image; the placement is
  // kept also when the picture is missing. Returns false for a missing one.
  bool SetBkImage(int bitmapId, int placement);
  bool SetBkImage(const QImage& picture, int placement);
  void SetBkImageFlag(int option) { bkOption_ = option; }
  int GetBkImageFlag() const { return bkOption_; }
  int bkPlacement() const { return placement_; }
  const QImage& bkImage() const { return background_; }
  // The picture's palette: its own colours for a picture of at most 256
  // colours, else a halftone palette of 256 colours.
  const std::vector<QRgb>& bkPalette() const { return palette_; }

  // The tree's background colour (COLORREF), under the picture too.
  void SetBkColor(std::uint32_t colour);
  std::uint32_t GetBkColor() const;

  HTREEITEM InsertItem(const QString& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const;
  bool SelectItem(HTREEITEM item);
  bool Expand(HTREEITEM item, bool expand = true);
  QString GetItemText(HTREEITEM item) const;
  bool SetItemText(HTREEITEM item, const QString& text);
  // Starts editing the item's label.
  void EditLabel(HTREEITEM item);
  // True while a label's edit field is open.
  bool isEditingLabel() const { return state() == QAbstractItemView::EditingState; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  friend class ColorTreeDelegate;
  // Sets one field of the item's attributes and adds its flag.
  bool setAttr(HTREEITEM item, int flag, const std::function<void(TreeItemAttr&)>& set);
  void forgetAttributes(HTREEITEM item);
  void repaintWithBackground();

  std::unordered_map<const QTreeWidgetItem*, TreeItemAttr> attrs_;
  QImage background_;
  std::vector<QRgb> palette_;
  int placement_ = TBK_TOPLEFT;
  int bkOption_ = 0;
};

}  // namespace quorix::widgets
