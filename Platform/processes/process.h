// Starting other programs (posix_spawn) and waiting for them with a
// deadline. A child inherits no descriptor of ours but the ones the options
// name (every descriptor the programs open is close-on-exec), and none of
// our signal handling: it starts with no signal blocked and SIGPIPE at its
// default.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorix::platform {

enum class ProcessCode {
  Ok,
  StartFailed,  // the program could not be started; error holds the reason
  TimedOut,     // the deadline passed first
  Failed,       // waiting for it failed; error holds errno
};

struct ProcessStatus {
  ProcessCode code = ProcessCode::Ok;
  int error = 0;
  bool ok() const { return code == ProcessCode::Ok; }
};

struct StartOptions {
  // The descriptor the child reads as its standard input; -1 keeps ours.
  int standardInput = -1;
  // Standard output to /dev/null.
  bool discardOutput = false;
  // Otherwise standard output into this file (created or emptied); empty keeps ours.
  std::string outputFile;
  // Standard error into this file (created or emptied); empty keeps ours.
  std::string errorFile;
  // The child's current folder; empty keeps ours.
  std::string workingFolder;
  // "NAME=value" texts; used instead of our environment when set.
  bool replaceEnvironment = false;
  std::vector<std::string> environment;
  // Look argv[0] up in PATH when it holds no "/".
  bool searchPath = false;
};

// One started program. Destroying a ChildProcess that is still running
// kills it (SIGKILL) and reaps it, so no test or request leaves one behind.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] with argv. StartFailed when argv is empty or the program
  // cannot be run (the error of posix_spawn). A process already held is
  // killed and reaped first.
  ProcessStatus start(const std::vector<std::string>& argv, const StartOptions& options = {});

  // Waits at most timeout (negative: without limit) for the program to end.
  // On Ok *exitStatus is its exit status, or -1 when a signal ended it.
  // TimedOut leaves it running.
  ProcessStatus wait(std::chrono::milliseconds timeout, int* exitStatus = nullptr);

  // Sends a signal (nothing once it has been reaped).
  void signal(int number) const;
  // SIGKILL, then waits for the end.
  void kill();

  bool running() const { return pid_ > 0; }
  pid_t id() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Runs argv with input on its standard input (then closed) and standard
// output to /dev/null, and waits at most timeout for it to end, killing it
// after that. On Ok *exitStatus is the exit status (-1 when a signal ended
// it). A program that ends without reading all of its input is no error
// here: the input goes through a socket pair with MSG_NOSIGNAL, so no
// SIGPIPE can reach this process; the status then says Failed with EPIPE.
ProcessStatus runWithInput(const std::vector<std::string>& argv, const std::string& input,
                           std::chrono::milliseconds timeout, int* exitStatus);

// True when path names a file this process may run.
bool isExecutable(const std::string& path);

// This process's id.
pid_t processId();

// True while a process of that id exists (it may belong to another user).
bool processExists(pid_t pid);

// Ends this process at once with status, running no exit handlers and
// flushing nothing: the way out after a fatal failure.
[[noreturn]] void exitProcessNow(int status);

// A number that differs from process to process and from call to call
// (from the system's random source; the clock and the process id when it
// has none), for seeding what must not repeat after a restart.
std::uint32_t unpredictableNumber();

// The memory this process holds in RAM now, and the most it has held, in
// bytes; 0 when the system does not tell.
std::uint64_t residentBytes();
std::uint64_t peakResidentBytes();

}  // namespace quorix::platform
