#include "Server/Windows/QuorixServer/admin/control_commands.h"

#include "Server/Windows/QuorixServer/admin/database_path_change.h"
#include "Server/Windows/QuorixServer/admin/password_change.h"
#include "Server/Windows/QuorixServer/admin/preferences_change.h"
#include "Server/Windows/QuorixServer/admin/tray_commands.h"
#include "Server/Windows/QuorixServer/config/preferences_file.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"
#include "Server/Windows/QuorixServer/licences/alert_dialog_values.h"

namespace quorix::server {

namespace {

std::vector<std::string> textsOf(const std::vector<AdminNotice>& notices) {
  std::vector<std::string> lines;
  for (const AdminNotice& notice : notices) lines.push_back(notice.text);
  return lines;
}

const char* onOff(bool on) { return on ? "on" : "off"; }

ControlReply showPreferences(ServerContext& context) {
  const PreferencesValues values = currentPreferences(context);
  return {true,
          {std::string("Allow Time Sychronizaton: ") + onOff(values.timeSync),
           "Max. Log File Size: " + values.maxLogText + " MB"}};
}

ControlReply setPreferences(ServerContext& context, const ControlRequest& request) {
  const PreferencesValues before = currentPreferences(context);
  const bool timeSync = request.timeSync.value_or(before.timeSync);
  const std::string maxLog = request.maxLogText.value_or(before.maxLogText);
  int writeFailure = 0;
  switch (ApplyPreferences(context, timeSync, maxLog, &writeFailure)) {
    case PreferencesResult::Saved: return showPreferences(context);
    case PreferencesResult::FileNotWritten: return {false, {preferencesFailureText(writeFailure)}};
    case PreferencesResult::SizeRefused:
      return {false, {"Error in reading values from control", "Max. Log File Size: a number from 0 to 2147"}};
  }
  return {false, {}};
}

ControlReply showAlerts(ServerContext& context) {
  AlertDialogValues v;
  if (ReadAlertInfoToDialog(context, v) != 0) return {false, {"Error Reading Alert Information"}};
  return {true,
          {std::string("Send Notes To: ") + onOff(v.noteAlertsChecked), "  PC Names: " + v.noteRecipients,
           std::string("Send Email To: ") + onOff(v.mailAlertsChecked), "  Recipients: " + v.mailRecipients,
           std::string("Mail Options: ") + (v.localMailChecked ? "MAPI Enabled" : "SMTP Server"),
           "  SMTP Server: " + v.smtpServer, "  Sender Email: " + v.senderAddress, "  Port Number: " + v.portText}};
}

// The dialog's way: read the file into the controls, change what was asked,
// save the controls.
ControlReply setAlerts(ServerContext& context, const AlertChanges& changes) {
  AlertDialogValues v;
  if (ReadAlertInfoToDialog(context, v) != 0) return {false, {"Error Reading Alert Information"}};
  if (changes.noteOn) v.noteAlertsChecked = *changes.noteOn;
  if (changes.noteRecipients) v.noteRecipients = *changes.noteRecipients;
  if (changes.mailOn) v.mailAlertsChecked = *changes.mailOn;
  if (changes.mailRecipients) v.mailRecipients = *changes.mailRecipients;
  if (changes.smtp) {
    v.smtpChecked = *changes.smtp;
    v.localMailChecked = !*changes.smtp;
  }
  if (changes.smtpServer) v.smtpServer = *changes.smtpServer;
  if (changes.sender) v.senderAddress = *changes.sender;
  if (changes.port) v.portText = *changes.port;
  int writeFailure = 0;
  if (WriteAlertInfoFromDialog(context, v, &writeFailure) != 0) return {false, {alertsNotUpdatedText(writeFailure)}};
  return showAlerts(context);
}

ControlReply about() {
  ControlReply reply{true, {kAboutTitle}};
  for (const char* line : kAboutLines) reply.lines.emplace_back(line);
  return reply;
}

}  // namespace

ControlOutcome executeControlRequest(ServerContext& context, const ControlRequest& request) {
  ControlOutcome outcome;
  ControlReply& reply = outcome.reply;
  std::vector<AdminNotice> notices;
  switch (request.command) {
    case ControlCommand::Status:
      reply = {true, {context.tray ? context.tray->tip() : std::string(context.state.ready() ? kTipReady
                                                                                              : kTipStartingUp)}};
      break;
    case ControlCommand::ShowPreferences: reply = showPreferences(context); break;
    case ControlCommand::SetPreferences: reply = setPreferences(context, request); break;
    case ControlCommand::ChangePassword: {
      // The password fields hold no more than their limit; a longer text
      // would be cut without a word, so it is refused.
      if (request.current.size() > kPasswordFieldLimit || request.newPassword.size() > kPasswordFieldLimit ||
          request.confirmation.size() > kPasswordFieldLimit) {
        reply = {false, {"A password has at most " + std::to_string(kPasswordFieldLimit) + " characters"}};
        break;
      }
      int writeFailure = 0;
      const PasswordChangeResult result = ChangeAdministratorPassword(context, request.current, request.newPassword,
                                                                      request.confirmation, &writeFailure);
      reply = {result == PasswordChangeResult::Changed, {passwordChangeNotice(result, writeFailure).text}};
      break;
    }
    case ControlCommand::ShowAlerts: reply = showAlerts(context); break;
    case ControlCommand::SetAlerts: reply = setAlerts(context, request.alerts); break;
    case ControlCommand::UpdateDatabase:
      reply.done = UpdateQuorixDatabase(context, notices);
      reply.lines = textsOf(notices);
      break;
    case ControlCommand::ChangeDatabasePath:
      reply.done = ChangeDatabasePath(context, request.folder, request.move, notices) == PathChangeResult::Changed;
      reply.lines = textsOf(notices);
      break;
    case ControlCommand::About: reply = about(); break;
    case ControlCommand::Exit:
      reply = {true, {"QuorixServer is exiting"}};
      outcome.exitAfterReply = true;
      break;
  }
  return outcome;
}

}  // namespace quorix::server
