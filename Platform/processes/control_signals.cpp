#include "Platform/processes/control_signals.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace quorix::platform {

namespace {

sigset_t controlSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  return set;
}

}  // namespace

void takeControlSignals() {
  const sigset_t signals = controlSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

ControlSignal waitForControlSignal() {
  const sigset_t signals = controlSignals();
  int signal = 0;
  while (sigwait(&signals, &signal) != 0 || signal == SIGHUP) {
  }
  if (signal == SIGUSR1) return ControlSignal::EndRequested;
  if (signal == SIGUSR2) return ControlSignal::ExitRequested;
  return signal == SIGINT ? ControlSignal::Interrupt : ControlSignal::Terminate;
}

void requestEnd() { ::kill(::getpid(), SIGUSR1); }

void requestExit() { ::kill(::getpid(), SIGUSR2); }

}  // namespace quorix::platform
