#include "Server/Windows/QuorixServer/licences/alert_dialog_values.h"

#include <cerrno>
#include <limits>
#include <mutex>

#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/admin/unsigned_field.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

constexpr const char* kWrite = "WriteAlertInfoFromDialog";

void logFailure(ServerContext& context, const char* function, const char* message, int errorNumber) {
  WriteErrorLog(context, quotedFunction(function), message, alertInfoFilePath(context), errorNumber);
}

// An edit's text as the control gives it back: at most kAlertEditLimit characters.
std::string editText(const std::string& text) { return text.substr(0, kAlertEditLimit); }

}  // namespace

void onNoteAlertsClicked(AlertDialogValues& v) { v.noteRecipientsEnabled = v.noteAlertsChecked; }

void onMailAlertsClicked(AlertDialogValues& v) {
  v.mailRecipientsEnabled = v.methodButtonsEnabled = v.mailAlertsChecked;
  v.smtpServerEnabled = v.senderEnabled = v.portEnabled = v.mailAlertsChecked && !v.localMailChecked;
}

void onMailMethodClicked(AlertDialogValues& v) {
  v.smtpServerEnabled = v.senderEnabled = v.portEnabled = !v.localMailChecked;
}

std::uint32_t ReadAlertInfoToDialog(ServerContext& context, AlertDialogValues& values) {
  AlertSettings s;
  if (ReadAlertSettings(context, "ReadAlertInfoToDialog", s) != 0) return kResultError;
  AlertDialogValues v;
  v.noteAlertsChecked = s.noteAlertsOn == 1;
  v.noteRecipientsEnabled = v.noteAlertsChecked;
  v.noteRecipients = editText(s.noteRecipients);
  v.mailAlertsChecked = s.mailAlertsOn == 1;
  v.mailRecipients = editText(s.mailRecipients);
  if (v.mailAlertsChecked && s.mailMethod == kMailMethodSmtp) {
    v.mailRecipientsEnabled = v.smtpServerEnabled = v.senderEnabled = v.portEnabled = v.methodButtonsEnabled = true;
  } else {
    v.mailRecipientsEnabled = v.methodButtonsEnabled = v.mailAlertsChecked;
  }
  v.smtpServer = editText(s.smtpServer);
  v.senderAddress = editText(s.senderAddress);
  v.portText = std::to_string(s.smtpPort);
  switch (s.mailMethod) {
    case kMailMethodLocal:
      v.localMailChecked = true;
      v.smtpServerEnabled = false;
      break;
    case kMailMethodSmtp:
      v.smtpChecked = true;
      v.smtpServerEnabled = true;
      break;
    default:
      logFailure(context, "ReadAlertInfoToDialog", "Invalid mail type alert dialog", EINVAL);
      return kResultError;
  }
  values = std::move(v);
  return 0;
}

std::string alertsNotUpdatedText(int writeFailure) {
  return textWithReason("Error Updating Alert Information", writeFailure);
}

std::uint32_t WriteAlertInfoFromDialog(ServerContext& context, const AlertDialogValues& values, int* writeFailure) {
  AlertSettings s;
  s.noteAlertsOn = values.noteAlertsChecked ? 1 : 0;
  s.noteRecipients = editText(values.noteRecipients);
  s.mailAlertsOn = values.mailAlertsChecked ? 1 : 0;
  s.mailRecipients = editText(values.mailRecipients);
  s.mailMethod = values.localMailChecked ? kMailMethodLocal : kMailMethodSmtp;
  s.smtpServer = editText(values.smtpServer);
  s.senderAddress = editText(values.senderAddress);
  // The edits are checked in the order the file holds them.
  const struct {
    const std::string& text;
    const char* message;
  } edits[] = {
      {s.noteRecipients, "Unable to read from control - note rcpts"},
      {s.mailRecipients, "Unable to read from control - mail rcpts"},
      {s.smtpServer, "Unable to read from control - smtp server"},
      {s.senderAddress, "Unable to read from control - display email"},
  };
  for (const auto& edit : edits) {
    if (edit.text.empty()) {
      logFailure(context, kWrite, edit.message, EINVAL);
      return kResultError;
    }
  }
  if (!readUnsignedField(values.portText, std::numeric_limits<std::uint32_t>::max(), s.smtpPort)) {
    logFailure(context, kWrite, "Unable to read value from port no. control", EINVAL);
    return kResultError;
  }
  // One replacement through a temporary copy beside the file: either the
  // new settings are in place or the old ones still are.
  std::lock_guard<std::recursive_mutex> lock(context.locks.alerts);
  int failure = 0;
  if (WriteAlertSettings(context, kWrite, s, &failure) != 0) {
    logFailure(context, kWrite, "Unable to update alert file. copy failed", failure);
    if (writeFailure) *writeFailure = failure;
    return kResultError;
  }
  return 0;
}

}  // namespace quorix::server
