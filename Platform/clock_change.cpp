#include "Platform/clock_change.h"

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

#include "Platform/socket.h"

namespace quorix::platform {
namespace {

// Arms the timer for the far future; a setting of the clock cancels it.
bool arm(int timer) {
  itimerspec far{};
  far.it_value.tv_sec = static_cast<time_t>(1) << 40;
  return ::timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) == 0;
}

}  // namespace

ClockChangeWatcher::~ClockChangeWatcher() { stop(); }

bool ClockChangeWatcher::start(std::function<void()> changed, int* error) {
  if (thread_.joinable()) return true;
  const int timer = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer < 0 || !arm(timer)) {
    if (error != nullptr) *error = errno;
    if (timer >= 0) ::close(timer);
    return false;
  }
  changed_ = std::move(changed);
  thread_ = std::thread([this, timer] { run(timer); });
  return true;
}

void ClockChangeWatcher::run(int timer) {
  for (;;) {
    if (waitReadable(timer, &wake_, std::chrono::milliseconds(-1)) != WaitOutcome::Readable) break;
    std::uint64_t expirations = 0;
    // ECANCELED is the news: the clock was set. The timer is armed again.
    if (::read(timer, &expirations, sizeof expirations) < 0 && errno == ECANCELED && changed_) changed_();
    if (!arm(timer)) break;
  }
  ::close(timer);
}

void ClockChangeWatcher::stop() {
  if (!thread_.joinable()) return;
  wake_.raise();
  thread_.join();
}

}  // namespace quorix::platform
