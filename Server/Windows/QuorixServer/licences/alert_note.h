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

// 0 when the note was posted or the settings name nobody to post it to;
// 0xFFFE when note alerts are off, the settings cannot be read, or the
// note cannot be posted (logged "Unable to Send Quorix Note"). Holds the
// alerts lock throughout.
std::uint32_t AlertByNote(ServerContext& context, const AlertReport& report);

}  // namespace quorix::server
