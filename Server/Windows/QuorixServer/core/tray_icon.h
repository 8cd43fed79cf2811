// What the server shows in its tray: an icon and a tip of at most 63
// characters. The program runs headless: its tray keeps the state and
// reports each change on stderr, so the start-up's progress
// ("QuorixServer: Ready") stays visible.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace quorix::server {

inline constexpr int kIconStarting = 106;  // starting up, discovering
inline constexpr int kIconReady = 101;

inline constexpr const char* kTipStartingUp = "QuorixServer: Starting Up";
inline constexpr const char* kTipDiscovering = "QuorixServer: Discovering Network...";
inline constexpr const char* kTipReady = "QuorixServer: Ready";

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual bool AddTrayIcon(int icon, std::string_view tip) = 0;
  virtual bool ModifyIcon(int icon, std::string_view tip) = 0;
  virtual void DeleteTrayIcon() = 0;
  // The tip shown now (the last one set).
  virtual std::string tip() const = 0;
};

class HeadlessTray final : public TrayIcon {
 public:
  bool AddTrayIcon(int icon, std::string_view tip) override;
  bool ModifyIcon(int icon, std::string_view tip) override;
  void DeleteTrayIcon() override;

  bool shown() const;
  int icon() const;
  std::string tip() const override;

 private:
  void show(int icon, std::string_view tip);

  mutable std::mutex mutex_;
  bool shown_ = false;
  int icon_ = 0;
  std::string tip_;
};

}  // namespace quorix::server
