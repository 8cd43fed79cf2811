// Quorix: the client program. It lives in the tray; see CQuorixApp.
#include <cstdio>

#include "Client/Quorix/app/quorix_app.h"
#include "Platform/processes/control_signals.h"
#include "Platform/processes/process.h"

int main(int argc, char** argv) {
  // Before any thread starts, so that only the application's signal thread
  // sees SIGTERM and SIGINT.
  quorix::platform::takeControlSignals();
  quorix::client::CQuorixApp app(argc, argv);
  if (!app.InitInstance()) {
    (void)app.ExitInstance();
    return 1;
  }
  app.Run();
  const int status = app.ExitInstance();
  // Everything the program keeps is saved and closed by now, its threads
  // have ended and the server has had its goodbye: the process ends here,
  // without taking the toolkit's windows apart one by one (the display drops
  // them with the connection), which took the better part of a second with a
  // hundred notes open on a busy desktop.
  std::fflush(nullptr);
  quorix::platform::exitProcessNow(status);
}
