// The licence alert by note: one note to the PCs named in the alert
// settings, posted through the context's note poster to this server's own
// request port, which delivers it like any other note.
#pragma once

#include <cstdint>
#include <string>

#include "Server/Windows/QuorixServer/relay/posted_note.h"
#include "Server/Windows/QuorixServer/licences/violation_check.h"

namespace quorix::server {

struct ServerContext;

using AlertNote = PostedNote;

// The note for one report to these recipients.
AlertNote buildAlertNote(const AlertReport& report, const std::string& recipients);

// The recipients text of the alert settings as the note's To list: as it
// stands, unless it names a PC more than once (ignoring case), which would
// bring that PC the same note more than once; then each PC once, in the
// order and spelling of its first mention, joined by ";".
std::string alertRecipients(const std::string& settingsText);

// 0 when the note was posted or the settings name nobody to post it to;
// 0xFFFE when note alerts are off, the settings cannot be read, or the
// note cannot be posted (logged "Unable to Send Quorix Note"). Holds the
// alerts lock throughout.
std::uint32_t AlertByNote(ServerContext& context, const AlertReport& report);

}  // namespace quorix::server
