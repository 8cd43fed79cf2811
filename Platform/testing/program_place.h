// Where a test's helper programs run when not on this machine: a PC of the
// simulated LAN (lan/lan_harness.h gives each of its PCs a place), in the
// PC's network namespace and under its host name. The helpers of this
// folder (private_display.h) start their programs through a place and so
// need nothing of the LAN itself, which is built on this folder.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorix::testing {

// A program started at a place. Destroying it ends the program (SIGKILL)
// if it still runs.
class PlacedProgram {
 public:
  virtual ~PlacedProgram() = default;
  virtual bool running() = 0;
  virtual std::string standardOutput() const = 0;
  // SIGTERM, then at most limit for it to end; SIGKILL after that.
  virtual void end(std::chrono::milliseconds limit) = 0;
};

class ProgramPlace {
 public:
  virtual ~ProgramPlace() = default;
  // The PC's name (its host name).
  virtual const std::string& name() const = 0;
  // Starts argv there with the extra "NAME=value" environment entries and
  // the working folder; null when it cannot start.
  virtual std::unique_ptr<PlacedProgram> start(const std::vector<std::string>& argv,
                                               const std::vector<std::string>& environment,
                                               const std::string& folder) const = 0;
  // Runs fn, and waits for it, on a thread that has entered the place's
  // network: what fn makes there (sockets, connections, children) belongs
  // to it.
  virtual void runThere(const std::function<void()>& fn) const = 0;
};

}  // namespace quorix::testing
