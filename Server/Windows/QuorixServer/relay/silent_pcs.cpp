#include "Server/Windows/QuorixServer/relay/silent_pcs.h"

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"

namespace quorix::server {

namespace {

// Announcements are remembered for as long as a delivery that began before
// one may still be under way; beyond this many names the older ones go.
constexpr std::size_t kMostAnnouncementsKept = 4096;
constexpr std::chrono::hours kAnnouncementKept{1};

}  // namespace

bool SilentPcs::markSilent(const std::string& pcName, Clock::time_point attemptBegan, Clock::time_point now) {
  const std::string name = LowerCaseName(pcName);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto announcement = announced_.find(name);
  if (announcement != announced_.end() && announcement->second >= attemptBegan) return false;
  return marked_.emplace(name, now).second;
}

bool SilentPcs::announced(const std::string& pcName, Clock::time_point now) {
  const std::string name = LowerCaseName(pcName);
  std::lock_guard<std::mutex> lock(mutex_);
  if (announced_.size() >= kMostAnnouncementsKept) {
    std::erase_if(announced_, [&](const auto& entry) { return now - entry.second >= kAnnouncementKept; });
  }
  if (announced_.size() < kMostAnnouncementsKept || announced_.count(name) != 0) announced_[name] = now;
  return marked_.erase(name) != 0;
}

bool SilentPcs::isSilent(const std::string& pcName) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return marked_.count(LowerCaseName(pcName)) != 0;
}

bool SilentPcs::forget(const std::string& pcName) {
  std::lock_guard<std::mutex> lock(mutex_);
  return marked_.erase(LowerCaseName(pcName)) != 0;
}

std::vector<std::string> SilentPcs::takeLapsed(Clock::time_point now, Clock::duration pause) {
  std::vector<std::string> lapsed;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto each = marked_.begin(); each != marked_.end();) {
    if (now - each->second >= pause) {
      lapsed.push_back(each->first);
      each = marked_.erase(each);
    } else {
      ++each;
    }
  }
  return lapsed;
}

std::size_t SilentPcs::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return marked_.size();
}

void PcAnnounced(ServerContext& context, const std::string& pcName) {
  if (!context.silentPcs.announced(pcName, SilentPcs::Clock::now())) return;
  WriteMsgLog(context, EventLog::Server, "PcAnnounced",
              "Deliveries to " + escapeLogText(pcName) + " resumed: it announced itself\n");
}

void RetrySilentPcs(ServerContext& context) {
  if (context.state.stopping()) return;
  for (const std::string& pcName : context.silentPcs.takeLapsed(SilentPcs::Clock::now(), context.relay.silentPause)) {
    WriteMsgLog(context, EventLog::Server, "RetrySilentPcs",
                "Deliveries to " + escapeLogText(pcName) + " tried again after a pause\n");
    ScheduleUnSentMessage(context, pcName);
  }
}

}  // namespace quorix::server
