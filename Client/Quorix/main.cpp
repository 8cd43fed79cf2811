// Quorix: the client program. It lives in the tray; see CQuorixApp.
#include "Client/Quorix/app/quorix_app.h"
#include "Platform/control_signals.h"

int main(int argc, char** argv) {
  // Before any thread starts, so that only the application's signal thread
  // sees SIGTERM and SIGINT.
  quorix::platform::takeControlSignals();
  quorix::client::CQuorixApp app(argc, argv);
  if (!app.InitInstance()) return app.ExitInstance() == 0 ? 1 : 1;
  app.Run();
  return app.ExitInstance();
}
