#include "Client/Quorix/reminders/windows/reminder_list_view.h"

#include <QDate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>
#include <array>
#include <vector>

#include "Client/Quorix/reminders/list_columns.h"
#include "Client/Quorix/reminders/reminder_editing.h"
#include "Client/Quorix/reminders/reminder_texts.h"
#include "Client/Quorix/reminders/windows/reminder_bitmaps.h"
#include "Client/Quorix/reminders/windows/reminder_dialog.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/dialog_units.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/frame_drawing.h"
#include "Client/Quorix/widgets/grid_columns.h"
#include "Client/Quorix/widgets/shaped_button.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::reminders::windows {

namespace {

using store_code::kReminderDeleted, store_code::kRemindersRead, store_code::kReadRemindersFailed;
using widgets::colorRef;

constexpr std::uint32_t kGridBackground = 0xFFF0EF;
constexpr std::uint32_t kHeaderBackground = 0xF7DFD6;
constexpr std::uint32_t kSelection = 0xD5AAAA;
constexpr std::uint32_t kGridText = 0xA00000;
constexpr int kRowHeightTwips = 300;
const char* const kHeaders[5] = {"   Name", "Start Time", "In Advance", "Duration", "Recurrence"};

constexpr int kColumns = kReminderListColumns;
// The grid's padding on both sides of a cell's text, and its grid line.
constexpr int kCellMargins = 7;

// The row picture: a recurring reminder shows the recurring picture, a
// one-time reminder that went off the fired picture. It is drawn in the
// four blanks that start the name, as high as the row allows.
QPixmap rowPicture(const ReminderRecord& reminder, const widgets::CMSFlexGrid* grid) {
  const int blanks = grid->fontMetrics().horizontalAdvance(QStringLiteral("    "));
  const int size = std::max(8, std::min({32, grid->twipsToPixelsY(kRowHeightTwips) - 4, blanks - 1}));
  if (reminder.recurrence.enabled != 0) return reminderIcon(IDI_REMINDER_RECURRING, size);
  if (reminder.hasFired != 0) return reminderIcon(IDI_REMINDER_FIRED, size);
  return {};
}

double twipsPerPixel(const QWidget* widget) { return 1440.0 / widget->logicalDpiX(); }

using RowTexts = std::array<QString, kColumns>;

// What a reminder's row shows in each column; the name's four blanks hold
// the row picture.
RowTexts rowTexts(const ReminderRecord& reminder) {
  return {"    " + client::fromCp1252(reminder.name), QString::fromStdString(ListStartText(reminder.start)),
          QString::fromStdString(AmountText(reminder.advanceAmount, reminder.advanceUnit)),
          QString::fromStdString(AmountText(reminder.durationAmount, reminder.durationUnit)),
          QString::fromStdString(DescribeRecurrence(reminder.recurrence))};
}

// A new reminder's texts (no name yet), with the start time of this year
// whose text is widest: the dialog offers the time it is opened.
RowTexts newReminderTexts(const QFontMetrics& metrics) {
  ReminderRecord fresh;
  RowTexts texts = rowTexts(fresh);
  texts[0].clear();
  const QDate today = QDate::currentDate();
  int widest = -1;
  for (QDate day(today.year(), 1, 1); day.year() == today.year(); day = day.addDays(1)) {
    fresh.start.year = static_cast<std::uint16_t>(day.year());
    fresh.start.month = static_cast<std::uint16_t>(day.month());
    fresh.start.day = static_cast<std::uint16_t>(day.day());
    fresh.start.hour = 12;
    const QString text = QString::fromStdString(ListStartText(fresh.start));
    if (const int width = metrics.horizontalAdvance(text); width > widest) {
      widest = width;
      texts[1] = text;
    }
  }
  return texts;
}

}  // namespace

CReminderRightView::CReminderRightView(CReminderFrameWnd* frame, CReminderStore* store, QWidget* parent)
    : QWidget(parent), frame_(frame), store_(store) {
  new_ = makeToolButton(this, IDB_NEW_REMINDER, IDB_NEW_REMINDER_HOVER, IDB_NEW_REMINDER_PRESSED, "New reminder");
  modify_ = makeToolButton(this, IDB_MODIFY_REMINDER, IDB_MODIFY_REMINDER_HOVER, IDB_MODIFY_REMINDER_PRESSED,
                           "Modify reminder properties");
  delete_ = makeToolButton(this, IDB_DELETE_REMINDER, IDB_DELETE_REMINDER_HOVER, IDB_DELETE_REMINDER_PRESSED,
                           "Delete reminder");
  grid_ = new widgets::CMSFlexGrid(this);
  grid_->installEventFilter(this);
  // The columns share the width the grid shows, which it knows only once it
  // is laid out (the view's own size comes before its grid's).
  grid_->viewport()->installEventFilter(this);
  connect(new_, &widgets::CShapedButton::clicked, this, &CReminderRightView::OnNewReminder);
  connect(modify_, &widgets::CShapedButton::clicked, this, &CReminderRightView::OnModifyReminder);
  connect(delete_, &widgets::CShapedButton::clicked, this, &CReminderRightView::OnDeleteReminder);
  connect(grid_, &widgets::CMSFlexGrid::DblClick, this, [this] { OnOpenRow(static_cast<int>(grid_->GetMouseRow())); });
  SetupGrid();
  LayoutControls();
}

void CReminderRightView::SetupGrid() {
  grid_->setFont(widgets::dialogFont());
  grid_->SetBorderStyle(0);
  grid_->SetBackColor(kGridBackground);
  grid_->SetBackColorFixed(kHeaderBackground);
  grid_->SetGridColor(kGridBackground);
  grid_->SetGridColorFixed(kGridBackground);
  grid_->SetBackColorBkg(kGridBackground);
  grid_->SetSelectionMode(widgets::flexSelectionByRow);
  grid_->SetBackColorSel(kSelection);
  grid_->SetForeColor(kGridText);
  grid_->SetForeColorSel(0xFFFFFF);
  grid_->SetRowHeightMin(kRowHeightTwips);
  // Every column holds data: the name column is selected with its row.
  grid_->SetFixedCols(0);
  // The columns fill the grid's width, so only rows scroll.
  grid_->SetScrollBars(widgets::flexScrollBarVertical);
  grid_->SetCols(kColumns);
  grid_->SetRows(2);
  grid_->SetRowData(0, 0);
  grid_->SetRowData(1, 0);
  SizeColumns();
  grid_->SetRow(0);
  for (int col = 0; col < kColumns; ++col) {
    grid_->SetCol(col);
    grid_->SetCellFontBold(true);
    grid_->SetCellAlignment(widgets::flexAlignLeftCenter);
    grid_->SetCellForeColor(kFieldText);
    grid_->SetText(kHeaders[col]);
  }
  grid_->SetRow(1);
  grid_->SetCol(0);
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
  grid_->SetRowHeightMin(kRowHeightTwips);
  const auto twips = ReminderColumnTwips(grid_->viewport()->width(), twipsPerPixel(grid_));
  // What each column needs to show its title whole (bold), and its widest
  // text whole.
  QFont bold = grid_->font();
  bold.setBold(true);
  const QFontMetrics headerMetrics(bold);
  const QFontMetrics cellMetrics(grid_->font());
  std::vector<int> widths;
  std::vector<int> titles;
  std::vector<int> needed;
  for (int col = 0; col < kColumns; ++col) {
    widths.push_back(grid_->twipsToPixelsX(twips[static_cast<std::size_t>(col)]));
    const int title = headerMetrics.horizontalAdvance(grid_->GetTextMatrix(0, col));
    int widest = title;
    for (long row = 1; row < grid_->GetRows(); ++row) {
      widest = std::max(widest, cellMetrics.horizontalAdvance(grid_->GetTextMatrix(row, col)));
    }
    titles.push_back(title + kCellMargins);
    needed.push_back(widest + kCellMargins);
  }
  // The start time, the advance and the duration have short texts of one
  // form: they read whole before the name and the recurrence, whose texts
  // are as long as the user makes them, take what room is left (a text
  // still cut shows whole in its tip).
  std::vector<int> shortTexts = titles;
  for (const int col : {1, 2, 3}) shortTexts[static_cast<std::size_t>(col)] = needed[static_cast<std::size_t>(col)];
  // Titles first: a column never gives up width its own title needs to
  // another column's longer text.
  const std::vector<int> fitted = widgets::FitColumnWidths(
      widgets::FitColumnWidths(widgets::FitColumnWidths(widths, titles), shortTexts), needed);
  for (int col = 0; col < kColumns; ++col) {
    grid_->SetColWidth(col, grid_->pixelsToTwipsX(fitted[static_cast<std::size_t>(col)]));
  }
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

int CReminderRightView::widthShowingTitles() const {
  QFont bold = grid_->font();
  bold.setBold(true);
  const QFontMetrics headerMetrics(bold);
  const QFontMetrics cellMetrics(grid_->font());
  const RowTexts fresh = newReminderTexts(cellMetrics);
  int width = 0;
  for (int col = 0; col < kColumns; ++col) {
    const auto at = static_cast<std::size_t>(col);
    width += std::max(headerMetrics.horizontalAdvance(kHeaders[col]), cellMetrics.horizontalAdvance(fresh[at])) +
             kCellMargins;
  }
  // The grid's place in the view (4 pixels in from the left, 7 from the
  // right), its frame and a vertical scroll bar.
  return width + 4 + 7 + 2 * grid_->frameWidth() + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int CReminderRightView::Rows() const { return static_cast<int>(grid_->GetRows()); }
int CReminderRightView::Row() const { return static_cast<int>(grid_->GetRow()); }
void CReminderRightView::SetRow(int row) { grid_->SetRow(row); }

std::uint32_t CReminderRightView::RowData(int row) const { return static_cast<std::uint32_t>(grid_->GetRowData(row)); }

QString CReminderRightView::Text(int row, int col) const { return grid_->GetTextMatrix(row, col); }

void CReminderRightView::FillRow(int row, const ReminderRecord* reminder) {
  if (row <= 0) return;
  grid_->SetRow(row);
  grid_->SetCol(0);
  if (reminder == nullptr) {
    grid_->SetCellPicture(QPixmap());
    grid_->SetText(QString());
    grid_->SetRowData(row, 0);
    for (int col = 1; col < kColumns; ++col) grid_->SetTextMatrix(row, col, QString());
    return;
  }
  grid_->SetCellAlignment(widgets::flexAlignLeftCenter);
  grid_->SetPictureType(widgets::flexPictureColor);
  grid_->SetCellPictureAlignment(widgets::flexAlignLeftCenter);
  grid_->SetCellPicture(rowPicture(*reminder, grid_));
  const RowTexts texts = rowTexts(*reminder);
  grid_->SetText(texts[0]);
  grid_->SetRowData(row, reminder->id);
  for (int col = 1; col < kColumns; ++col) {
    grid_->SetCol(col);
    grid_->SetCellAlignment(widgets::flexAlignLeftCenter);
    grid_->SetText(texts[static_cast<std::size_t>(col)]);
  }
  grid_->SetCol(0);
}

void CReminderRightView::FillGrid(const ReminderList& list) {
  if (list.empty()) {
    grid_->SetRows(2);
    FillRow(1, nullptr);
    grid_->SetRowData(0, 0);
    grid_->SetRowData(1, 0);
  } else {
    grid_->SetRows(static_cast<long>(list.size()) + 1);
  }
  grid_->SetRedraw(false);
  for (std::size_t i = 0; i < list.size(); ++i) FillRow(static_cast<int>(i) + 1, list[i].get());
  grid_->SetRedraw(true);
  grid_->SetRow(1);
  grid_->SetSelectionMode(widgets::flexSelectionByRow);
  // A vertical scroll bar may have come or gone: the columns fill what is left.
  SizeColumns();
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
    grid_->SetRows(2);
    FillRow(1, nullptr);
    grid_->SetRow(1);
    SizeColumns();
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
    grid_->SetRows(rows + 1);
    FillRow(rows, &reminder);
  } else if (rows == 2 && RowData(1) > 0) {
    grid_->SetRows(3);
    FillRow(2, &reminder);
  } else {
    grid_->SetRows(2);
    FillRow(1, &reminder);
  }
  SizeColumns();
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
  if (dialog.record().id != 0) {
    FillRow(row, &dialog.record());
    SizeColumns();
  }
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
      grid_->SetRows(3);
      grid_->SetRowData(2, 0);
    }
    grid_->RemoveItem(row);
    SizeColumns();
  } else if (const std::string message = DeleteReminderMessage(result); !message.empty()) {
    showReminderBox(message);
  }
}

void CReminderRightView::OnOpenRow(int row) {
  if (row <= 0 || row >= Rows()) return;
  const std::uint32_t id = RowData(row);
  SetRow(row);
  if (id == 0) {
    OnNewReminder();
  } else {
    OnModifyReminder();
  }
}

bool CReminderRightView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport() && event->type() == QEvent::Resize) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    if (resize->size().width() != resize->oldSize().width()) SizeColumns();
    return false;
  }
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
