#include "Client/Quorix/widgets/wait_sign.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace quorix::widgets {

CWaitSign::CWaitSign(const QString& text, QWidget* parent, QWidget* window)
    : QWidget(parent), text_(new QLabel(text, this)), bar_(new QProgressBar(this)), window_(window) {
  // No range: the bar moves for as long as it shows.
  bar_->setRange(0, 0);
  bar_->setTextVisible(false);
  bar_->setMaximumHeight(12);
  bar_->setMinimumWidth(80);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(text_);
  layout->addWidget(bar_, 1);
  hide();
}

void CWaitSign::start() {
  show();
  if (waiting_) return;
  waiting_ = true;
  if (QWidget* target = window_ != nullptr ? window_.data() : window()) target->setCursor(Qt::BusyCursor);
}

void CWaitSign::stop() {
  if (!waiting_) return;
  waiting_ = false;
  hide();
  if (QWidget* target = window_ != nullptr ? window_.data() : window()) target->unsetCursor();
}

}  // namespace quorix::widgets
