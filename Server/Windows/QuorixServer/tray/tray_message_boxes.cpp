#include "Server/Windows/QuorixServer/tray/tray_message_boxes.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <future>
#include <memory>

namespace quorix::server::tray {

namespace {

QMessageBox* makeBox(const QString& text, const QString& caption, const platform::MessageBoxStyle& style) {
  auto* box = new QMessageBox;
  box->setWindowTitle(caption);
  box->setText(text);
  switch (style.icon) {
    case platform::MessageBoxIcon::Stop: box->setIcon(QMessageBox::Critical); break;
    case platform::MessageBoxIcon::Information: box->setIcon(QMessageBox::Information); break;
    case platform::MessageBoxIcon::Question: box->setIcon(QMessageBox::Question); break;
    case platform::MessageBoxIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case platform::MessageBoxIcon::None: break;
  }
  // A system-modal box stays above every other window.
  if (style.systemModal) box->setWindowFlag(Qt::WindowStaysOnTopHint);
  switch (style.buttons) {
    case platform::MessageBoxButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case platform::MessageBoxButtons::YesNo:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box->setDefaultButton(style.secondButtonIsDefault ? QMessageBox::No : QMessageBox::Yes);
      break;
    case platform::MessageBoxButtons::OkCancel:
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box->setDefaultButton(style.secondButtonIsDefault ? QMessageBox::Cancel : QMessageBox::Ok);
      break;
  }
  return box;
}

platform::MessageBoxAnswer answerOf(int button) {
  switch (button) {
    case QMessageBox::Yes: return platform::MessageBoxAnswer::Yes;
    case QMessageBox::No: return platform::MessageBoxAnswer::No;
    case QMessageBox::Cancel: return platform::MessageBoxAnswer::Cancel;
    default: return platform::MessageBoxAnswer::Ok;
  }
}

QString textOf(std::string_view text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

QString captionOf(std::string_view caption) {
  return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

}  // namespace

platform::MessageBoxAnswer TrayMessageBoxes::showModal(const QString& text, const QString& caption,
                                                       const platform::MessageBoxStyle& style) {
  QMessageBox* box = makeBox(text, caption, style);
  ++open_;
  const int pressed = box->exec();
  delete box;
  boxClosed();
  return answerOf(pressed);
}

platform::MessageBoxAnswer TrayMessageBoxes::show(std::string_view text, std::string_view caption,
                                                  const platform::MessageBoxStyle& style) {
  const QString qtext = textOf(text);
  const QString qcaption = captionOf(caption);
  if (QThread::currentThread() == home_->thread()) return showModal(qtext, qcaption, style);
  ++open_;
  QMetaObject::invokeMethod(
      home_,
      [this, qtext, qcaption, style] {
        QMessageBox* box = makeBox(qtext, qcaption, style);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, [this] { boxClosed(); });
        box->show();
      },
      Qt::QueuedConnection);
  return platform::defaultAnswer(style);
}

platform::MessageBoxAnswer TrayMessageBoxes::AnsweredBoxes::show(std::string_view text, std::string_view caption,
                                                                 const platform::MessageBoxStyle& style) {
  TrayMessageBoxes& boxes = owner_;
  const QString qtext = textOf(text);
  const QString qcaption = captionOf(caption);
  if (QThread::currentThread() == boxes.home_->thread()) return boxes.showModal(qtext, qcaption, style);
  auto answer = std::make_shared<std::promise<platform::MessageBoxAnswer>>();
  std::future<platform::MessageBoxAnswer> answered = answer->get_future();
  ++boxes.open_;
  QMetaObject::invokeMethod(
      boxes.home_,
      [&boxes, qtext, qcaption, style, answer] {
        QMessageBox* box = makeBox(qtext, qcaption, style);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, [&boxes, box, answer] {
          answer->set_value(answerOf(box->standardButton(box->clickedButton())));
          boxes.boxClosed();
        });
        box->show();
      },
      Qt::QueuedConnection);
  return answered.get();
}

void TrayMessageBoxes::whenNoBoxesAreUp(std::function<void()> then) {
  if (open_.load() == 0) {
    then();
    return;
  }
  waiting_.push_back(std::move(then));
}

void TrayMessageBoxes::boxClosed() {
  if (--open_ > 0) return;
  std::vector<std::function<void()>> ready;
  ready.swap(waiting_);
  for (const std::function<void()>& then : ready) then();
}

}  // namespace quorix::server::tray
