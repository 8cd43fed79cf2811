// Timers known by the numbers their window gives them, as a window's timers
// are: SetTimer starts (or restarts) the timer with that number, KillTimer
// stops it, and each expiry calls the handler with the number. The timers run
// on the thread of the object that owns them.
#pragma once

#include <QObject>
#include <functional>
#include <map>

namespace quorix::widgets {

class NumberedTimers : public QObject {
 public:
  explicit NumberedTimers(std::function<void(int)> onTimer, QObject* parent = nullptr);

  // Starts the timer `id` with the period, stopping it first when it runs.
  void SetTimer(int id, int periodMs);
  // Stops the timer; nothing when it does not run.
  void KillTimer(int id);
  bool isRunning(int id) const { return byNumber_.count(id) != 0; }
  // The period of a running timer; 0 when it does not run.
  int period(int id) const;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  struct Running {
    int qtId;
    int periodMs;
  };
  std::function<void(int)> onTimer_;
  std::map<int, Running> byNumber_;
};

}  // namespace quorix::widgets
