#include "Server/Windows/QuorixServer/core/program_end.h"

#include <cstdio>

#include "Platform/processes/process.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"

namespace quorix::server {

ProgramEnd::ProgramEnd(ServerContext& context, ServerCore& core, std::chrono::milliseconds grace,
                       std::function<void()> endProcess)
    : context_(context), core_(core), grace_(grace), endProcess_(std::move(endProcess)) {
  if (!endProcess_) {
    endProcess_ = [] {
      std::fflush(stderr);
      platform::exitProcessNow(0);
    };
  }
}

ProgramEnd::~ProgramEnd() { finished(); }

void ProgramEnd::armDeadline() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (armed_ || finished_) return;
  armed_ = true;
  deadline_ = std::thread([this] {
    std::unique_lock<std::mutex> waiting(mutex_);
    if (changed_.wait_for(waiting, grace_, [this] { return finished_; })) return;
    waiting.unlock();
    endProcess_();
  });
}

void ProgramEnd::begin(Announce announce) {
  armDeadline();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (begun_) return;
    begun_ = true;
  }
  if (announce == Announce::Yes) {
    core_.AnnounceExit();
    return;
  }
  if (TrayIcon* tray = context_.tray) tray->DeleteTrayIcon();
  releaseInstanceLock(context_);
  context_.state.beginStopping();
}

void ProgramEnd::finished() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
  if (deadline_.joinable() && deadline_.get_id() != std::this_thread::get_id()) deadline_.join();
}

}  // namespace quorix::server
