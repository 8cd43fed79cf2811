#include "Client/Quorix/reminders/windows/reminder_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

#include "Client/Quorix/reminders/reminder_editing.h"
#include "Client/Quorix/reminders/reminder_texts.h"
#include "Client/Quorix/reminders/windows/reminder_dialog.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/widgets/colorref.h"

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
  connect(new_, &QPushButton::clicked, this, &CReminderRightView::OnNewReminder);
  connect(modify_, &QPushButton::clicked, this, &CReminderRightView::OnModifyReminder);
  connect(delete_, &QPushButton::clicked, this, &CReminderRightView::OnDeleteReminder);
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
  grid_->setFont(dialogFont());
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
  const QRect r(-2, 38, width() + 2, height() - 38);
  painter.fillRect(r, colorRef(kGridBackground));
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), colorRef(kBandBlue));
  painter.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), colorRef(kBandBlue));
  painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), colorRef(kBandBlue));
  painter.setPen(colorRef(kHeaderBackground));
  painter.drawRoundedRect(r.adjusted(2, 2, -3, -3), 4, 4);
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
    OnOpenRow(static_cast<int>(static_cast<ReminderWindowEvent*>(e)->wParam()));
    return true;
  }
  return QWidget::event(e);
}

}  // namespace quorix::reminders::windows
