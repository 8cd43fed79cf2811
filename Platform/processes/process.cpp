#include "Platform/processes/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <ctime>
#include <unistd.h>

#include "Platform/files/file_io.h"
#include "Platform/network/socket.h"
#include "Platform/network/tcp_stream.h"

extern char** environ;

namespace quorix::platform {

namespace {

// How often a deadline wait looks at the child again.
constexpr std::chrono::milliseconds kWaitStep{10};

// The file actions of a start, destroyed on every way out.
class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The attributes of a start: the child begins with no signal blocked and
// with SIGPIPE at its default, whatever this process blocks or ignores.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    ::posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

int exitStatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

}  // namespace

ChildProcess::~ChildProcess() { kill(); }

ProcessStatus ChildProcess::start(const std::vector<std::string>& argv, const StartOptions& options) {
  kill();
  if (argv.empty()) return {ProcessCode::StartFailed, EINVAL};
  FileActions actions;
  int rc = 0;
  if (options.standardInput >= 0 && rc == 0) {
    rc = ::posix_spawn_file_actions_adddup2(actions.get(), options.standardInput, STDIN_FILENO);
  }
  if (options.discardOutput && rc == 0) {
    rc = ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  } else if (!options.outputFile.empty() && rc == 0) {
    rc = ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, options.outputFile.c_str(),
                                            O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (!options.errorFile.empty() && rc == 0) {
    rc = ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, options.errorFile.c_str(),
                                            O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (!options.workingFolder.empty() && rc == 0) {
    rc = ::posix_spawn_file_actions_addchdir_np(actions.get(), options.workingFolder.c_str());
  }
  if (rc != 0) return {ProcessCode::StartFailed, rc};

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  if (options.replaceEnvironment) {
    for (const std::string& e : options.environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
  }
  char** envp = options.replaceEnvironment ? env.data() : environ;
  const SpawnAttributes attributes;
  pid_t child = 0;
  rc = options.searchPath ? ::posix_spawnp(&child, args[0], actions.get(), attributes.get(), args.data(), envp)
                          : ::posix_spawn(&child, args[0], actions.get(), attributes.get(), args.data(), envp);
  if (rc != 0) return {ProcessCode::StartFailed, rc};
  pid_ = child;
  return {};
}

ProcessStatus ChildProcess::wait(std::chrono::milliseconds timeout, int* exitStatus) {
  if (pid_ <= 0) return {ProcessCode::Failed, ECHILD};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    const pid_t done = ::waitpid(pid_, &raw, timeout.count() < 0 ? 0 : WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      if (exitStatus) *exitStatus = exitStatusOf(raw);
      return {};
    }
    if (done < 0 && errno != EINTR) {
      const int error = errno;
      if (error == ECHILD) pid_ = -1;  // reaped elsewhere: nothing left to wait for
      return {ProcessCode::Failed, error};
    }
    if (timeout.count() < 0) continue;
    if (std::chrono::steady_clock::now() >= deadline) return {ProcessCode::TimedOut, ETIMEDOUT};
    std::this_thread::sleep_for(kWaitStep);
  }
}

void ChildProcess::signal(int number) const {
  if (pid_ > 0) ::kill(pid_, number);
}

void ChildProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int raw = 0;
  while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

ProcessStatus runWithInput(const std::vector<std::string>& argv, const std::string& input,
                           std::chrono::milliseconds timeout, int* exitStatus) {
  // A socket pair rather than a pipe: the input is sent with MSG_NOSIGNAL,
  // so a program that ends without reading it cannot raise SIGPIPE here.
  int pair[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {ProcessCode::StartFailed, errno};
  Socket ours(pair[0]);
  Socket theirs(pair[1]);
  StartOptions options;
  options.standardInput = theirs.fd();
  options.discardOutput = true;
  ChildProcess child;
  const ProcessStatus started = child.start(argv, options);
  theirs.close();
  if (!started.ok()) return started;
  const NetStatus sent = sendAll(ours, input.data(), input.size(), timeout);
  ours.close();  // the end of the input
  ProcessStatus waited = child.wait(timeout, exitStatus);
  if (waited.code == ProcessCode::TimedOut) child.kill();
  if (waited.ok() && !sent.ok()) return {ProcessCode::Failed, sent.error != 0 ? sent.error : EPIPE};
  return waited;
}

bool isExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

pid_t processId() { return ::getpid(); }

bool processExists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

void exitProcessNow(int status) { ::_exit(status); }

std::uint32_t unpredictableNumber() {
  std::uint32_t number = 0;
  if (::getrandom(&number, sizeof number, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof number)) return number;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint32_t>(now.tv_nsec) ^ static_cast<std::uint32_t>(now.tv_sec) ^
         (static_cast<std::uint32_t>(::getpid()) << 16);
}

std::uint64_t residentBytes() {
  // /proc/self/statm: total and resident size in pages, and more.
  std::vector<std::uint8_t> text;
  if (!readFilePrefix("/proc/self/statm", 256, text).ok()) return 0;
  const std::string fields(text.begin(), text.end());
  const std::size_t space = fields.find(' ');
  if (space == std::string::npos) return 0;
  const unsigned long long pages = std::strtoull(fields.c_str() + space + 1, nullptr, 10);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pageSize > 0 ? pages * static_cast<std::uint64_t>(pageSize) : 0;
}

std::uint64_t peakResidentBytes() {
  struct rusage usage {};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

}  // namespace quorix::platform
