#include "Client/Quorix/companions/companion_event_thread.h"

#include "Client/Quorix/settings/client_log.h"

namespace quorix::client {

bool CompanionEventThread::start(std::string_view name, std::function<void()> onSet) {
  if (running()) return false;
  if (!event_.open(name).ok()) return false;
  onSet_ = std::move(onSet);
  ending_.store(false);
  thread_ = std::thread([this] { run(); });
  return true;
}

void CompanionEventThread::run() {
  for (;;) {
    const platform::EventStatus waited = event_.waitUntilSet();
    wakeUps_.fetch_add(1);
    if (ending_.load()) return;
    if (waited.code == platform::EventCode::Failed) {
      // The event cannot be waited on: the companion program can no longer
      // reach the client, which goes on without it.
      LogError("Unable to wait for the companion program's event", waited.error);
      return;
    }
    if (onSet_) onSet_();
  }
}

void CompanionEventThread::stop() {
  if (thread_.joinable()) {
    ending_.store(true);
    // The wait ends only when the event is set: this program sets it too.
    // A thread that already ended (its wait failed) is joined at once.
    (void)event_.set();
    thread_.join();
  }
  event_.close();
}

}  // namespace quorix::client
