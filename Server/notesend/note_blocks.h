// The three blocks of a note that the library builds: the rich-text body, the
// note's header block (the client's header-stream form without its trailing
// time) and the addressing envelope.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Server/notesend/wisplet.h"

namespace wisplet {

// Plain text wrapped into the library's rich-text template; every "\n"
// becomes "\par\n". The text is inserted as it is, without escaping.
std::string BuildPlainTextBody(std::string_view text);

// The header block: note id 0, window 0,0,200,200, the colours, priority,
// subject and flags of the info, format word 0x0300, the info's lists as the
// send lists. Empty when a string does not fit its u16 length.
std::optional<std::vector<std::uint8_t>> BuildNoteHeaderBlock(const NoteInfo& info);

// The sender's-form envelope, version 0x0300, with the given computer name.
// Empty when a string does not fit its u16 length.
std::optional<std::vector<std::uint8_t>> BuildNoteEnvelope(std::string_view computerName, const NoteInfo& info);

// This PC's name as the sender of a note: the computer name (the host name
// up to its first ".", at most 15 characters), lower-cased; empty
// when it cannot be read.
std::string LocalComputerName();

}  // namespace wisplet
