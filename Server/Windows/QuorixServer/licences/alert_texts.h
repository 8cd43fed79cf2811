// The texts of a licence alert: the note (rich text), the plain mail for
// the local mail program and the HTML mail for SMTP, and the cutting of the
// mail recipients text into addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/licences/violation_check.h"

namespace quorix::server {

inline constexpr const char* kAlertSubject = "Licence Violation Alert";
// The most a title contributes to a text; longer titles are cut, so every
// text stays well inside 1,500 bytes.
inline constexpr std::size_t kAlertTitleLimit = 199;
// At most this many addresses of at most this many characters; further
// addresses are left out, longer ones refused.
inline constexpr std::size_t kMaxAlertAddresses = 199;
inline constexpr std::size_t kMaxAlertAddressLength = 199;

// The note's rich text: lines joined by line feeds, none after the last.
// The title is escaped so that its "\", "{", "}" and bytes outside
// printable ASCII show as written.
std::string formatAlertNoteText(const AlertReport& report);

// The plain mail text, lines joined by line feeds, none after the last.
std::string formatLocalMailText(const AlertReport& report);

// The HTML mail text, one line; the title's "&", "<" and ">" are escaped.
std::string formatSmtpMailText(const AlertReport& report);

// The recipients text cut at every "," and ";": each piece that is not
// empty, blanks kept, in order. Pieces longer than kMaxAlertAddressLength
// are left out (refused); at most kMaxAlertAddresses are kept.
std::vector<std::string> splitMailRecipients(const std::string& recipients);

// An address without the blanks around it, as a mail command or header
// needs it (the recipients text keeps the blanks after its separators).
std::string trimmedAddress(const std::string& address);

}  // namespace quorix::server
