// What the "Configure Alert..." dialog shows and hands back, without any
// window: a dialog copies these values to and from its controls.
// Reading fills the values and the enabled state of each control from the
// alerts file; saving checks the values and replaces the file.
#pragma once

#include <cstdint>
#include <string>

namespace quorix::server {

struct ServerContext;

// Edits hold at most this many characters; longer texts are cut to it.
inline constexpr std::size_t kAlertEditLimit = 32'766;

struct AlertDialogValues {
  bool noteAlertsChecked = false;     // check box 1023
  std::string noteRecipients;         // edit 1007
  bool noteRecipientsEnabled = false;
  bool mailAlertsChecked = false;     // check box 1024
  std::string mailRecipients;         // edit 1010
  bool mailRecipientsEnabled = false;
  bool localMailChecked = false;      // radio 1014 "MAPI Enabled"
  bool smtpChecked = false;           // radio 1015 "SMTP Server"
  bool methodButtonsEnabled = false;
  std::string smtpServer;             // edit 1016
  bool smtpServerEnabled = false;
  std::string senderAddress;          // edit 1017 "Sender Email"
  bool senderEnabled = false;
  std::string portText;               // edit 1026 "Port Number"
  bool portEnabled = false;
};

// The enabled states a click leaves (the click has already changed the
// checked state). Check box 1023: the note recipients follow it.
void onNoteAlertsClicked(AlertDialogValues& values);
// Check box 1024: without mail alerts every mail control is disabled; with
// them the recipients and both radio buttons are enabled, and the SMTP
// server, sender and port only while "SMTP Server" is chosen.
void onMailAlertsClicked(AlertDialogValues& values);
// Either radio button: the SMTP server, sender and port are enabled with
// "SMTP Server" and disabled with "MAPI Enabled".
void onMailMethodClicked(AlertDialogValues& values);

// Fills values from alerts. 0; 0xFFFE when the file cannot be read or its
// mail method is neither 0 nor 1 (logged; the dialog then shows "Error
// Reading Alert Information").
std::uint32_t ReadAlertInfoToDialog(ServerContext& context, AlertDialogValues& values);

// Saves the dialog's values. Each of the four edits must hold text and the
// port must be an unsigned number, whatever the check boxes say. 0 once the
// new file is in place; 0xFFFE when a value is refused or the file cannot
// be replaced (logged; alerts keeps its previous contents; the dialog shows
// alertsNotUpdatedText). *writeFailure (when given) holds the errno of a
// replacement that failed, and stays as it was for a refused value.
std::uint32_t WriteAlertInfoFromDialog(ServerContext& context, const AlertDialogValues& values,
                                       int* writeFailure = nullptr);

// "Error Updating Alert Information", with the reason of a failed write
// (writeFailure 0: none).
std::string alertsNotUpdatedText(int writeFailure);

}  // namespace quorix::server
