#include "Client/Quorix/widgets/owner_menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QWindow>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <atomic>

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::widgets {
namespace {

std::atomic<int> gLiveRecords{0};

const char* const kRecordProperty = "qx_owner_menu_record";
constexpr int kSubmenuArrowRoom = 12;

// The small arrow at the right end of an entry that opens a submenu.
void drawSubmenuArrow(QPainter& painter, const QRect& rect, const QColor& colour) {
  const int x = rect.right() - 8, y = rect.center().y();
  const QPoint arrow[] = {{x, y - 4}, {x + 4, y}, {x, y + 4}};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(colour);
  painter.setBrush(colour);
  painter.drawPolygon(arrow, 3);
  painter.restore();
}

// Sizes every entry of an owner-drawn menu by its record and removes the
// style's own margins, so the menu's geometry is the records' alone.
class OwnerMenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const auto* menu = qobject_cast<const COwnerMenu*>(widget);
    if (type == CT_MenuItem && menu != nullptr && option != nullptr) {
      if (const auto* action = qobject_cast<const QAction*>(option->styleObject)) {
        if (const OwnerMenuItem* item = menu->itemOf(action)) {
          // The menu skips empty sizes: a separator needs some width to keep its height.
          const QSize measured = menu->MeasureItem(*item);
          // An entry that opens a submenu keeps room for its arrow.
          const int arrow = action->menu() != nullptr ? kSubmenuArrowRoom : 0;
          return {std::max(measured.width() + arrow, 1), measured.height()};
        }
      }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (qobject_cast<const COwnerMenu*>(widget) != nullptr) {
      switch (metric) {
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuPanelWidth:
        case PM_MenuDesktopFrameWidth: return 0;
        default: break;
      }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Disabled entries highlight too, in their own colour.
    if (hint == SH_Menu_AllowActiveAndDisabled && qobject_cast<const COwnerMenu*>(widget) != nullptr) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QString textWithAccelerator(const OwnerMenuTextItem& item) {
  QString text = item.text;
  if (item.accelerator != nullptr) text += QLatin1Char('\t') + QString::fromLatin1(item.accelerator);
  return text;
}

}  // namespace

OwnerMenuItem::OwnerMenuItem(unsigned id) : commandId(id) { ++gLiveRecords; }

OwnerMenuItem::~OwnerMenuItem() { --gLiveRecords; }

int OwnerMenuItem::liveCount() { return gLiveRecords.load(); }

OwnerMenuTextItem::OwnerMenuTextItem(unsigned id, QString t, int height, const char* accel)
    : OwnerMenuItem(id), text(std::move(t)), accelerator(accel), contentHeight(height) {
  textEntry = true;
}

OwnerMenuTextItem::OwnerMenuTextItem(unsigned id, QString t, QPixmap pic, int w, int h, int height,
                                     const char* accel)
    : OwnerMenuItem(id),
      text(std::move(t)),
      pictureWidth(w),
      pictureHeight(h),
      pictureOwned(!pic.isNull()),
      picture(std::move(pic)),
      accelerator(accel),
      contentHeight(height) {
  textEntry = true;
}

OwnerMenuSideBar::OwnerMenuSideBar(int w, const char* text, std::uint32_t bottom, std::uint32_t top,
                                   std::uint32_t captionRgb)
    : OwnerMenuItem(0), width(w), caption(text), bottomColour(bottom), topColour(top), captionColour(captionRgb) {
  sideBar = true;
  font = QFont(QStringLiteral("Arial"));
  font.setPixelSize(16);
  font.setWeight(QFont::Bold);
}

COwnerMenu::COwnerMenu(QWidget* parent) : QMenu(parent) {
  backgroundColour = toColorRef(QApplication::palette().color(QPalette::Window));
  bitmapColumnBackground = backgroundColour;
  auto* style = new OwnerMenuStyle;
  style->setParent(this);
  setStyle(style);
}

COwnerMenu::~COwnerMenu() {
  for (OwnerMenuItem* record : records_) delete record;
  records_.clear();
}

QAction* COwnerMenu::addRecordAction(unsigned flags, OwnerMenuItem* item, const QString& text) {
  records_.push_back(item);
  auto* action = new QAction(text, this);
  action->setProperty(kRecordProperty, QVariant::fromValue(static_cast<void*>(item)));
  action->setData(item->commandId);
  action->setEnabled((flags & MF_GRAYED) == 0);
  if ((flags & MF_CHECKED) != 0) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  addAction(action);
  if ((flags & MF_MENUBREAK) != 0 && actions().size() > 1) columnStarts_.push_back(action);
  // A side bar arms a column break: every entry after it is in the next
  // column, which here is the area right of the bar.
  menuBreakArmed_ = false;
  return action;
}

QAction* COwnerMenu::AppendItem(unsigned flags, OwnerMenuTextItem* item) {
  return addRecordAction(flags, item, item->text);
}

void COwnerMenu::AppendSideBar(unsigned, OwnerMenuSideBar* bar) {
  menuBreakArmed_ = true;
  records_.push_back(bar);
  sideBar_ = bar;
  setContentsMargins(bar->width, 0, 0, 0);
}

QAction* COwnerMenu::AppendSeparator(unsigned flags, OwnerMenuSeparator* separator) {
  QAction* action = addRecordAction(flags, separator, QString());
  action->setSeparator(true);
  return action;
}

QAction* COwnerMenu::AppendPopup(unsigned flags, COwnerMenu* submenu, OwnerMenuTextItem* item) {
  if (submenu == nullptr || item == nullptr) {
    delete item;
    return nullptr;
  }
  QAction* action = addRecordAction(flags, item, item->text);
  action->setMenu(submenu);
  submenu->holder_ = this;
  submenu->holderEntry_ = action;
  return action;
}

void COwnerMenu::ShowBitmapColumn(bool show) { bitmapColumnShown = show; }

unsigned COwnerMenu::TrackPopupMenu(const QPoint& pos) {
  chosenInColumns_ = 0;
  QAction* chosen = exec(pos);
  if (chosen != nullptr) return chosen->data().toUInt();
  // A click on an entry laid out in columns closes the menu itself.
  return chosenInColumns_;
}

std::vector<std::pair<QAction*, QRect>> COwnerMenu::columnLayout() const {
  std::vector<std::pair<QAction*, QRect>> places;
  if (!hasColumns()) return places;
  int x = contentsMargins().left(), y = 0, columnWidth = 0;
  std::size_t columnFirst = 0;
  const auto closeColumn = [&] {
    for (std::size_t i = columnFirst; i < places.size(); ++i) places[i].second.setWidth(columnWidth);
    x += columnWidth;
  };
  for (QAction* action : actions()) {
    const OwnerMenuItem* item = itemOf(action);
    if (item == nullptr || !action->isVisible()) continue;
    if (std::find(columnStarts_.begin(), columnStarts_.end(), action) != columnStarts_.end() && !places.empty()) {
      closeColumn();
      columnFirst = places.size();
      columnWidth = 0;
      y = 0;
    }
    const QSize size = MeasureItem(*item);
    columnWidth = std::max(columnWidth, size.width());
    places.emplace_back(action, QRect(x, y, size.width(), size.height()));
    y += size.height();
  }
  closeColumn();
  return places;
}

QRect COwnerMenu::entryRect(const QAction* action) const {
  if (!hasColumns()) return actionGeometry(const_cast<QAction*>(action));
  for (const auto& [entry, rect] : columnLayout()) {
    if (entry == action) return rect;
  }
  return {};
}

QSize COwnerMenu::sizeHint() const {
  if (!hasColumns()) return QMenu::sizeHint();
  QSize size(contentsMargins().left(), 0);
  for (const auto& [entry, rect] : columnLayout()) {
    size.setWidth(std::max(size.width(), rect.right() + 1));
    size.setHeight(std::max(size.height(), rect.bottom() + 1));
  }
  return size;
}

QAction* COwnerMenu::columnEntryAt(const QPoint& pos) const {
  for (const auto& [entry, rect] : columnLayout()) {
    const OwnerMenuItem* item = itemOf(entry);
    if (rect.contains(pos) && item != nullptr && !item->separator) return entry;
  }
  return nullptr;
}

void COwnerMenu::mousePressEvent(QMouseEvent* event) {
  // Inside a menu laid out in columns the press waits for its release; a
  // press outside closes the menu as usual.
  if (hasColumns() && rect().contains(event->position().toPoint())) return;
  QMenu::mousePressEvent(event);
}

void COwnerMenu::mouseMoveEvent(QMouseEvent* event) {
  if (!hasColumns()) return QMenu::mouseMoveEvent(event);
  QAction* entry = columnEntryAt(event->position().toPoint());
  if (entry != activeAction()) {
    setActiveAction(entry);
    update();
  }
}

void COwnerMenu::keyPressEvent(QKeyEvent* event) {
  const bool left = event->key() == Qt::Key_Left, right = event->key() == Qt::Key_Right;
  QAction* active = activeAction();
  if (!hasColumns() || (!left && !right) || active == nullptr || active->menu() != nullptr) {
    return QMenu::keyPressEvent(event);
  }
  // Left and Right go to the entry beside the active one in the next column.
  const QRect at = entryRect(active);
  const QPoint beside(left ? at.left() - 2 : at.right() + 2, at.center().y());
  if (QAction* entry = columnEntryAt(beside)) {
    setActiveAction(entry);
    update();
  }
}

void COwnerMenu::mouseReleaseEvent(QMouseEvent* event) {
  if (!hasColumns()) return QMenu::mouseReleaseEvent(event);
  QAction* entry = columnEntryAt(event->position().toPoint());
  // A submenu entry opened its submenu when the pointer came onto it.
  if (entry == nullptr || !entry->isEnabled() || entry->menu() != nullptr) return;
  chosenInColumns_ = entry->data().toUInt();
  hide();
  entry->trigger();
}

void COwnerMenu::showEvent(QShowEvent* event) {
  QMenu::showEvent(event);
  // The keys go to the menu, not to the window that has the focus.
  grabKeyboard();
  // The menu places a submenu beside the entry's row of one column; in a
  // menu laid out in columns it goes beside the entry's own column.
  if (holder_ == nullptr || holderEntry_ == nullptr || !holder_->hasColumns() || !holder_->isVisible()) return;
  const QRect at = holder_->entryRect(holderEntry_);
  if (!at.isEmpty()) move(holder_->mapToGlobal(QPoint(at.right() + 1, at.top())));
}

void COwnerMenu::hideEvent(QHideEvent* event) {
  if (QWidget::keyboardGrabber() == this) releaseKeyboard();
  // A submenu gives the keyboard back to the menu that opened it.
  if (holder_ != nullptr && holder_->isVisible()) holder_->grabKeyboard();
  QMenu::hideEvent(event);
}

const OwnerMenuItem* COwnerMenu::itemOf(const QAction* action) const {
  if (action == nullptr) return nullptr;
  return static_cast<const OwnerMenuItem*>(action->property(kRecordProperty).value<void*>());
}

void COwnerMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  // The style finds the entry's record through its action.
  option->styleObject = const_cast<QAction*>(action);
}

QSize COwnerMenu::MeasureItem(const OwnerMenuItem& item) const {
  if (item.sideBar) return {static_cast<const OwnerMenuSideBar&>(item).width, 0};
  if (item.separator) return {0, static_cast<const OwnerMenuSeparator&>(item).height};
  const auto& text = static_cast<const OwnerMenuTextItem&>(item);
  const QFontMetrics metrics(font());
  const QRect bounds = metrics.boundingRect(QRect(0, 0, 10000, 100), Qt::TextSingleLine | Qt::TextExpandTabs |
                                                                          Qt::TextShowMnemonic | Qt::AlignVCenter,
                                            textWithAccelerator(text));
  int width = bounds.width() + 2 * text.margin;
  if (bitmapColumnShown) width += bitmapColumnWidth + 2 * text.margin + 2;
  width += 1;
  return {width, text.contentHeight + 2 * text.margin + 2};
}

void COwnerMenu::drawPictureCell(QPainter& painter, const OwnerMenuTextItem& item, const QRect& rect,
                                 bool selected, bool checked) const {
  const int m = item.margin;
  const int left = rect.left(), top = rect.top(), bottom = rect.bottom() + 1;
  const int right = left + bitmapColumnWidth + 2 * m + 2;
  painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                   colorRef(selected ? selectionBackground : bitmapColumnBackground));
  if (item.picture.isNull()) return;
  const QRect inner(left + m / 2 + 1, top + m / 2 + 1, right - left - m - 1, bottom - top - m - 1);
  painter.fillRect(inner, colorRef(bitmapColumnBackground));
  // Larger pictures are scaled down into the cell, smaller ones centred.
  QSize size(item.pictureWidth > 0 ? item.pictureWidth : item.picture.width(),
             item.pictureHeight > 0 ? item.pictureHeight : item.picture.height());
  if (size.width() > inner.width() || size.height() > inner.height()) size = size.scaled(inner.size(), Qt::KeepAspectRatio);
  const QRect target(inner.left() + (inner.width() - size.width() + 1) / 2,
                     inner.top() + (inner.height() - size.height() + 1) / 2, size.width(), size.height());
  painter.drawPixmap(target, item.picture);
  const QRect frame(left + m / 2, top + m / 2, right - left - m, bottom - top - m);
  QColor light = colorRef(bitmapColumnBackground), dark = light;
  if (checked) {
    light = dark = colorRef(selectionFrameColour);
  } else if (selected) {
    light = colorRef(0xE0E0E0);
    dark = colorRef(0x7F7F7F);
  }
  painter.setPen(light);
  painter.drawLine(frame.topLeft(), frame.topRight());
  painter.drawLine(frame.topLeft(), frame.bottomLeft());
  painter.setPen(dark);
  painter.drawLine(frame.bottomLeft(), frame.bottomRight());
  painter.drawLine(frame.topRight(), frame.bottomRight());
}

void COwnerMenu::DrawItem(QPainter& painter, const OwnerMenuItem& item, const QRect& rect, bool selected,
                          bool disabled, bool checked) const {
  if (item.separator) {
    painter.fillRect(rect, colorRef(separatorColour));
    return;
  }
  if (!item.textEntry) return;
  const auto& text = static_cast<const OwnerMenuTextItem&>(item);
  painter.save();
  QRect area = rect;
  if (bitmapColumnShown) {
    drawPictureCell(painter, text, rect, selected, checked);
    area.setLeft(area.left() + bitmapColumnWidth + 2 * text.margin + 1);
  }
  painter.fillRect(area, colorRef(selected ? selectionBackground : backgroundColour));
  std::uint32_t colour = selected ? selectionTextColour : textColour;
  if (disabled) colour = selected ? disabledSelectedTextColour : disabledTextColour;
  painter.setPen(colorRef(colour));
  painter.setFont(font());
  QRect textArea = area;
  textArea.setLeft(textArea.left() + text.margin - 1);
  painter.drawText(textArea, Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextShowMnemonic,
                   textWithAccelerator(text));
  if (selected) {
    painter.setPen(colorRef(selectionFrameColour));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
  painter.restore();
}

void COwnerMenu::DrawSideBar(QPainter& painter, const OwnerMenuSideBar& bar, const QRect& rect) const {
  painter.save();
  if (bar.gradient) {
    const QColor bottom = colorRef(bar.bottomColour), top = colorRef(bar.topColour);
    const int rows = rect.height();
    const double span = rows > 1 ? rows - 1 : 1;
    for (int i = 0; i < rows; ++i) {  // from the bottom row up
      const double t = i / span;
      const QColor c(static_cast<int>(bottom.red() + (top.red() - bottom.red()) * t),
                     static_cast<int>(bottom.green() + (top.green() - bottom.green()) * t),
                     static_cast<int>(bottom.blue() + (top.blue() - bottom.blue()) * t));
      painter.setPen(c);
      const int y = rect.bottom() - i;
      painter.drawLine(rect.left(), y, rect.right(), y);
    }
  }
  if (bar.captionGiven && bar.caption != nullptr) {
    painter.setFont(bar.font);
    painter.setPen(colorRef(bar.captionColour));
    const QFontMetrics metrics(bar.font);
    const int x = rect.left() + (bar.width - metrics.height()) / 2;
    painter.translate(x, rect.bottom() - 2);
    painter.rotate(-90);
    painter.drawText(QPoint(0, metrics.ascent()), QString::fromLatin1(bar.caption));
  }
  painter.restore();
}

void COwnerMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), colorRef(backgroundColour));
  for (QAction* action : actions()) {
    const OwnerMenuItem* item = itemOf(action);
    if (item == nullptr || !action->isVisible()) continue;
    const QRect r = entryRect(action);
    const bool selected = action == activeAction() && !item->separator;
    DrawItem(painter, *item, r, selected, !action->isEnabled(), action->isChecked());
    if (action->menu() != nullptr) drawSubmenuArrow(painter, r, colorRef(selected ? selectionTextColour : textColour));
  }
  if (sideBar_ != nullptr) DrawSideBar(painter, *sideBar_, QRect(0, 0, sideBar_->width, height()));
}

}  // namespace quorix::widgets
