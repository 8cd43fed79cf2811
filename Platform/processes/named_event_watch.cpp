#include "Platform/processes/named_event_watch.h"

#include <cerrno>

namespace quorix::platform {

EventStatus NamedEventWatch::start(std::string_view name, std::function<void()> onSet,
                                   std::function<void(int)> onWaitFailed) {
  if (started_) return {EventCode::Failed, EBUSY};
  if (const EventStatus opened = event_.open(name); !opened.ok()) return opened;
  onSet_ = std::move(onSet);
  onWaitFailed_ = std::move(onWaitFailed);
  if (const int failed = ::pthread_create(&thread_, nullptr, &NamedEventWatch::threadMain, this); failed != 0) {
    event_.close();
    return {EventCode::Failed, failed};
  }
  started_ = true;
  return {};
}

void* NamedEventWatch::threadMain(void* watch) {
  // Cancelled only inside its wait (run enables it there).
  (void)::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
  static_cast<NamedEventWatch*>(watch)->run();
  return nullptr;
}

void NamedEventWatch::run() {
  for (;;) {
    (void)::pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    const EventStatus waited = event_.waitUntilSet();
    (void)::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    if (waited.code == EventCode::Failed) {
      if (onWaitFailed_) onWaitFailed_(waited.error);
      return;
    }
    wakeUps_.fetch_add(1);
    if (onSet_) onSet_();
  }
}

void NamedEventWatch::stop() {
  if (started_) {
    // A cancel asked for while the callback runs takes effect in the next
    // wait; one asked for after a failed wait finds the thread ended.
    (void)::pthread_cancel(thread_);
    (void)::pthread_join(thread_, nullptr);
    started_ = false;
  }
  event_.close();
}

}  // namespace quorix::platform
