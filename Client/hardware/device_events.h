// Whether the PC's devices may have changed since the inventory last asked:
// libudev's monitors of the subsystems the inventory reads, drained without
// blocking whenever it asks. Nothing waits on them and no thread of their own
// runs: between two questions the events only queue in the sockets.
//
// Two monitors, because neither alone sees every change: the kernel's own
// events come without a udev daemon and in every network namespace of the
// machine, but before udev has written its record of the device (where the
// device list takes names from); the udev daemon's come once that record is
// written. Any event of a watched subsystem on either one counts as a change,
// and so does an overflow of a socket's queue (events were lost) or a queue
// longer than one question drains.
//
// States: unopened -> open (the first question opens the monitors; events
// count from that moment, so whatever is read after it is current) or
// unwatched (no monitor could be made: every question answers nullopt, and
// the caller reads the devices every time).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorix::hardware {

// The subsystems whose events can change what the inventory reports: the
// buses and disks of the device list, and the processors.
const std::vector<std::string>& inventorySubsystems();

class DeviceEventWatch {
 public:
  // Watches the events of these subsystems (as udev names them: "pci", "usb").
  explicit DeviceEventWatch(std::vector<std::string> subsystems);
  ~DeviceEventWatch();
  DeviceEventWatch(const DeviceEventWatch&) = delete;
  DeviceEventWatch& operator=(const DeviceEventWatch&) = delete;

  // A count that moves on at each question that found a change since the
  // question before (0 at the first); nullopt while no monitor can be made.
  // Any thread; questions are served one at a time.
  std::optional<std::uint64_t> generation();

 private:
  struct Monitors;

  std::vector<std::string> subsystems_;
  std::mutex mutex_;
  bool opened_ = false;
  std::unique_ptr<Monitors> monitors_;  // null when unwatched
  std::uint64_t generation_ = 0;
};

}  // namespace quorix::hardware
