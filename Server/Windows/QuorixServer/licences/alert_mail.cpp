#include "Server/Windows/QuorixServer/licences/alert_mail.h"

#include <cerrno>
#include <mutex>

#include "Common/wire_codes.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/licences/alert_texts.h"
#include "Server/Windows/QuorixServer/licences/local_mail.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/licences/smtp_client.h"

namespace quorix::server {

AlertMailSenders mailProgramSenders(ServerContext& context) {
  AlertMailSenders senders;
  senders.local = [&context](const std::string& subject, const std::string& text, const std::string& recipient) {
    return SendMAPIMail(context, subject, text, recipient);
  };
  senders.smtp = [&context](const std::string& sender, const std::string& recipient, const std::string& subject,
                            const std::string& body, const std::string& server, std::uint32_t port) {
    return SendSMTPMail(context, sender, recipient, subject, body, server, port);
  };
  return senders;
}

std::uint32_t AlertByMail(ServerContext& context, const AlertReport& report) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.alerts);
  AlertSettings s;
  if (ReadAlertSettings(context, "AlertByMail", s) != 0) return kResultError;
  if (s.mailAlertsOn == 0) return kResultError;
  const std::vector<std::string> addresses = splitMailRecipients(s.mailRecipients);
  const AlertMailSenders& senders = context.mail;
  bool anySent = false;
  switch (s.mailMethod) {
    case kMailMethodLocal:
      if (s.mailRecipients == kPlaceholderMailRecipient) break;
      for (const std::string& address : addresses) {
        if (senders.local(kAlertSubject, formatLocalMailText(report), address) == 0) anySent = true;
      }
      break;
    case kMailMethodSmtp:
      if (s.mailRecipients == kPlaceholderMailRecipient || s.senderAddress == kPlaceholderSender ||
          s.smtpServer == kPlaceholderSmtpServer) {
        break;
      }
      for (const std::string& address : addresses) {
        if (senders.smtp(s.senderAddress, address, kAlertSubject, formatSmtpMailText(report), s.smtpServer,
                         s.smtpPort) == 0) {
          anySent = true;
        }
      }
      break;
    default:
      WriteErrorLog(context, quotedFunction("AlertByMail"), "Invalid mail type alert dialog",
                    alertInfoFilePath(context), EINVAL);
      return kResultError;
  }
  return anySent ? 0 : kResultError;
}

}  // namespace quorix::server
