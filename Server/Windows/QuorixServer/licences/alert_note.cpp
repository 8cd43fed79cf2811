#include "Server/Windows/QuorixServer/licences/alert_note.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "Common/name_lists.h"

#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/licences/alert_texts.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

AlertNote buildAlertNote(const AlertReport& report, const std::string& recipients) {
  AlertNote note;
  note.text = formatAlertNoteText(report);
  note.subject = kAlertSubject;
  note.to = recipients;
  note.frameColour = 0x0063B3BE;
  note.bodyColour = 0x00D3EAED;
  note.titleTextColour = 0x00FF0000;
  note.priority = 2;
  note.stayOnTop = 1;
  note.showDate = 0;
  return note;
}

std::string alertRecipients(const std::string& settingsText) {
  std::vector<std::string> once;
  bool repeated = false;
  for (std::string& name : splitNameList(settingsText)) {
    const auto same = [&name](const std::string& kept) { return sameNameIgnoringCase(kept, name); };
    if (std::any_of(once.begin(), once.end(), same)) {
      repeated = true;
    } else {
      once.push_back(std::move(name));
    }
  }
  if (!repeated) return settingsText;
  std::string list;
  for (const std::string& name : once) list += (list.empty() ? "" : ";") + name;
  return list;
}

std::uint32_t AlertByNote(ServerContext& context, const AlertReport& report) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.alerts);
  AlertSettings settings;
  if (ReadAlertSettings(context, "AlertByNote", settings, kNoteAlertFields) != 0) return kResultError;
  if (settings.noteAlertsOn == 0) return kResultError;
  if (settings.noteRecipients.empty()) return 0;  // nobody to tell counts as told
  const IpAddress server = IpAddress::fromHostOrder(context.serverAddressForNotes.load());
  if (context.notePoster(server, buildAlertNote(report, alertRecipients(settings.noteRecipients))) != 0) {
    WriteErrorLog(context, quotedFunction("AlertByNote"), "Unable to Send Quorix Note", report.title, ECOMM);
    return kResultError;
  }
  return 0;
}

}  // namespace quorix::server
