#include "Client/Quorix/reminders/windows/reminders_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "Client/Quorix/reminders/reminder_editing.h"
#include "Client/Quorix/reminders/windows/reminder_dialog.h"
#include "Client/Quorix/reminders/windows/reminder_list_view.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/widgets/colorref.h"

namespace quorix::reminders::windows {

namespace {

using namespace store_code;
using widgets::colorRef;

constexpr std::uint32_t kRootColour = 0x468C;
constexpr std::uint32_t kTypeColour = 0x8000;
constexpr std::uint32_t kTypeViewLine = 0xFFFF80;
constexpr std::uint32_t kPanelLine = 0xFFFF00;

void styleItem(QTreeWidgetItem* item, std::uint32_t colour) {
  QFont font = item->font(0);
  font.setBold(true);
  item->setFont(0, font);
  item->setForeground(0, colorRef(colour));
}

// A band of w pixels along the inside of the rectangle, a one-pixel line
// just inside it, and corners rounded by single pixels.
void drawFramedPanel(QPainter& painter, const QRect& r, std::uint32_t line, int w) {
  const QColor band = colorRef(kBandBlue);
  painter.fillRect(QRect(r.left(), r.top(), r.width(), w), band);
  painter.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), band);
  painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), band);
  painter.fillRect(QRect(r.left(), r.top(), w, r.height()), band);
  painter.setPen(colorRef(line));
  painter.drawRoundedRect(r.adjusted(w, w, -w - 1, -w - 1), 4, 4);
}

}  // namespace

QPushButton* makeToolButton(QWidget* parent, const QString& sign, const QString& tip) {
  QPixmap picture(34, 32);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colorRef(kFieldBackground));
    painter.setPen(QPen(colorRef(kLabelText), 2));
    painter.drawEllipse(QRectF(3, 2, 28, 28));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(colorRef(kFieldText));
    painter.drawText(QRectF(3, 2, 28, 28), Qt::AlignCenter, sign);
  }
  auto* button = new QPushButton(parent);
  button->setIcon(QIcon(picture));
  button->setIconSize(picture.size());
  button->setFlat(true);
  button->setFixedSize(34, 32);
  button->setToolTip(tip);
  button->setStyleSheet("QPushButton { border: none; background: transparent; }");
  return button;
}

CReminderLeftTopView::CReminderLeftTopView(CReminderFrameWnd* frame, CReminderStore* store, QWidget* parent)
    : QWidget(parent), frame_(frame), store_(store) {
  new_ = makeToolButton(this, "+", "Create new reminder type");
  modify_ = makeToolButton(this, "...", "Modify reminder type");
  delete_ = makeToolButton(this, "x", "Delete reminder type");
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setFrameShape(QFrame::NoFrame);
  QPalette palette = tree_->palette();
  palette.setColor(QPalette::Base, Qt::white);
  tree_->setPalette(palette);
  connect(new_, &QPushButton::clicked, this, &CReminderLeftTopView::OnNewType);
  connect(modify_, &QPushButton::clicked, this, &CReminderLeftTopView::OnModifyType);
  connect(delete_, &QPushButton::clicked, this, &CReminderLeftTopView::OnDeleteType);
  connect(tree_, &QTreeWidget::currentItemChanged, this, &CReminderLeftTopView::OnTypeSelChanged);
  LayoutControls();
}

void CReminderLeftTopView::LayoutControls() {
  new_->move(8, 2);
  modify_->move(46, 2);
  delete_->move(84, 2);
  tree_->setGeometry(3, 45, std::max(0, width() - 4 - 3), std::max(0, height() - 50));
}

void CReminderLeftTopView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
}

void CReminderLeftTopView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, 0, width() + 2, 38), colorRef(kBandBlue));
  const QRect t = tree_->geometry();
  painter.fillRect(QRect(t.left(), t.top() - 5, t.width(), 5), Qt::white);
  painter.fillRect(QRect(t.left(), t.bottom() + 1, t.width(), 5), Qt::white);
  drawFramedPanel(painter, t.adjusted(-3, -7, 3, 7), kTypeViewLine, 2);
}

QTreeWidgetItem* CReminderLeftTopView::addTypeItem(const std::string& name) {
  auto* item = new QTreeWidgetItem(root_, QStringList(QString::fromStdString(name)));
  styleItem(item, kTypeColour);
  return item;
}

void CReminderLeftTopView::FillTypeTree() {
  if (store_ == nullptr) return;
  tree_->clear();
  root_ = new QTreeWidgetItem(tree_, QStringList("Reminders"));
  styleItem(root_, kRootColour);
  root_->setExpanded(true);
  TypeList types;
  if (store_->ListTypes(&types) == kTypesListed) {
    QTreeWidgetItem* last = nullptr;
    for (const auto& type : types) last = addTypeItem(type->name);
    if (last != nullptr) tree_->setCurrentItem(last);
  }
  CReminderStore::FreeTypeList(&types);
  root_->setExpanded(true);
}

std::string CReminderLeftTopView::selectedTypeText() const {
  QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr || item == root_) return {};
  return item->text(0).toStdString();
}

void CReminderLeftTopView::OnTypeSelChanged() {
  if (frame_ == nullptr) return;
  frame_->selectedTypeName = selectedTypeText();
  postReminderMessage(frame_, UM_REFRESH_REMINDERS, 101);
}

void CReminderLeftTopView::OnNewType() {
  CReminderTypeDlg dialog(store_, this);
  if (runDialog(dialog) == QDialog::Accepted && root_ != nullptr) {
    QTreeWidgetItem* item = addTypeItem(dialog.record().name);
    tree_->setCurrentItem(item);
    tree_->setFocus();
  }
  if (frame_ != nullptr) frame_->selectedTypeName = selectedTypeText();
}

QTreeWidgetItem* CReminderLeftTopView::chosenType(const char* noType) const {
  if (frame_ == nullptr) return nullptr;
  QTreeWidgetItem* item = tree_->currentItem();
  if (frame_->selectedTypeName.empty() || item == root_ || (item != nullptr && item->text(0).isEmpty())) {
    showReminderBox(noType);
    return nullptr;
  }
  return item;
}

void CReminderLeftTopView::OnModifyType() {
  QTreeWidgetItem* item = chosenType("Please choose a reminder type to modify.");
  if (item == nullptr) return;
  CReminderTypeDlg dialog(store_, this);
  dialog.setMode(1);
  ReminderTypeRecord current;
  current.name = item->text(0).toStdString();
  dialog.setRecord(current);
  if (runDialog(dialog) != QDialog::Accepted) return;
  // The list keeps showing the same reminders, now under the new name.
  const QSignalBlocker quiet(tree_);
  item->setText(0, QString::fromStdString(dialog.record().name));
  styleItem(item, kTypeColour);
  tree_->setCurrentItem(item);
  tree_->setFocus();
  frame_->selectedTypeName = selectedTypeText();
}

void CReminderLeftTopView::OnDeleteType() {
  QTreeWidgetItem* item = chosenType("Please choose a reminder type to delete.");
  if (item == nullptr || store_ == nullptr) return;
  ReminderTypeRecord type;
  type.name = item->text(0).toStdString();
  int count = 0;
  const int counted = store_->CountReminders(&type, &count);
  if (const std::string message = CountRemindersMessage(counted); !message.empty()) {
    showReminderBox(message);
    return;
  }
  if (count > 0 &&
      showReminderBox("Reminder type '" + type.name + "' contains one or more reminders." +
                          "\nAll the reminders under this type will also be deleted.\nDo you want to continue delete?",
                      platform::MessageBoxButtons::YesNo) != platform::MessageBoxAnswer::Yes) {
    return;
  }
  const int result = store_->DeleteType(&type);
  if (result == kTypeDeleted) {
    QTreeWidgetItem* parent = item->parent();
    const int index = parent != nullptr ? parent->indexOfChild(item) : -1;
    QTreeWidgetItem* next = parent != nullptr ? parent->child(index + 1) : nullptr;
    QTreeWidgetItem* previous = parent != nullptr && index > 0 ? parent->child(index - 1) : nullptr;
    const QSignalBlocker quiet(tree_);
    delete item;
    if (next != nullptr) {
      tree_->setCurrentItem(next);
    } else if (previous != nullptr) {
      tree_->setCurrentItem(previous);
    } else {
      tree_->setCurrentItem(nullptr);
      tree_->clearSelection();
    }
  } else if (const std::string message = DeleteTypeMessage(result); !message.empty()) {
    showReminderBox(message);
  }
  frame_->selectedTypeName = selectedTypeText();
  postReminderMessage(frame_, UM_REFRESH_REMINDERS, 101);
}

void CReminderLeftBottomView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The top and right bands lie outside the visible area: the panel shows
  // its bands on the left and at the bottom, its inner line on all sides.
  const QRect r = rect().adjusted(0, -2, 2, 0);
  painter.fillRect(r.adjusted(1, 1, 0, 0), Qt::white);
  drawFramedPanel(painter, r, kPanelLine, 2);
}

CReminderFrameWnd::CReminderFrameWnd(CReminderStore* store, QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle("Manage Reminders");
  setAttribute(Qt::WA_DeleteOnClose, false);
  outer_ = new QSplitter(Qt::Horizontal, this);
  nested_ = new QSplitter(Qt::Vertical, outer_);
  for (QSplitter* splitter : {outer_, nested_}) {
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    splitter->setStyleSheet(QString("QSplitter::handle { background: %1; }").arg(colorRef(kBandBlue).name()));
  }
  typeView_ = new CReminderLeftTopView(this, store, nested_);
  panelView_ = new CReminderLeftBottomView(nested_);
  listView_ = new CReminderRightView(this, store, outer_);
  outer_->addWidget(nested_);
  outer_->addWidget(listView_);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colorRef(kBandBlue));
  setPalette(palette);
  setAutoFillBackground(true);
  typeView_->FillTypeTree();
  const QScreen* screen = QGuiApplication::primaryScreen();
  SetInitialSizes(screen != nullptr ? screen->availableGeometry().size() : QSize(1032, 776));
}

void CReminderFrameWnd::SetInitialSizes(QSize maximised) {
  // The left column's width comes from the screen's height and the type
  // pane's height from its width.
  const int left = static_cast<int>(maximised.height() / 5 * 1.5);
  const int typeHeight = static_cast<int>(maximised.width() / 2.8);
  outer_->setSizes({left, std::max(50, width() - left)});
  nested_->setSizes({typeHeight, std::max(50, height() - typeHeight)});
}

bool CReminderFrameWnd::event(QEvent* e) {
  if (e->type() == QEvent::Resize) outer_->setGeometry(rect().adjusted(2, 2, -2, -2));
  if (e->type() == eventTypeOf(UM_REFRESH_REMINDERS)) {
    postReminderMessage(listView_, UM_RELOAD_REMINDER_LIST);
    return true;
  }
  return QWidget::event(e);
}

void CReminderFrameWnd::closeEvent(QCloseEvent* event) {
  if (!closeNotify_) return QWidget::closeEvent(event);
  event->ignore();
  closeNotify_();
}

}  // namespace quorix::reminders::windows
