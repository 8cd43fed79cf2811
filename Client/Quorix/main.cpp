// Quorix: the client program. It lives in the tray; see CQuorixApp.
#include "Client/Quorix/app/quorix_app.h"

int main(int argc, char** argv) {
  quorix::client::CQuorixApp app(argc, argv);
  if (!app.InitInstance()) return app.ExitInstance() == 0 ? 1 : 1;
  app.Run();
  return app.ExitInstance();
}
