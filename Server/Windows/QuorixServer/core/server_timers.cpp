#include "Server/Windows/QuorixServer/core/server_timers.h"

#include <array>
#include <cerrno>
#include <system_error>

#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/core/exec_list.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/silent_pcs.h"

namespace quorix::server {

void TimerHandle(ServerContext& context, int id) {
  if (context.state.stopping()) return;
  switch (id) {
    case kServTimer:
      if (SendBroadcastMessage(context, SERVERUP, context.endpoints.clientUdpPort, kBroadcastAddress) != 0) {
        WriteErrorLog(context, quotedFunction("TimerHandle"), "SERVERUP Broadcast error", "");
      }
      return;
    case kExecTimer:
      // The walk may wait on a PC's message socket; it never holds up the timers.
      if (!context.execWalker.start(context)) {
        ReportFailure(context, "TimerHandle", "CreateThread() failed for ExecListUpdation", "", kSeverityFatalSetup,
                      EAGAIN);
      }
      return;
    case kSystemTimeTimer:
      if (context.settings.current().timeSyncOption == 1) SendTimeToAllClients(context);
      return;
    case kMgrTimer:
      // PCs that did not answer a delivery are tried again once their pause is over.
      RetrySilentPcs(context);
      return;
    default:
      return;
  }
}

void ServerTimers::SetupTimer(const TimerPeriods& periods) {
  try {
    thread_ = std::thread([this, periods] { run(periods); });
  } catch (const std::system_error& error) {
    ReportFailure(context_, "SetupTimer", "Unable to set serv timer", "", kSeverityFatalSetup, error.code().value());
  }
}

void ServerTimers::run(TimerPeriods periods) {
  using Clock = std::chrono::steady_clock;
  struct Timer {
    int id;
    std::chrono::milliseconds period;
    Clock::time_point due;
  };
  const Clock::time_point start = Clock::now();
  std::array<Timer, 4> timers = {{{kServTimer, periods.serverUp, start + periods.serverUp},
                                  {kMgrTimer, periods.manager, start + periods.manager},
                                  {kExecTimer, periods.exec, start + periods.exec},
                                  {kSystemTimeTimer, periods.systemTime, start + periods.systemTime}}};
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    Timer* next = &timers[0];
    for (Timer& timer : timers) {
      if (timer.due < next->due) next = &timer;
    }
    if (wake_.wait_until(lock, next->due, [&] { return stopping_; })) break;
    if (Clock::now() < next->due) continue;
    next->due += next->period;
    lock.unlock();
    TimerHandle(context_, next->id);
    lock.lock();
  }
}

void ServerTimers::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace quorix::server
