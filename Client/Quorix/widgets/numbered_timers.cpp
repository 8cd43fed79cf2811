#include "Client/Quorix/widgets/numbered_timers.h"

#include <QTimerEvent>

namespace quorix::widgets {

NumberedTimers::NumberedTimers(std::function<void(int)> onTimer, QObject* parent)
    : QObject(parent), onTimer_(std::move(onTimer)) {}

void NumberedTimers::SetTimer(int id, int periodMs) {
  KillTimer(id);
  const int qtId = startTimer(periodMs, Qt::CoarseTimer);
  if (qtId != 0) byNumber_[id] = {qtId, periodMs};
}

void NumberedTimers::KillTimer(int id) {
  const auto it = byNumber_.find(id);
  if (it == byNumber_.end()) return;
  killTimer(it->second.qtId);
  byNumber_.erase(it);
}

int NumberedTimers::period(int id) const {
  const auto it = byNumber_.find(id);
  return it == byNumber_.end() ? 0 : it->second.periodMs;
}

void NumberedTimers::timerEvent(QTimerEvent* event) {
  for (const auto& [number, running] : byNumber_) {
    if (running.qtId == event->timerId()) {
      const int id = number;  // the handler may stop or restart this timer
      onTimer_(id);
      return;
    }
  }
  QObject::timerEvent(event);
}

}  // namespace quorix::widgets
