// The licence alert by mail: one mail to each address of the alert
// settings, through the local mail program or by SMTP (the context's mail
// senders), once the settings no longer hold their placeholders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Server/Windows/QuorixServer/licences/violation_check.h"

namespace quorix::server {

struct ServerContext;

// The two ways a mail goes out; tests replace them in the context.
struct AlertMailSenders {
  // (subject, text, recipient) → 0 sent
  std::function<std::uint32_t(const std::string&, const std::string&, const std::string&)> local;
  // (sender, recipient, subject, body, server, port) → 0 sent
  std::function<std::uint32_t(const std::string&, const std::string&, const std::string&, const std::string&,
                              const std::string&, std::uint32_t)>
      smtp;
};

// SendMAPIMail and SendSMTPMail, logging to this context.
AlertMailSenders mailProgramSenders(ServerContext& context);

// 0 when at least one address got the mail; 0xFFFE when mail alerts are
// off, the settings cannot be read, a placeholder is still in place, the
// method is unknown ("Invalid mail type alert dialog") or no address got
// it. Holds the alerts lock throughout.
std::uint32_t AlertByMail(ServerContext& context, const AlertReport& report);

}  // namespace quorix::server
