#include "Server/Windows/QuorixServer/licences/alert_note.h"

#include <cerrno>
#include <mutex>

#include "Common/wire_codes.h"
#include "Platform/named_mutex.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/licences/alert_texts.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_runtime.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"

namespace quorix::server {

namespace {

std::mutex gPosterMutex;
AlertNotePoster gPoster;

AlertNotePoster currentPoster() {
  std::lock_guard<std::mutex> lock(gPosterMutex);
  return gPoster ? gPoster : AlertNotePoster(postNoteThroughLibrary);
}

}  // namespace

void setAlertNotePoster(AlertNotePoster poster) {
  std::lock_guard<std::mutex> lock(gPosterMutex);
  gPoster = std::move(poster);
}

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

std::uint32_t AlertByNote(const AlertReport& report) {
  std::lock_guard<std::recursive_mutex> lock(platform::namedMutex(kMutexAlerts));
  AlertSettings settings;
  if (ReadAlertSettings("AlertByNote", settings, kNoteAlertFields) != 0) return kResultError;
  if (settings.noteAlertsOn == 0) return kResultError;
  if (settings.noteRecipients.empty()) return 0;  // nobody to tell counts as told
  if (currentPoster()(IpAddress::fromHostOrder(serverAddressForNotes()), buildAlertNote(report, settings.noteRecipients)) != 0) {
    WriteErrorLog(quotedFunction("AlertByNote"), "Unable to Send Quorix Note", report.title, ECOMM);
    return kResultError;
  }
  return 0;
}

}  // namespace quorix::server
