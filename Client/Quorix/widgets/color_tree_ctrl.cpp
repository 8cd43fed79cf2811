#include "Client/Quorix/widgets/color_tree_ctrl.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cstring>
#include <functional>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::widgets {

// Draws each item's text with its attributes; selected items keep the
// normal look. A label being edited takes only what code page 1252 holds:
// the items name folders and PCs.
class ColorTreeDelegate : public QStyledItemDelegate {
 public:
  explicit ColorTreeDelegate(CColorTreeCtrl* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) guardCp1252Field(line);
    return editor;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_Selected) return;
    const QTreeWidgetItem* item = tree_->itemFromIndex(index);
    if (item == nullptr) return;
    option->font = tree_->itemFont(const_cast<QTreeWidgetItem*>(item));
    option->fontMetrics = QFontMetrics(option->font);
    option->palette.setColor(QPalette::Text, tree_->itemTextColour(const_cast<QTreeWidgetItem*>(item)));
  }

 private:
  CColorTreeCtrl* tree_;
};

namespace {

// 216 colours of a 6 x 6 x 6 cube and 40 greys between them.
std::vector<QRgb> halftonePalette() {
  std::vector<QRgb> colours;
  colours.reserve(256);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) colours.push_back(qRgb(r * 51, g * 51, b * 51));
  for (int i = 1; colours.size() < 256; ++i) {
    const int grey = i * 255 / 41;
    if (grey % 51 != 0) colours.push_back(qRgb(grey, grey, grey));
  }
  colours.resize(256, qRgb(0, 0, 0));
  return colours;
}

}  // namespace

void PaintTreeBackground(QPainter& dc, QSize client, const QImage& picture, int placement, const QColor& bk) {
  const int cw = client.width(), ch = client.height();
  dc.fillRect(QRect(QPoint(0, 0), client), bk);
  if (picture.isNull()) return;
  const int bw = picture.width(), bh = picture.height();
  switch (placement) {
    case TBK_TOPLEFT: dc.drawImage(QPoint(0, 0), picture, QRect(0, 0, cw, ch)); break;
    case TBK_BOTTOMRIGHT:
      dc.drawImage(QPoint(std::max(0, cw - bw), std::max(0, ch - bh)), picture,
                   QRect(std::max(0, bw - cw), std::max(0, bh - ch), cw, ch));
      break;
    case TBK_TILED:
      for (int y = 0; y < ch; y += bh)
        for (int x = 0; x < cw; x += bw) dc.drawImage(QPoint(x, y), picture);
      break;
    case TBK_BOTTOMLEFT:
      dc.drawImage(QPoint(0, std::max(0, ch - bh)), picture,
                   QRect(0, std::max(0, bh - ch), std::min(cw, bw), std::min(ch, bh)));
      break;
    default: break;
  }
}

CColorTreeCtrl::CColorTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setItemDelegate(new ColorTreeDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(this, &QTreeWidget::itemExpanded, this, [this] { repaintWithBackground(); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this] { repaintWithBackground(); });
}

CColorTreeCtrl::~CColorTreeCtrl() {
  attrs_.clear();
  palette_.clear();
  background_ = QImage();
}

bool CColorTreeCtrl::setAttr(HTREEITEM item, int flag, const std::function<void(TreeItemAttr&)>& set) {
  if (item == nullptr) return false;
  TreeItemAttr& attr = attrs_[item];  // a new entry has only this field and its flag
  set(attr);
  attr.flags |= flag;
  viewport()->update();
  return true;
}

void CColorTreeCtrl::SetItemColor(HTREEITEM item, std::uint32_t colour) {
  setAttr(item, TIA_COLOR, [&](TreeItemAttr& a) { a.colour = colour; });
}

void CColorTreeCtrl::SetItemBold(HTREEITEM item, int bold) {
  setAttr(item, TIA_BOLD, [&](TreeItemAttr& a) { a.bold = bold; });
}

void CColorTreeCtrl::SetItemItalic(HTREEITEM item, int italic) {
  setAttr(item, TIA_ITALIC, [&](TreeItemAttr& a) { a.italic = italic; });
}

void CColorTreeCtrl::SetItemUnderline(HTREEITEM item, int underline) {
  setAttr(item, TIA_UNDERLINE, [&](TreeItemAttr& a) { a.underline = underline; });
}

void CColorTreeCtrl::SetItemFont(HTREEITEM item, const QString& face) {
  const std::string name = client::toCp1252(face);
  if (name.size() > 31) return;
  setAttr(item, TIA_FACE, [&](TreeItemAttr& a) {
    std::memset(a.face, 0, sizeof a.face);
    std::memcpy(a.face, name.data(), name.size());
  });
}

const TreeItemAttr* CColorTreeCtrl::GetItemAttr(HTREEITEM item) const {
  const auto it = attrs_.find(item);
  return it == attrs_.end() ? nullptr : &it->second;
}

QFont CColorTreeCtrl::itemFont(HTREEITEM item) const {
  QFont result = font();
  const TreeItemAttr* attr = GetItemAttr(item);
  if (attr == nullptr) return result;
  if (attr->flags & TIA_BOLD) result.setWeight(attr->bold == 1 ? QFont::Bold : QFont::Normal);
  if (attr->flags & TIA_ITALIC) result.setItalic(attr->italic != 0);
  if (attr->flags & TIA_UNDERLINE) result.setUnderline(attr->underline != 0);
  if (attr->flags & TIA_FACE) result.setFamily(client::fromCp1252(attr->face));
  return result;
}

QColor CColorTreeCtrl::itemTextColour(HTREEITEM item) const {
  const TreeItemAttr* attr = GetItemAttr(item);
  if (attr != nullptr && (attr->flags & TIA_COLOR)) return colorRef(attr->colour);
  return palette().color(QPalette::Text);
}

void CColorTreeCtrl::forgetAttributes(HTREEITEM item) {
  attrs_.erase(item);
  for (int i = 0; i < item->childCount(); ++i) forgetAttributes(item->child(i));
}

bool CColorTreeCtrl::DeleteItem(HTREEITEM item) {
  if (item == nullptr) return false;
  // The children go with the item; their attributes go too, so that a later
  // item at a reused address does not inherit them.
  forgetAttributes(item);
  delete item;
  return true;
}

void CColorTreeCtrl::DeleteAllItems() {
  attrs_.clear();
  clear();
}

bool CColorTreeCtrl::SetBkImage(int bitmapId, int placement) {
  return SetBkImage(loadBitmap(bitmapId).toImage(), placement);
}

bool CColorTreeCtrl::SetBkImage(const QImage& picture, int placement) {
  placement_ = placement;
  if (picture.isNull()) return false;
  background_ = picture;
  // A picture of at most 256 colours brings its own colour table.
  if (picture.colorCount() > 0 && picture.colorCount() <= 256) {
    const QList<QRgb> table = picture.colorTable();
    palette_.assign(table.begin(), table.end());
  } else {
    palette_ = halftonePalette();
  }
  viewport()->update();
  return true;
}

void CColorTreeCtrl::SetBkColor(std::uint32_t colour) {
  QPalette p = palette();
  p.setColor(QPalette::Base, colorRef(colour));
  setPalette(p);
}

std::uint32_t CColorTreeCtrl::GetBkColor() const { return toColorRef(palette().color(QPalette::Base)); }

HTREEITEM CColorTreeCtrl::InsertItem(const QString& text, HTREEITEM parent, HTREEITEM after) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  if (parent == nullptr) {
    insertTopLevelItem(after == nullptr ? topLevelItemCount() : indexOfTopLevelItem(after) + 1, item);
  } else {
    parent->insertChild(after == nullptr ? parent->childCount() : parent->indexOfChild(after) + 1, item);
  }
  return item;
}

HTREEITEM CColorTreeCtrl::GetRootItem() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }

HTREEITEM CColorTreeCtrl::GetChildItem(HTREEITEM item) const {
  return item != nullptr && item->childCount() > 0 ? item->child(0) : nullptr;
}

HTREEITEM CColorTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (item == nullptr) return nullptr;
  if (QTreeWidgetItem* parent = item->parent()) return parent->child(parent->indexOfChild(item) + 1);
  return topLevelItem(indexOfTopLevelItem(item) + 1);
}

HTREEITEM CColorTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
  if (item == nullptr) return nullptr;
  if (QTreeWidgetItem* parent = item->parent()) return parent->child(parent->indexOfChild(item) - 1);
  return topLevelItem(indexOfTopLevelItem(item) - 1);
}

HTREEITEM CColorTreeCtrl::GetParentItem(HTREEITEM item) const { return item != nullptr ? item->parent() : nullptr; }

HTREEITEM CColorTreeCtrl::GetSelectedItem() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

bool CColorTreeCtrl::SelectItem(HTREEITEM item) {
  if (item == nullptr) {
    clearSelection();
    setCurrentItem(nullptr);
    return true;
  }
  setCurrentItem(item);
  return true;
}

bool CColorTreeCtrl::Expand(HTREEITEM item, bool expand) {
  if (item == nullptr) return false;
  item->setExpanded(expand);
  return true;
}

QString CColorTreeCtrl::GetItemText(HTREEITEM item) const { return item != nullptr ? item->text(0) : QString(); }

bool CColorTreeCtrl::SetItemText(HTREEITEM item, const QString& text) {
  if (item == nullptr) return false;
  item->setText(0, text);
  return true;
}

void CColorTreeCtrl::EditLabel(HTREEITEM item) {
  if (item != nullptr) editItem(item, 0);
}

void CColorTreeCtrl::repaintWithBackground() {
  if (!background_.isNull()) viewport()->update();
}

void CColorTreeCtrl::paintEvent(QPaintEvent* event) {
  if (!background_.isNull()) {
    QPainter painter(viewport());
    PaintTreeBackground(painter, viewport()->size(), background_, placement_, palette().color(QPalette::Base));
  }
  QTreeWidget::paintEvent(event);
}

void CColorTreeCtrl::scrollContentsBy(int dx, int dy) {
  QTreeWidget::scrollContentsBy(dx, dy);
  // The picture stays where it is while the items move: repaint all of it.
  repaintWithBackground();
}

void CColorTreeCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Enter ends an edit by submitting it, Escape by reverting it.
  if (hint == QAbstractItemDelegate::SubmitModelCache) postWindowMessage(parentWidget(), UM_TREE_EDIT_END, 1, 0);
  if (hint == QAbstractItemDelegate::RevertModelCache) postWindowMessage(parentWidget(), UM_TREE_EDIT_END, 0, 0);
  QTreeWidget::closeEditor(editor, hint);
}

}  // namespace quorix::widgets
