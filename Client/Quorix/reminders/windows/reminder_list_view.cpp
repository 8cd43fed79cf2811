#include "Client/Quorix/reminders/windows/reminder_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTableWidget>
#include <cmath>

#include "Client/Quorix/reminders/reminder_editing.h"
#include "Client/Quorix/reminders/reminder_texts.h"
#include "Client/Quorix/reminders/windows/reminder_dialog.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/dialog_units.h"
#include "Client/Quorix/widgets/frame_drawing.h"
#include "Client/Quorix/widgets/shaped_button.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::reminders::windows {

namespace {

using namespace store_code;
using widgets::colorRef;

constexpr std::uint32_t kGridBackground = 0xFFF0EF;
constexpr std::uint32_t kHeaderBackground = 0xF7DFD6;
constexpr std::uint32_t kSelection = 0xD5AAAA;
constexpr std::uint32_t kGridText = 0xA00000;
constexpr int kRowHeightTwips = 300;
const char* const kHeaders[5] = {"   Name", "Start Time", "In Advance", "Duration", "Recurrence"};

QPixmap rowPicture(const QString& sign) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colorRef(kGridText));
  QFont font = painter.font();
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, sign);
  return picture;
}

// The recurring picture and the picture of a one-time reminder that went off.
const QPixmap& recurringPicture() {
  static const QPixmap picture = rowPicture(QString::fromUtf8("\u21BB"));
  return picture;
}
const QPixmap& firedPicture() {
  static const QPixmap picture = rowPicture(QString::fromUtf8("\u2713"));
  return picture;
}

double twipsPerPixel(const QWidget* widget) { return 1440.0 / widget->logicalDpiX(); }

}  // namespace

CReminderRightView::CReminderRightView(CReminderFrameWnd* frame, CReminderStore* store, QWidget* parent)
    : QWidget(parent), frame_(frame), store_(store) {
  new_ = makeToolButton(this, "+", "New reminder");
  modify_ = makeToolButton(this, "...", "Modify reminder properties");
  delete_ = makeToolButton(this, "x", "Delete reminder");
  grid_ = new QTableWidget(this);
  grid_->installEventFilter(this);
  connect(new_, &widgets::CShapedButton::clicked, this, &CReminderRightView::OnNewReminder);
  connect(modify_, &widgets::CShapedButton::clicked, this, &CReminderRightView::OnModifyReminder);
  connect(delete_, &widgets::CShapedButton::clicked, this, &CReminderRightView::OnDeleteReminder);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnOpenRow(row + 1); });
  SetupGrid();
  LayoutControls();
}

void CReminderRightView::SetupGrid() {
  grid_->setFrameShape(QFrame::NoFrame);
  grid_->setColumnCount(5);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->setShowGrid(false);
  grid_->setFont(widgets::dialogFont());
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setIconSize(QSize(16, 16));
  QPalette palette = grid_->palette();
  palette.setColor(QPalette::Base, colorRef(kGridBackground));
  palette.setColor(QPalette::Window, colorRef(kGridBackground));
  palette.setColor(QPalette::Text, colorRef(kGridText));
  palette.setColor(QPalette::Highlight, colorRef(kSelection));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  grid_->setPalette(palette);
  const int rowHeight = static_cast<int>(kRowHeightTwips / twipsPerPixel(grid_));
  grid_->verticalHeader()->setDefaultSectionSize(rowHeight);
  QHeaderView* header = grid_->horizontalHeader();
  header->setStyleSheet(QString("QHeaderView::section { background: %1; color: %2; font-weight: bold; border: none; "
                                "padding-left: 2px; }")
                            .arg(colorRef(kHeaderBackground).name(), colorRef(kFieldText).name()));
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setHighlightSections(false);
  header->setMinimumHeight(rowHeight);
  QStringList titles;
  for (const char* title : kHeaders) titles << title;
  grid_->setHorizontalHeaderLabels(titles);
  SetRows(2);
  FillRow(1, nullptr);
  SizeColumns();
}

void CReminderRightView::LayoutControls() {
  new_->move(8, 2);
  modify_->move(46, 2);
  delete_->move(84, 2);
  grid_->setGeometry(QRect(QPoint(4, 44), QPoint(width() - 7, height() - 7)));
  SizeColumns();
}

void CReminderRightView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
  SizeColumns();
}

void CReminderRightView::SizeColumns() {
  const double t = twipsPerPixel(grid_);
  const double total = grid_->contentsRect().width() * t;
  const int u = static_cast<int>(total) / 40;
  const int widths[5] = {8 * u, 13 * u, 6 * u, 5 * u, static_cast<int>(total - 32 * u + 2 * t)};
  for (int col = 0; col < 5; ++col) grid_->setColumnWidth(col, static_cast<int>(std::lround(widths[col] / t)));
}

void CReminderRightView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(-2, 0, width() + 2, 38), colorRef(kBandBlue));
  const int l = -2;
  const int t = 38;
  const int r = width();
  const int b = height();
  // The header row's height in pixels plus 6.
  const int h = static_cast<int>(kRowHeightTwips / twipsPerPixel(grid_) + 6);
  painter.fillRect(QRect(l + 1, t + 1, r - l - 6, h), colorRef(kHeaderBackground));
  painter.fillRect(QRect(r - 7, t + 1, r, h), colorRef(kHeaderBackground));
  painter.fillRect(QRect(l + 1, t + 1, r - l, 6), colorRef(kHeaderBackground));
  painter.fillRect(QRect(l, b - 6, r - l, 6), colorRef(kGridBackground));
  painter.fillRect(QRect(l, t + h, 6, b - t), colorRef(kGridBackground));
  painter.fillRect(QRect(r - 6, t + h, r, b - t), colorRef(kGridBackground));
  widgets::DrawBorderFrame(painter, l, t, r, b, kBandBlue, kHeaderBackground, 2);
  widgets::DrawRoundCorners(painter, l + 2, t + 2, r - 2, b - 2, kBandBlue, kBandBlue, kBandBlue, kBandBlue,
                            kHeaderBackground);
}

int CReminderRightView::Rows() const { return grid_->rowCount() + 1; }
int CReminderRightView::Row() const { return grid_->currentRow() + 1; }
void CReminderRightView::SetRow(int row) { grid_->selectRow(row - 1); }
void CReminderRightView::SetRows(int rows) { grid_->setRowCount(std::max(0, rows - 1)); }

std::uint32_t CReminderRightView::RowData(int row) const {
  const QTableWidgetItem* item = row >= 1 ? grid_->item(row - 1, 0) : nullptr;
  return item != nullptr ? item->data(Qt::UserRole).toUInt() : 0;
}

QString CReminderRightView::Text(int row, int col) const {
  if (row == 0) return grid_->horizontalHeaderItem(col) != nullptr ? grid_->horizontalHeaderItem(col)->text() : "";
  const QTableWidgetItem* item = grid_->item(row - 1, col);
  return item != nullptr ? item->text() : QString();
}

void CReminderRightView::FillRow(int row, const ReminderRecord* reminder) {
  if (row <= 0) return;
  const int r = row - 1;
  QString texts[5];
  QIcon picture;
  std::uint32_t id = 0;
  if (reminder != nullptr) {
    texts[0] = "    " + QString::fromStdString(reminder->name);
    texts[1] = QString::fromStdString(ListStartText(reminder->start));
    texts[2] = QString::fromStdString(AmountText(reminder->advanceAmount, reminder->advanceUnit));
    texts[3] = QString::fromStdString(AmountText(reminder->durationAmount, reminder->durationUnit));
    texts[4] = QString::fromStdString(DescribeRecurrence(reminder->recurrence));
    if (reminder->recurrence.enabled != 0) {
      picture = QIcon(recurringPicture());
    } else if (reminder->hasFired != 0) {
      picture = QIcon(firedPicture());
    }
    id = reminder->id;
  }
  for (int col = 0; col < 5; ++col) {
    auto* item = new QTableWidgetItem(texts[col]);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setToolTip(texts[col].trimmed());  // the whole text where the column cuts it
    if (col == 0) {
      item->setIcon(picture);
      item->setData(Qt::UserRole, id);
    }
    grid_->setItem(r, col, item);
  }
}

void CReminderRightView::FillGrid(const ReminderList& list) {
  if (list.empty()) {
    SetRows(2);
    FillRow(1, nullptr);
  } else {
    SetRows(static_cast<int>(list.size()) + 1);
    for (std::size_t i = 0; i < list.size(); ++i) FillRow(static_cast<int>(i) + 1, list[i].get());
  }
  SetRow(1);
}

bool CReminderRightView::selectedType(ReminderTypeRecord& type) const {
  if (frame_->selectedTypeName.empty()) {
    showReminderBox("Please choose a reminder type.");
    return false;
  }
  type.name = frame_->selectedTypeName;
  return true;
}

void CReminderRightView::LoadList() {
  if (store_ == nullptr || frame_ == nullptr) return;
  if (frame_->selectedTypeName.empty()) {
    SetRows(2);
    FillRow(1, nullptr);
    return;
  }
  ReminderTypeRecord type;
  type.name = frame_->selectedTypeName;
  ReminderList list;
  const int result = store_->ListReminders(&type, &list);
  if (result != kRemindersRead) {
    const std::string message =
        result == kReadRemindersFailed ? std::string("Unable to read reminders") : ReminderListMessage(result);
    if (!message.empty()) {
      showReminderBox(message);
      return;
    }
  }
  FillGrid(list);
  CReminderStore::FreeReminderList(&list);
}

void CReminderRightView::AppendRow(const ReminderRecord& reminder) {
  const int rows = Rows();
  if (rows > 2) {
    SetRows(rows + 1);
    FillRow(rows, &reminder);
  } else if (rows == 2 && RowData(1) > 0) {
    SetRows(3);
    FillRow(2, &reminder);
  } else {
    SetRows(2);
    FillRow(1, &reminder);
  }
}

void CReminderRightView::OnNewReminder() {
  if (frame_ == nullptr) return;
  ReminderTypeRecord type;
  if (!selectedType(type)) return;
  CReminderDlg dialog(store_, type.name, this);
  dialog.setRecord(ReminderRecord{});
  if (runDialog(dialog) != QDialog::Accepted) return;
  if (dialog.record().id != 0) AppendRow(dialog.record());
}

bool CReminderRightView::readSelectedReminder(const char* noRow, int& row, ReminderTypeRecord& type,
                                              ReminderRecord& record) const {
  row = Row();
  const std::uint32_t id = RowData(row);
  if (id == 0) {
    showReminderBox(noRow);
    return false;
  }
  if (store_ == nullptr || frame_ == nullptr || !selectedType(type)) return false;
  if (const std::string message = ReminderListMessage(store_->GetReminder(&type, id, &record)); !message.empty()) {
    showReminderBox(message);
    return false;
  }
  return true;
}

void CReminderRightView::OnModifyReminder() {
  int row = 0;
  ReminderTypeRecord type;
  ReminderRecord record;
  if (!readSelectedReminder("Please choose a reminder to modify.", row, type, record)) return;
  CReminderDlg dialog(store_, type.name, this);
  dialog.setMode(1);
  dialog.setRecord(record);
  if (runDialog(dialog) != QDialog::Accepted) return;
  if (dialog.record().id != 0) FillRow(row, &dialog.record());
}

void CReminderRightView::OnDeleteReminder() {
  int row = 0;
  ReminderTypeRecord type;
  ReminderRecord record;
  if (!readSelectedReminder("Please choose a reminder to delete.", row, type, record)) return;
  if (showReminderBox("Are you sure you want to delete the reminder '" + record.name + "' ?",
                      platform::MessageBoxButtons::YesNo) != platform::MessageBoxAnswer::Yes) {
    return;
  }
  const int result = store_->DeleteReminder(&type, &record);
  if (result == kReminderDeleted) {
    if (Rows() == 2) {
      SetRows(3);
      FillRow(2, nullptr);
    }
    grid_->removeRow(row - 1);
  } else if (const std::string message = DeleteReminderMessage(result); !message.empty()) {
    showReminderBox(message);
  }
}

void CReminderRightView::OnOpenRow(int row) {
  if (row <= 0) return;
  const std::uint32_t id = RowData(row);
  SetRow(row);
  if (id == 0) {
    OnNewReminder();
  } else {
    OnModifyReminder();
  }
}

bool CReminderRightView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Row() > 0) {
      postReminderMessage(this, UM_OPEN_REMINDER_ROW, Row());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool CReminderRightView::event(QEvent* e) {
  if (e->type() == eventTypeOf(UM_RELOAD_REMINDER_LIST)) {
    LoadList();
    return true;
  }
  if (e->type() == eventTypeOf(UM_OPEN_REMINDER_ROW)) {
    OnOpenRow(static_cast<int>(static_cast<widgets::WindowMessageEvent*>(e)->wParam()));
    return true;
  }
  return QWidget::event(e);
}

}  // namespace quorix::reminders::windows
