// The main frame's reminder work, without widgets: compacting the reminder
// file (when it holds room worth reclaiming) and opening it when the frame
// is created, the rebuilds and checks of the pending list on the frame's
// timers and on a change of the system clock, the counting of a due
// reminder, and closing the file when the frame goes.
//
// Times between timer ticks are measured on the clock's absolute time, so a
// daylight-saving change does not look like an hour without checks.
//
// The timers run only while they have something to do (CheckDueIn,
// LateRebuildDue): the check comes at the time of the next occurrence on
// the pending list, and every 20 seconds only while an occurrence is due
// and not yet posted, when the catch-up runs too; the late rebuild comes
// once, 90 seconds after the frame was created, and every minute after that
// only while the pending list cannot be built (the file cannot be opened or
// read). Nothing is missed meanwhile: the pending list looks an hour ahead
// and the 30-minute rebuild runs all the while, every reminder operation
// changes the list (and the frame arms the check again), and a change of
// the system clock (a resume from sleep counts as one) rebuilds the list.
//
// Reports go through the frame, captioned "Quorix":
//   "Unable to allocate memory" at every failed rebuild; "Unable to read
//   reminders" once until a rebuild succeeds again; "Unable to open reminder
//   file" once until the file opens again (the rebuild retries the open
//   every time); a damaged file moved aside once; the records that could not
//   be read (they are passed over, the others still ring) once each, named;
//   a count that could not be written once per run.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Client/Quorix/reminders/reminder_store.h"

namespace quorix::reminders {

// What the frame does for the scheduler. A due reminder reaches it through
// ReminderDueWindow::PostReminderDue, to come back on its own thread.
class ReminderFrame : public ReminderDueWindow {
 public:
  virtual void ShowReminderMessage(const std::string& text) = 0;
};

// The message number of a due reminder (UM_REMINDER_DUE).
inline constexpr int kReminderDueMessage = 0x8B1;

// How a record that could not be read is named to the user: the reminder's
// name and type, or its number when not even its name could be read, or the
// type's number when the type itself is the damaged one.
std::string UnreadableRecordText(const UnreadableRecord& record);

class ReminderScheduler {
 public:
  ReminderScheduler(CReminderStore& store, ReminderFrame& frame, std::string fileName = "Reminders");

  // The frame was created: opens the file and notes the time.
  void OnFrameCreated();
  // The end of start-up (IDT_STARTUP): rebuild, then check.
  void OnStartup();
  // IDT_REMINDER_CHECK, every 20 seconds.
  void OnCheckTimer();
  // IDT_REMINDER_REBUILD, every 30 minutes.
  void OnRebuildTimer();
  // IDT_REMINDER_REBUILD_LATE, every minute: rebuilds once 90 seconds have
  // passed since the frame was created.
  void OnLateRebuildTimer();
  // IDT_REMINDER_CHECK_CATCHUP, every 5 seconds: checks when the last check
  // is a minute old or more.
  void OnCatchupTimer();
  // The system clock was set.
  void OnTimeChange();
  // The counting step of a due reminder: MarkFired's result.
  int CountDue(const ReminderRecord& copy);
  // The frame is going: closes the file.
  void OnFrameDestroyed();

  // Rebuilds the pending list and reports its failures.
  void LoadReminders();

  // How long until the check is due: the time left until the earliest
  // pending occurrence not yet posted (zero when it is due now); nullopt
  // when none is pending.
  std::optional<std::chrono::milliseconds> CheckDueIn() const;
  // Whether the late rebuild is still due: until it has run once, and again
  // while the last rebuild found the file not open or unreadable.
  bool LateRebuildDue() const { return !lateRebuildDone_ || lastRebuildFailed_; }

 private:
  void check();
  void openFile();

  CReminderStore& store_;
  ReminderFrame& frame_;
  std::string fileName_;
  std::int64_t created_ = 0;
  std::int64_t lastCheck_ = 0;
  void reportUnreadableRecords();

  bool lateRebuildDone_ = false;
  bool lastRebuildFailed_ = false;
  bool openFailureShown_ = false;
  bool readFailureShown_ = false;
  bool countFailureShown_ = false;
};

}  // namespace quorix::reminders
