// CWaitSign: what a window shows while it waits for the server: a line that
// says what it waits for, beside a bar that keeps moving, and the busy
// pointer over the window. The window goes on answering (it only waits for
// a message from the request's worker).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace quorix::widgets {

class CWaitSign : public QWidget {
  Q_OBJECT
 public:
  // Hidden until start; window is where the busy pointer shows (the sign's
  // own window when null).
  explicit CWaitSign(const QString& text, QWidget* parent = nullptr, QWidget* window = nullptr);

  // Shows the sign and the busy pointer; stop takes both away. Either may
  // be repeated.
  void start();
  void stop();
  bool waiting() const { return waiting_; }
  QProgressBar* bar() const { return bar_; }

 private:
  QLabel* text_;
  QProgressBar* bar_;
  QPointer<QWidget> window_;
  bool waiting_ = false;
};

}  // namespace quorix::widgets
