#include "Client/Quorix/reminders/windows/alarm_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Client/Quorix/reminders/reminder_texts.h"
#include "Client/Quorix/reminders/windows/recurrence_dialog.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"

namespace quorix::reminders::windows {

namespace {

using widgets::colorRef;

void colourLabel(QLabel* label, std::uint32_t text) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colorRef(text));
  label->setPalette(palette);
}

}  // namespace

QPixmap alarmClockPicture() {
  QPixmap picture(31, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colorRef(kLabelText), 2));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(2.5, 3.5, 26, 26));
  painter.drawLine(QPointF(15.5, 16.5), QPointF(15.5, 8.5));
  painter.drawLine(QPointF(15.5, 16.5), QPointF(21.5, 19.5));
  painter.setBrush(colorRef(kLabelText));
  painter.drawEllipse(QRectF(2, 1, 7, 5));
  painter.drawEllipse(QRectF(22, 1, 7, 5));
  return picture;
}

CReminderAlarmWnd::CReminderAlarmWnd(std::unique_ptr<ReminderRecord> reminder,
                                     std::shared_ptr<const AlarmResources> resources,
                                     std::function<void(CReminderAlarmWnd*)> dismiss)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                           Qt::WindowCloseButtonHint),
      reminder_(std::move(reminder)),
      resources_(std::move(resources)),
      dismiss_(std::move(dismiss)) {
  setWindowTitle("Reminder");
  resize(400, 170);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colorRef(kDialogBackground));
  palette.setColor(QPalette::Base, colorRef(kDialogBackground));
  palette.setColor(QPalette::Text, colorRef(kLabelText));
  setPalette(palette);
  setAutoFillBackground(true);
  title_ = new QLabel("Reminder", this);
  timeLabel_ = new QLabel("Time : ", this);
  picture_ = new QLabel(" ", this);
  picture_->setAlignment(Qt::AlignCenter);
  time_ = new QLabel(this);
  noteLabel_ = new QLabel("Note : ", this);
  note_ = new QPlainTextEdit(this);
  note_->setReadOnly(true);
  note_->setFrameShape(QFrame::NoFrame);
  note_->setFocusPolicy(Qt::NoFocus);
  note_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ok_ = makeDialogButton(this, "OK", widgets::IDB_BUTTON_OK, QRect());
  for (QLabel* label : {title_, time_}) colourLabel(label, kLabelText);
  for (QLabel* label : {timeLabel_, noteLabel_}) colourLabel(label, kFieldText);
  if (resources_) {
    title_->setFont(resources_->titleFont);
    timeLabel_->setFont(resources_->labelFont);
    noteLabel_->setFont(resources_->labelFont);
    time_->setFont(resources_->valueFont);
    note_->setFont(resources_->valueFont);
    ok_->setFont(resources_->valueFont);
    picture_->setPixmap(resources_->picture);
  }
  connect(ok_, &QPushButton::clicked, this, &CReminderAlarmWnd::OnDismiss);
}

void CReminderAlarmWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int r = width();
  const int b = height();
  title_->setGeometry(QRect(QPoint(8, 10), QPoint(r - 8, 24)));
  timeLabel_->setGeometry(QRect(QPoint(24, 30), QPoint(59, 44)));
  picture_->setGeometry(QRect(QPoint(r - 97, 15), QPoint(r - 65, 47)));
  time_->setGeometry(QRect(QPoint(60, 30), QPoint(r - 105, 44)));
  noteLabel_->setGeometry(QRect(QPoint(24, 50), QPoint(59, 64)));
  note_->setGeometry(QRect(QPoint(60, 50), QPoint(r - 18, 100)));
  ok_->setGeometry(QRect(QPoint(r / 2 - 31, b - 38), QPoint(r / 2 + 31, b - 16)));
}

void CReminderAlarmWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, 1, width(), height()), colorRef(kDialogBackground));
}

void CReminderAlarmWnd::UpdateTexts() {
  title_->setText(QString::fromStdString(reminder_->name));
  timeLabel_->setText("Time : ");
  time_->setText(QString::fromStdString(AlarmTimeText(reminder_->fireTime)));
  noteLabel_->setText("Note : ");
  note_->setPlainText(QString::fromStdString(reminder_->note));
}

void CReminderAlarmWnd::MakeTopmost() {
  show();
  raise();
}

void CReminderAlarmWnd::OnDismiss() {
  if (dismiss_) dismiss_(this);
}

void CReminderAlarmWnd::closeEvent(QCloseEvent* event) {
  // The caption's close glyph dismisses through the owner like OK.
  event->ignore();
  OnDismiss();
}

}  // namespace quorix::reminders::windows
