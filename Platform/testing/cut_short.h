// A piece of work killed in the middle of writing its files, for tests of
// what such a kill leaves behind: the work runs in a forked copy of the
// test process that is killed (SIGKILL, as kill -9 would) at the first
// write that would take a file past a size, with that write half done.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>

namespace quorix::testing {

// Runs work in a copy of this process whose file writes may not pass
// limitBytes. Returns the signal that ended the copy (SIGKILL when the
// limit was met), 0 when work returned first, -1 when no copy could be
// made or waited for. The copy never returns into the test's own code.
inline int runKilledAtFileSize(std::uint64_t limitBytes, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The write that meets the limit raises SIGXFSZ; it is turned into the
    // kill it stands for (no core file, no handler of the work runs).
    struct sigaction killed {};
    killed.sa_handler = [](int) { ::raise(SIGKILL); };
    ::sigaction(SIGXFSZ, &killed, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    work();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace quorix::testing
