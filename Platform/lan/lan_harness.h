// A simulated LAN for tests, built from network namespaces:
//
//   <prefix>br          one bridge namespace holding the bridge "br0"
//   <prefix><i>         one namespace per PC, its "eth0" a veth whose other
//                       end sits on the bridge; address 198.18.0.<10+i>/24;
//                       a default route on its own link (so 255.255.255.255
//                       goes out on the LAN); loopback up
//   /etc/netns/<ns>/hosts  names every PC, so names resolve both ways in
//                       any program started in a PC; resolv.conf there points
//                       at the PC's own loopback, so other names fail at once
//
// The prefix carries the test process's id ("qxlan-<pid>-<n>-"), so runs in
// parallel never meet; namespaces of processes that no longer exist are
// removed when the next LAN is built. Programs run in a PC under its own
// host name (a UTS namespace of their own). The destructor stops every
// program it started and removes every namespace and hosts file, also when a
// test failed. Needs root and `ip netns`.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>
#include <sys/types.h>

#include "Platform/testing/program_place.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::lan {

struct LanPc {
  std::string name;       // its host name
  std::string netns;      // its network namespace
  std::uint32_t address;  // host byte order
  std::string dotted;
};

// A program started in a PC. Destroying it ends the program (SIGKILL) if it still runs.
class LanProcess {
 public:
  LanProcess(pid_t pid, std::string stdoutPath, std::string stderrPath);
  ~LanProcess();
  LanProcess(const LanProcess&) = delete;
  LanProcess& operator=(const LanProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the program to end; true with its exit status (or 128 + the
  // signal that ended it) when it ended in time.
  bool waitForExit(std::chrono::milliseconds timeout, int& status);
  bool running();
  void sendSignal(int signal);
  std::string standardOutput() const;
  std::string standardError() const;

 private:
  pid_t pid_;
  bool reaped_ = false;
  int status_ = 0;
  std::string stdoutPath_;
  std::string stderrPath_;
};

// A name and the address (host order) a hosts file gives it.
struct HostName {
  std::string name;
  std::uint32_t address = 0;
};

class SimulatedLan {
 public:
  // Why a LAN cannot be built here (not root, no `ip netns`); empty when it can.
  static std::string unavailableReason();

  // Builds a LAN with one PC per name; null (and why) when it cannot.
  static std::unique_ptr<SimulatedLan> create(const std::vector<std::string>& pcNames, std::string& why);
  ~SimulatedLan();
  SimulatedLan(const SimulatedLan&) = delete;
  SimulatedLan& operator=(const SimulatedLan&) = delete;

  const LanPc& pc(std::string_view name) const;
  // The PC as a place where the test helpers start their programs
  // (program_place.h); it lives as long as the LAN.
  const quorix::testing::ProgramPlace& place(std::string_view name) const;
  const std::vector<LanPc>& pcs() const { return pcs_; }
  // A temporary folder of this LAN, removed with it.
  const std::string& workFolder() const { return workFolder_->path(); }

  // Starts argv in the PC under its host name, with extra "NAME=value"
  // environment entries and the given working folder; standard output and
  // error go to files in the work folder. Returns once the program is inside
  // the PC's network namespace; null when it cannot start.
  std::unique_ptr<LanProcess> start(std::string_view pcName, const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment, const std::string& folder);

  // Runs fn on a thread that has entered the PC's network namespace; sockets
  // made there belong to that PC for their whole life, from any thread.
  template <typename F>
  std::invoke_result_t<F> runIn(std::string_view pcName, F&& fn) const {
    using Result = std::invoke_result_t<F>;
    const std::string netns = pc(pcName).netns;
    if constexpr (std::is_void_v<Result>) {
      std::thread worker([&] {
        if (enterNetworkNamespace(netns)) fn();
      });
      worker.join();
    } else {
      Result result{};
      std::thread worker([&] {
        if (enterNetworkNamespace(netns)) result = fn();
      });
      worker.join();
      return result;
    }
  }

  // Adds names to the PC's hosts file, each on its address (host order),
  // as a DHCP server registers the PCs it serves: programs that run in the
  // PC resolve them from then on. False, with why, when it cannot be written.
  bool addHostNames(std::string_view pcName, const std::vector<HostName>& names, std::string& why) const;

  // Moves the calling thread into a namespace; false when it cannot.
  static bool enterNetworkNamespace(const std::string& netns);

  // Removes the namespaces (and hosts files) left by test processes that
  // no longer run.
  static void removeStaleNamespaces();

 private:
  SimulatedLan() = default;
  bool build(const std::vector<std::string>& pcNames, std::string& why);
  void tearDown();

  std::string prefix_;
  std::string bridgeNetns_;
  std::vector<LanPc> pcs_;
  std::vector<std::string> createdNetns_;
  std::vector<std::unique_ptr<quorix::testing::ProgramPlace>> places_;  // one per PC, in pcs_'s order
  std::unique_ptr<quorix::testing::TempFolder> workFolder_;
};

// Runs a command (argv[0] looked up in PATH) and waits for it; its exit
// status, or -1 when it could not start. Output (stdout and stderr) in *output.
int runCommand(const std::vector<std::string>& argv, std::string* output = nullptr);

}  // namespace quorix::lan
