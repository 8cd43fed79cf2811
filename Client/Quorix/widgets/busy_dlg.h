// CBusyDlg: the client's one please-wait window, opened and closed around
// long work. Begin and End pair up and nest: only the outermost pair shows
// and closes the window, so work that calls other busy work shows one
// window throughout. While shown, the window stays on top, its progress bar
// moves through positions 1 to 10 once a second (timer 400, every 100 ms),
// and Enter, Escape and closing requests do not close it.
#pragma once

#include <QDialog>
#include <QPointer>

class QProgressBar;

namespace quorix::widgets {

class NumberedTimers;

class CBusyDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kProgressTimer = 400;
  static constexpr int kProgressPeriodMs = 100;

  // The one global busy window, made at first use.
  static CBusyDlg& instance();
  // The window the busy window is centred on while it shows (the main
  // window); null for none.
  static void SetMainWindow(QWidget* mainWindow);

  // Adds one to the nesting count; the first Begin shows the window.
  void Begin();
  // Takes one from the count; the End that brings it to 0 closes the window.
  // An End without a Begin does nothing.
  void End();

  int nestingCount() const { return count_; }
  bool isCreated() const { return created_; }
  QProgressBar* progressBar() const { return progress_; }
  bool timerRunning() const;
  void OnTimer(int id);

  void accept() override {}
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CBusyDlg();

  QProgressBar* progress_ = nullptr;
  NumberedTimers* timers_ = nullptr;
  int count_ = 0;
  bool created_ = false;
  static QPointer<QWidget> mainWindow_;
};

}  // namespace quorix::widgets
