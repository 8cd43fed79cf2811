#include "Client/Quorix/app/qt_message_boxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QWindow>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/box_owner.h"
#include "Client/Quorix/widgets/window_worked_in.h"

namespace quorix::client {
namespace {

// Boxes asked for on other threads wait for the UI thread's answer, or until
// the application's event loop has ended: after that no box is shown there
// any more, and a thread that the UI thread waits for (a worker joined while
// the frame goes) must not wait on it in turn.
struct CrossThreadBoxes {
  std::mutex mutex;
  std::condition_variable changed;
  bool loopEnded = false;
};

CrossThreadBoxes& crossThreadBoxes() {
  static CrossThreadBoxes boxes;
  return boxes;
}

struct PendingBox {
  bool answered = false;
  platform::MessageBoxAnswer answer = platform::MessageBoxAnswer::Ok;
};

bool canStandOn(const QWidget* window) {
  return window != nullptr && window->isVisible() && window->windowType() != Qt::Popup &&
         window->windowType() != Qt::ToolTip;
}

// The window a box stands on: the window whose command shows it, else the
// active one, or, while a dialog that has just closed hands the keyboard
// back, the one the user worked in last. None when it is gone (the box then
// stands alone).
QWidget* windowWorkedIn() {
  if (QWidget* owner = widgets::BoxOwner::current(); canStandOn(owner)) return owner;
  QWidget* active = QApplication::activeWindow();
  if (canStandOn(active)) return active;
  QWidget* last = widgets::CWindowWorkedIn::last();
  return canStandOn(last) ? last : nullptr;
}

platform::MessageBoxAnswer showOnThisThread(std::string_view text, std::string_view caption,
                                            const platform::MessageBoxStyle& style) {
  // The box stands on the window the user works in, as its dialogs do: the
  // window manager keeps it in front of that window and leaves that window
  // where it was. Once the box is answered the window the person worked in
  // is in front again with the keyboard (CWindowWorkedIn). Either may go
  // while the box is open (the box is freed with its window).
  const QPointer<QWidget> owner = windowWorkedIn();
  const QPointer<QMessageBox> shown = new QMessageBox(owner);
  QMessageBox& box = *shown;
  box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  box.setText(client::fromCp1252OrUtf8(text));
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
  const int chosen = box.exec();
  delete shown.data();
  switch (chosen) {
    case QMessageBox::Yes: return platform::MessageBoxAnswer::Yes;
    case QMessageBox::No: return platform::MessageBoxAnswer::No;
    case QMessageBox::Cancel: return platform::MessageBoxAnswer::Cancel;
    default: return platform::MessageBoxAnswer::Ok;
  }
}

// Hands the box to the UI thread and waits for its answer. Once the event
// loop has ended the box is logged instead and takes its default answer.
platform::MessageBoxAnswer showOnUiThread(QCoreApplication* application, std::string_view text,
                                          std::string_view caption, const platform::MessageBoxStyle& style) {
  CrossThreadBoxes& shared = crossThreadBoxes();
  auto pending = std::make_shared<PendingBox>();
  {
    std::lock_guard lock(shared.mutex);
    if (shared.loopEnded) return platform::HeadlessMessageBoxes().show(text, caption, style);
  }
  QMetaObject::invokeMethod(
      application,
      [pending, textCopy = std::string(text), captionCopy = std::string(caption), style] {
        CrossThreadBoxes& boxes = crossThreadBoxes();
        {
          // The asking thread has already logged it.
          std::lock_guard lock(boxes.mutex);
          if (boxes.loopEnded) return;
        }
        const platform::MessageBoxAnswer answer = showOnThisThread(textCopy, captionCopy, style);
        std::lock_guard lock(boxes.mutex);
        pending->answer = answer;
        pending->answered = true;
        boxes.changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(shared.mutex);
  shared.changed.wait(lock, [&] { return pending->answered || shared.loopEnded; });
  if (pending->answered) return pending->answer;
  lock.unlock();
  return platform::HeadlessMessageBoxes().show(text, caption, style);
}

}  // namespace

QtMessageBoxes::QtMessageBoxes() {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, [this] { EndOfEventLoop(); });
  }
  widgets::CWindowWorkedIn::follow();
}

void QtMessageBoxes::EndOfEventLoop() {
  CrossThreadBoxes& boxes = crossThreadBoxes();
  std::lock_guard lock(boxes.mutex);
  boxes.loopEnded = true;
  boxes.changed.notify_all();
}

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
  if (application == nullptr) return platform::HeadlessMessageBoxes().show(text, caption, style);
  if (QThread::currentThread() != application->thread()) return showOnUiThread(application, text, caption, style);
  return showOnThisThread(text, caption, style);
}

}  // namespace quorix::client
