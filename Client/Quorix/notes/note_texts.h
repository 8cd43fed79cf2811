// The texts a note window shows about its note: the caption (date, subject,
// sender) and the lines of the header popup.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Client/Quorix/notes/note_record.h"

namespace quorix::client {

// "[<date> - ]<subject>[ From : <Sender>]": the creation date (UTC, "%B %d,
// %Y") when show date is on, followed by " - " or, for an empty subject,
// two blanks.
std::string noteCaptionText(const NoteRecord& record);

// The header popup's lines as label and value: folder, subject, date (local
// time), and for a received note From, To and Cc (when not empty), for a
// sent one the sent and failed lists that are not empty. Third lists are
// never shown.
std::vector<std::pair<std::string, std::string>> headerPopupLines(const NoteRecord& record);

}  // namespace quorix::client
