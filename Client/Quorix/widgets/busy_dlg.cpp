#include "Client/Quorix/widgets/busy_dlg.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionFrame>

#include "Client/Quorix/widgets/dialog_units.h"
#include "Client/Quorix/widgets/numbered_timers.h"

namespace quorix::widgets {

QPointer<QWidget> CBusyDlg::mainWindow_;

CBusyDlg& CBusyDlg::instance() {
  // Never deleted: the one window lives as long as the program.
  static QPointer<CBusyDlg> one;
  if (one == nullptr) one = new CBusyDlg;
  return *one;
}

void CBusyDlg::SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

CBusyDlg::CBusyDlg() : QDialog(nullptr) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setModal(false);
  const QFont font = dialogFont();
  setFont(font);
  setFixedSize(dialogUnitsToPixels(font, QRect(0, 0, 144, 46)).size());
  auto* text = new QLabel(QStringLiteral("Please wait while Quorix is processing..."), this);
  text->setGeometry(dialogUnitsToPixels(font, QRect(6, 7, 134, 8)));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("1188"));
  progress_->setGeometry(dialogUnitsToPixels(font, QRect(5, 24, 130, 8)));
  progress_->setTextVisible(false);
  timers_ = new NumberedTimers([this](int id) { OnTimer(id); }, this);
}

void CBusyDlg::Begin() {
  const int before = count_++;
  if (before != 0 || created_) return;
  if (mainWindow_ != nullptr && parentWidget() != mainWindow_) setParent(mainWindow_, windowFlags());
  progress_->setRange(0, 10);
  progress_->setValue(0);
  timers_->SetTimer(kProgressTimer, kProgressPeriodMs);
  show();
  raise();
  created_ = true;
}

void CBusyDlg::End() {
  if (count_ == 0) return;
  if (--count_ != 0 || !created_) return;
  timers_->KillTimer(kProgressTimer);
  hide();
  created_ = false;
}

bool CBusyDlg::timerRunning() const { return timers_->isRunning(kProgressTimer); }

void CBusyDlg::OnTimer(int id) {
  if (id == kProgressTimer && isVisible()) progress_->setValue(progress_->value() % 10 + 1);
}

void CBusyDlg::closeEvent(QCloseEvent* event) {
  // Only the last End closes the window.
  if (created_) event->ignore();
}

void CBusyDlg::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // The raised frame of a dialog without a caption.
  QPainter painter(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.rect = rect();
  frame.lineWidth = 2;
  frame.midLineWidth = 0;
  frame.state |= QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
}

}  // namespace quorix::widgets
