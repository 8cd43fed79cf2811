// The SMTP sender of the alert mail: one plain TCP dialogue per recipient
// with the configured mail server. Lines end in CR LF, the client greets
// with HELO, the message is dot-stuffed and ends with "." on a line of its
// own, and every reply is awaited with a time-out.
//
// States: connect → greeting 220 → HELO 250 → MAIL FROM 250 → RCPT TO 250
// → DATA 354 → message 250 → QUIT 221. Any other reply ends the dialogue
// (logged) and is the result; a failed connection, send or receive is 0xFFFE.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quorix::server {

struct ServerContext;

// The longest reply accepted (all its lines together).
inline constexpr std::size_t kMaxSmtpReplyBytes = 4096;

// The reply code of a complete reply text: the number before the last
// line's blank (or end). 0 when the text is not a reply.
unsigned smtpReplyCode(const std::string& reply);

// The message as sent after DATA: headers (From, To, Subject,
// "Content-Type: text/html"), a blank line, the body with every line end
// made CR LF and every line that starts with "." given one more, and the
// closing ".".
std::string smtpMessageData(const std::string& sender, const std::string& recipient, const std::string& subject,
                            const std::string& body);

// 0 sent; 0xFFFE when the name cannot be resolved, the connection or a
// transfer fails, an address holds a line end or angle bracket, or a reply
// is not one; otherwise the reply code that ended the dialogue.
std::uint32_t SendSMTPMail(ServerContext& context, const std::string& sender, const std::string& recipient,
                           const std::string& subject, const std::string& body, const std::string& server,
                           std::uint32_t port, std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace quorix::server
