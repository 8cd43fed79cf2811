// The main frame's companion programs: the backup program Stashkeep, asked
// for by the user or by the server.
#include "Client/Quorix/app/main_frame.h"

#include "Client/Quorix/companions/companions.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::client {

void CMainFrame::backupRequested() {
  // A request from the network never opens a box: a failure is logged.
  int error = 0;
  if (!StartBackupProgram(kBackupByServer, &error)) LogError("Unable to execute backup.", error);
}

void CMainFrame::onBackup() {
  if (!StartBackupProgram(kBackupByUser)) {
    showMessage("Unable to execute backup.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
  }
}

}  // namespace quorix::client
