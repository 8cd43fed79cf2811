// The PCs whose message socket did not answer a delivery in time: the
// connection was not taken within the connect time-out, or what was sent
// was not taken as the send's progress demands (or the PC could not be
// reached at all). Such a PC gets no new attempt while it is marked:
// whatever is for it (new notes, the notes queued in its lane behind the
// one that timed out, delivery reports) fails at once, and the notes stay
// in the undelivered-note store for it. So a PC that takes connections and
// never reads them, or never takes them, costs one delivery's time-out,
// not one per note.
//
// A mark ends when the PC announces itself (CLI_FINDSERVER, CLIENT_STATUS,
// PENDING_NOTE), whose forwarding pass then delivers what waits; a delivery
// that began before the PC's last announcement and then timed out sets no
// mark, so that it cannot stop the pass the announcement asked for. A mark
// also ends when
// it has lasted the pause of the relay settings: then a forwarding pass is
// asked for, which tries the PC once more (one attempt, one time-out), so
// a PC that was only busy for a while gets its notes without having to
// announce itself again.
//
// Marks are kept by PC name without regard to case; every member may be
// called from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quorix::server {

struct ServerContext;

class SilentPcs {
 public:
  using Clock = std::chrono::steady_clock;

  // Marks the PC for a delivery that began at attemptBegan; true when it
  // was not marked yet and has not announced itself since attemptBegan.
  bool markSilent(const std::string& pcName, Clock::time_point attemptBegan, Clock::time_point now);
  // The PC announced itself at now: its mark ends; true when it had one.
  bool announced(const std::string& pcName, Clock::time_point now);
  bool isSilent(const std::string& pcName) const;
  // Ends the PC's mark; true when it had one.
  bool forget(const std::string& pcName);
  // Ends the marks that have lasted at least pause at now: their PCs.
  std::vector<std::string> takeLapsed(Clock::time_point now, Clock::duration pause);
  std::size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Clock::time_point> marked_;     // lower-case name -> when marked
  std::map<std::string, Clock::time_point> announced_;  // lower-case name -> last announcement
};

// The PC announced itself: its mark, if any, ends (logged to server.log).
void PcAnnounced(ServerContext& context, const std::string& pcName);

// The marks whose pause is over end, and each of their PCs gets a
// forwarding pass when the store holds notes for it. Called now and then
// (the server's 30-second timer).
void RetrySilentPcs(ServerContext& context);

}  // namespace quorix::server
