#include "Server/Windows/QuorixServer/core/tray_icon.h"

#include <cstdio>

namespace quorix::server {

namespace {
constexpr std::size_t kMaxTipLength = 63;
}  // namespace

void HeadlessTray::show(int icon, std::string_view tip) {
  std::lock_guard<std::mutex> lock(mutex_);
  shown_ = true;
  icon_ = icon;
  tip_ = std::string(tip.substr(0, kMaxTipLength));
  std::fprintf(stderr, "%s\n", tip_.c_str());
  std::fflush(stderr);
}

bool HeadlessTray::AddTrayIcon(int icon, std::string_view tip) {
  show(icon, tip);
  return true;
}

bool HeadlessTray::ModifyIcon(int icon, std::string_view tip) {
  show(icon, tip);
  return true;
}

void HeadlessTray::DeleteTrayIcon() {
  std::lock_guard<std::mutex> lock(mutex_);
  shown_ = false;
}

bool HeadlessTray::shown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

int HeadlessTray::icon() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return icon_;
}

std::string HeadlessTray::tip() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tip_;
}

}  // namespace quorix::server
