#include "Client/Quorix/app/qt_message_boxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>
#include <string>

namespace quorix::client {

bool haveDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

platform::MessageBoxAnswer QtMessageBoxes::show(std::string_view text, std::string_view caption,
                                                const platform::MessageBoxStyle& style) {
  if (!haveDisplay()) return platform::HeadlessMessageBoxes().show(text, caption, style);
  // A box is a window: one asked for on another thread is shown by the UI
  // thread, and this thread waits for its answer.
  QCoreApplication* application = QCoreApplication::instance();
  if (application != nullptr && QThread::currentThread() != application->thread()) {
    platform::MessageBoxAnswer answer = platform::defaultAnswer(style);
    const std::string textCopy(text), captionCopy(caption);
    QMetaObject::invokeMethod(
        application, [&] { answer = show(textCopy, captionCopy, style); }, Qt::BlockingQueuedConnection);
    return answer;
  }
  QMessageBox box;
  box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  box.setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
  switch (style.icon) {
    case platform::MessageBoxIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case platform::MessageBoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case platform::MessageBoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    case platform::MessageBoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case platform::MessageBoxIcon::None: break;
  }
  if (style.systemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  switch (style.buttons) {
    case platform::MessageBoxButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case platform::MessageBoxButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(style.secondButtonIsDefault ? QMessageBox::No : QMessageBox::Yes);
      break;
    case platform::MessageBoxButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(style.secondButtonIsDefault ? QMessageBox::Cancel : QMessageBox::Ok);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return platform::MessageBoxAnswer::Yes;
    case QMessageBox::No: return platform::MessageBoxAnswer::No;
    case QMessageBox::Cancel: return platform::MessageBoxAnswer::Cancel;
    default: return platform::MessageBoxAnswer::Ok;
  }
}

}  // namespace quorix::client
