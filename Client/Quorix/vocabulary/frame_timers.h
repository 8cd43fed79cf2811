// The main frame's timers: ids and periods. The frame keeps a map from these
// ids to running timers, so starting an id that runs restarts it.
#pragma once

namespace quorix::client {

enum FrameTimerId : int {
  IDT_DISCOVERY_RETRY = 1,
  IDT_SERVER_WATCHDOG = 2,
  IDT_STARTUP = 3,
  IDT_PROGRESS = 4,
  IDT_CHRONIVO_FETCH = 5,
  IDT_TIME_SYNC_WATCHDOG = 6,
  IDT_WORLD_CLOCK_TIP = 7,
  IDT_REMINDER_CHECK = 80,
  IDT_REMINDER_REBUILD = 81,
  IDT_REMINDER_REBUILD_LATE = 82,
  IDT_REMINDER_CHECK_CATCHUP = 83,
};

inline constexpr int kDiscoveryRetryMs = 10'000;
inline constexpr int kServerWatchdogMs = 25'000;
inline constexpr int kStartupMs = 2'000;
inline constexpr int kProgressMs = 500;
inline constexpr int kChronivoFirstFetchMs = 2'100;
inline constexpr int kChronivoFetchMs = 900'000;
inline constexpr int kTimeSyncWatchdogMs = 150'000;
inline constexpr int kWorldClockTipMs = 600'000;
inline constexpr int kReminderCheckMs = 20'000;
inline constexpr int kReminderRebuildMs = 1'800'000;
inline constexpr int kReminderRebuildLateMs = 60'000;
inline constexpr int kReminderCheckCatchupMs = 5'000;
// How often the status bar's lock-key panes are brought up to date.
inline constexpr int kKeyIndicatorPeriodMs = 500;

// Starts and stops the frame's timers from any thread. The frame's own
// implementation hands the request to its UI thread; tests record it.
class FrameTimers {
 public:
  virtual ~FrameTimers() = default;
  virtual void setTimer(int id, int periodMs) = 0;
  virtual void killTimer(int id) = 0;
};

}  // namespace quorix::client
