#include "Client/Quorix/reminders/windows/reminders_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <limits>

#include "Client/Quorix/reminders/reminder_editing.h"
#include "Client/Quorix/reminders/windows/reminder_bitmaps.h"
#include "Client/Quorix/reminders/windows/reminder_dialog.h"
#include "Client/Quorix/reminders/windows/reminder_list_view.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/frame_drawing.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::reminders::windows {

namespace {

using store_code::kTypeDeleted, store_code::kTypesListed;
using widgets::colorRef;

constexpr std::uint32_t kRootColour = 0x468C;
constexpr std::uint32_t kTypeColour = 0x8000;
constexpr std::uint32_t kTypeViewLine = 0xFFFF80;
constexpr std::uint32_t kPanelLine = 0xFFFF00;

// The widest a window whose left edge is at `left` may be: to the right end
// of the screen's free area, less the margin it keeps on its left.
int widestAt(const QScreen* screen, int left) {
  if (screen == nullptr) return std::numeric_limits<int>::max();
  const QRect free = screen->availableGeometry();
  return free.left() + free.width() - left - std::max(0, left - free.left());
}

}  // namespace

widgets::CShapedButton* makeToolButton(QWidget* parent, int normalId, int hoverId, int pressedId,
                                       const QString& tip) {
  auto* button = new widgets::CShapedButton(parent);
  const QPixmap normal = loadReminderBitmap(normalId);
  button->SetShape(normal.toImage(), kToolButtonKey);
  button->LoadBitmaps(normal, loadReminderBitmap(hoverId), loadReminderBitmap(pressedId));
  button->resize(34, 32);
  button->setToolTip(tip);
  return button;
}

CReminderLeftTopView::CReminderLeftTopView(CReminderFrameWnd* frame, CReminderStore* store, QWidget* parent)
    : QWidget(parent), frame_(frame), store_(store) {
  new_ = makeToolButton(this, IDB_NEW_TYPE, IDB_NEW_TYPE_HOVER, IDB_NEW_TYPE_PRESSED, "Create new reminder type");
  modify_ = makeToolButton(this, IDB_MODIFY_TYPE, IDB_MODIFY_TYPE_HOVER, IDB_MODIFY_TYPE_PRESSED,
                           "Modify reminder type");
  delete_ = makeToolButton(this, IDB_DELETE_TYPE, IDB_DELETE_TYPE_HOVER, IDB_DELETE_TYPE_PRESSED,
                           "Delete reminder type");
  tree_ = new widgets::CColorTreeCtrl(this);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setFrameShape(QFrame::NoFrame);
  QPalette palette = tree_->palette();
  palette.setColor(QPalette::Base, Qt::white);
  tree_->setPalette(palette);
  tree_->SetBkImage(loadReminderBitmap(IDB_TYPE_TREE_BACKGROUND).toImage(), widgets::TBK_BOTTOMRIGHT);
  connect(new_, &widgets::CShapedButton::clicked, this, &CReminderLeftTopView::OnNewType);
  connect(modify_, &widgets::CShapedButton::clicked, this, &CReminderLeftTopView::OnModifyType);
  connect(delete_, &widgets::CShapedButton::clicked, this, &CReminderLeftTopView::OnDeleteType);
  connect(tree_, &QTreeWidget::currentItemChanged, this, &CReminderLeftTopView::OnTypeSelChanged);
  LayoutControls();
}

void CReminderLeftTopView::LayoutControls() {
  new_->move(8, 2);
  modify_->move(46, 2);
  delete_->move(84, 2);
  tree_->setGeometry(3, 45, std::max(0, width() - 4), std::max(0, height() - 50));
}

void CReminderLeftTopView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
}

void CReminderLeftTopView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, 0, width() + 2, 38), colorRef(kBandBlue));
  const int l = tree_->geometry().left();
  const int t = tree_->geometry().top();
  const int r = tree_->geometry().right() + 1;
  const int b = tree_->geometry().bottom() + 1;
  painter.fillRect(QRect(l, t - 5, r, 5), Qt::white);
  painter.fillRect(QRect(l, b, r, 5), Qt::white);
  widgets::DrawBorderFrame(painter, l - 3, t - 7, r + 3, b + 7, kBandBlue, kTypeViewLine, 2);
  widgets::DrawRoundCorners(painter, l - 1, t - 5, r + 1, b + 5, kBandBlue, kBandBlue, kBandBlue, kBandBlue,
                            kTypeViewLine);
}

QTreeWidgetItem* CReminderLeftTopView::addTypeItem(const std::string& name) {
  auto* item = new QTreeWidgetItem(root_, QStringList(client::fromCp1252(name)));
  tree_->SetItemBold(item, 1);
  tree_->SetItemColor(item, kTypeColour);
  return item;
}

void CReminderLeftTopView::FillTypeTree() {
  if (store_ == nullptr) return;
  tree_->clear();
  root_ = new QTreeWidgetItem(tree_, QStringList("Reminders"));
  tree_->SetItemBold(root_, 1);
  tree_->SetItemColor(root_, kRootColour);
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
  return client::toCp1252(item->text(0));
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
  current.name = client::toCp1252(item->text(0));
  dialog.setRecord(current);
  if (runDialog(dialog) != QDialog::Accepted) return;
  // The list keeps showing the same reminders, now under the new name.
  const QSignalBlocker quiet(tree_);
  item->setText(0, client::fromCp1252(dialog.record().name));
  tree_->SetItemBold(item, 1);
  tree_->SetItemColor(item, kTypeColour);
  tree_->setCurrentItem(item);
  tree_->setFocus();
  frame_->selectedTypeName = selectedTypeText();
}

void CReminderLeftTopView::OnDeleteType() {
  QTreeWidgetItem* item = chosenType("Please choose a reminder type to delete.");
  if (item == nullptr || store_ == nullptr) return;
  ReminderTypeRecord type;
  type.name = client::toCp1252(item->text(0));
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
  const int l = 0;
  const int t = -2;
  const int r = width() + 2;
  const int b = height();
  painter.fillRect(QRect(l + 1, t + 1, r - l, b - t), Qt::white);
  widgets::DrawBorderFrame(painter, l, t, r, b, kBandBlue, kPanelLine, 2);
  widgets::DrawRoundCorners(painter, l + 2, t + 2, r - 2, b - 2, kBandBlue, kBandBlue, kBandBlue, kBandBlue, kPanelLine);
}

CReminderFrameWnd::CReminderFrameWnd(CReminderStore* store, QWidget* parent) : widgets::COwnerFrameWnd(parent) {
  setWindowTitle("Manage Reminders");
  outer_ = new widgets::CFlatSplitterWnd;
  nested_ = new widgets::CFlatSplitterWnd;
  for (widgets::CFlatSplitterWnd* splitter : {nested_, outer_}) {
    splitter->SetBarColor(kBandBlue);
    splitter->SetBorderColor(kBandBlue);
  }
  outer_->CreateStatic(this, 1, 2);
  nested_->CreateStatic(outer_, 2, 1);
  // The nested splitter fills the outer splitter's pane, inside the border
  // the outer one draws around it: a border of its own would put the type
  // pane and the panel 2 pixels inside the list pane's edges.
  nested_->setContentsMargins(0, 0, 0, 0);
  typeView_ = new CReminderLeftTopView(this, store);
  panelView_ = new CReminderLeftBottomView;
  listView_ = new CReminderRightView(this, store);
  nested_->CreateView(0, 0, typeView_);
  nested_->CreateView(1, 0, panelView_);
  outer_->CreateView(0, 0, nested_);
  outer_->CreateView(0, 1, listView_);
  // As the window's width changes, the list takes the difference: the type
  // column keeps its width.
  outer_->setStretchFactor(0, 0);
  outer_->setStretchFactor(1, 1);
  setCentralWidget(outer_);
  typeView_->FillTypeTree();
  const QScreen* screen = QGuiApplication::primaryScreen();
  SetInitialSizes(screen != nullptr ? screen->availableGeometry().size() : QSize(1032, 776));
}

void CReminderFrameWnd::SetCloseNotify(QObject* owner, int message) {
  closeOwner_ = owner;
  closeMessage_ = message;
  COwnerFrameWnd::SetCloseNotify(owner, message);
}

void CReminderFrameWnd::SetInitialSizes(QSize maximised) {
  // The left column's width comes from the screen's height and the type
  // pane's height from its width.
  typeColumnWidth_ = static_cast<int>(maximised.height() / 5 * 1.5);
  outer_->SetColumnInfo(0, typeColumnWidth_, 0);
  outer_->SetColumnInfo(1, 50, 0);
  outer_->RecalcLayout();
  nested_->SetRowInfo(0, static_cast<int>(maximised.width() / 2.8), 0);
  nested_->SetRowInfo(1, 50, 0);
  nested_->RecalcLayout();
}

int CReminderFrameWnd::widthShowingTheTitles() const {
  const QMargins margins = contentsMargins();
  return typeColumnWidth_ + outer_->handleWidth() + 4 * widgets::CFlatSplitterWnd::kPaneBorder +
         listView_->widthShowingTitles() + margins.left() + margins.right();
}

void CReminderFrameWnd::placeShowingTheTitles(QPoint topLeft, int minimumWidth, int height) {
  const QScreen* at = QGuiApplication::screenAt(topLeft);
  const int room = widestAt(at != nullptr ? at : QGuiApplication::primaryScreen(), topLeft.x());
  setGeometry(topLeft.x(), topLeft.y(), std::min(std::max(minimumWidth, widthShowingTheTitles()), room), height);
}

bool CReminderFrameWnd::event(QEvent* e) {
  if (e->type() == eventTypeOf(UM_REFRESH_REMINDERS)) {
    postReminderMessage(listView_, UM_RELOAD_REMINDER_LIST);
    return true;
  }
  return COwnerFrameWnd::event(e);
}

void CReminderFrameWnd::closeEvent(QCloseEvent* event) {
  if (closeOwner_ == nullptr || closeMessage_ == 0) return COwnerFrameWnd::closeEvent(event);
  event->ignore();
  widgets::postWindowMessage(closeOwner_, closeMessage_, widgets::SC_CLOSE, 0);
}

}  // namespace quorix::reminders::windows
