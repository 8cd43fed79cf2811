// The signals by which a headless program is told to end: SIGTERM and
// SIGINT from outside, SIGUSR1 and SIGUSR2 from its own threads (requestEnd,
// requestExit). SIGHUP is
// taken and ignored, and SIGPIPE never ends the program: every send uses
// MSG_NOSIGNAL, and a pipe's end shows as an error value.
#pragma once

namespace quorix::platform {

enum class ControlSignal {
  Terminate,     // SIGTERM
  Interrupt,     // SIGINT
  EndRequested,  // requestEnd from a thread of this program
  ExitRequested, // requestExit from a thread of this program
};

// Blocks the control signals in the calling thread, and so in every thread
// it starts later, so that only waitForControlSignal sees them. Call it in
// main before any thread starts.
void takeControlSignals();

// Waits for the next control signal (SIGHUP is passed over).
ControlSignal waitForControlSignal();

// Ends the wait of waitForControlSignal with EndRequested; any thread may call it.
void requestEnd();
// Ends the wait with ExitRequested: the program's own orderly exit, asked
// for from inside (as SIGTERM asks for it from outside).
void requestExit();

}  // namespace quorix::platform
