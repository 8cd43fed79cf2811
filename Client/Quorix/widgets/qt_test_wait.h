// Waiting in widget tests: the event loop runs until a condition holds or a
// deadline passes, so that posted events, queued calls and timers are
// delivered while the test waits, and no wait is longer than it needs to be.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace quorix::widgets {

// True as soon as the condition holds (asked at least once); false when it
// still does not once `timeoutMs` have passed.
template <typename Condition>
bool eventuallyInEventLoop(Condition&& condition, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    QCoreApplication::sendPostedEvents();
    if (condition()) return true;
    if (deadline.hasExpired()) return false;
    // Runs the event loop for a few milliseconds: events and timers are
    // delivered meanwhile.
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

}  // namespace quorix::widgets
