#include "device_events.h"

#include <libudev.h>
#include <poll.h>

#include <cerrno>
#include <vector>

namespace quorix::hardware {

// The udev handles a watch holds, let go with it. Named outside the
// unnamed namespace: the watch's own structure holds them.
namespace device_event_handles {
struct UdevUnref {
  void operator()(udev* context) const { udev_unref(context); }
};
struct MonitorUnref {
  void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
};
using MonitorPointer = std::unique_ptr<udev_monitor, MonitorUnref>;
}  // namespace device_event_handles

using device_event_handles::MonitorPointer;
using device_event_handles::UdevUnref;

namespace {

// The most events one question takes from one monitor; a longer queue is a
// change in any case, and the rest waits for the next question.
constexpr int kMostEventsPerQuestion = 1024;

// A monitor of the named source ("kernel" or "udev") that passes only the
// subsystems' events; null when it cannot be made.
MonitorPointer openMonitor(udev* context, const char* source, const std::vector<std::string>& subsystems) {
  MonitorPointer monitor(udev_monitor_new_from_netlink(context, source));
  if (!monitor) return nullptr;
  for (const std::string& subsystem : subsystems) {
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), subsystem.c_str(), nullptr) < 0) {
      return nullptr;
    }
  }
  if (udev_monitor_enable_receiving(monitor.get()) < 0 || udev_monitor_get_fd(monitor.get()) < 0) return nullptr;
  return monitor;
}

// Takes what the monitor's socket holds, without waiting; true when an event
// of a watched subsystem was among it, events were lost, or more were queued
// than one question takes.
bool drainFoundDeviceChange(udev_monitor* monitor) {
  bool changed = false;
  for (int taken = 0; taken < kMostEventsPerQuestion; ++taken) {
    pollfd ready{udev_monitor_get_fd(monitor), POLLIN, 0};
    const int polled = ::poll(&ready, 1, 0);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return changed;
    errno = 0;
    if (udev_device* device = udev_monitor_receive_device(monitor)) {
      udev_device_unref(device);
      changed = true;
    } else if (errno == ENOBUFS) {
      changed = true;  // the queue overflowed: what was lost may have been a change
    }
    // Otherwise the message was not a watched one (another subsystem, a
    // sender that is not trusted): passed over.
  }
  return true;
}

}  // namespace

struct DeviceEventWatch::Monitors {
  std::unique_ptr<udev, UdevUnref> context;
  std::vector<MonitorPointer> monitors;
};

const std::vector<std::string>& inventorySubsystems() {
  static const std::vector<std::string> subsystems = {"pci", "usb", "pnp", "block", "cpu"};
  return subsystems;
}

DeviceEventWatch::DeviceEventWatch(std::vector<std::string> subsystems) : subsystems_(std::move(subsystems)) {}

DeviceEventWatch::~DeviceEventWatch() = default;

std::optional<std::uint64_t> DeviceEventWatch::generation() {
  std::lock_guard lock(mutex_);
  if (!opened_) {
    opened_ = true;
    auto made = std::make_unique<Monitors>();
    made->context.reset(udev_new());
    if (made->context) {
      for (const char* source : {"kernel", "udev"}) {
        if (MonitorPointer monitor = openMonitor(made->context.get(), source, subsystems_)) {
          made->monitors.push_back(std::move(monitor));
        }
      }
    }
    if (!made->monitors.empty()) monitors_ = std::move(made);
    return monitors_ ? std::optional<std::uint64_t>(generation_) : std::nullopt;
  }
  if (!monitors_) return std::nullopt;
  // Most questions find nothing queued: one look at every monitor at once
  // tells so.
  std::vector<pollfd> queued;
  for (const MonitorPointer& monitor : monitors_->monitors) queued.push_back({udev_monitor_get_fd(monitor.get()), POLLIN, 0});
  int polled = ::poll(queued.data(), queued.size(), 0);
  for (int retries = 0; polled < 0 && errno == EINTR && retries < 8; ++retries) polled = ::poll(queued.data(), queued.size(), 0);
  if (polled == 0) return generation_;
  bool changed = false;
  // Every monitor is drained, also after one found a change, so that the
  // same events do not count again at the next question.
  for (const MonitorPointer& monitor : monitors_->monitors) {
    if (drainFoundDeviceChange(monitor.get())) changed = true;
  }
  if (changed) ++generation_;
  return generation_;
}

}  // namespace quorix::hardware
