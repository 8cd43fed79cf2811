#include "Server/Windows/QuorixServer/licences/alert_mail.h"

#include <cerrno>
#include <mutex>

#include "Common/wire_codes.h"
#include "Platform/named_mutex.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/licences/alert_texts.h"
#include "Server/Windows/QuorixServer/licences/local_mail.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/licences/smtp_client.h"

namespace quorix::server {

namespace {

std::mutex gSendersMutex;
AlertMailSenders gSenders;

AlertMailSenders currentSenders() {
  std::lock_guard<std::mutex> lock(gSendersMutex);
  AlertMailSenders senders = gSenders;
  if (!senders.local) senders.local = SendMAPIMail;
  if (!senders.smtp) {
    senders.smtp = [](const std::string& sender, const std::string& recipient, const std::string& subject,
                      const std::string& body, const std::string& server, std::uint32_t port) {
      return SendSMTPMail(sender, recipient, subject, body, server, port);
    };
  }
  return senders;
}

}  // namespace

void setAlertMailSenders(AlertMailSenders senders) {
  std::lock_guard<std::mutex> lock(gSendersMutex);
  gSenders = std::move(senders);
}

std::uint32_t AlertByMail(const AlertReport& report) {
  std::lock_guard<std::recursive_mutex> lock(platform::namedMutex(kMutexAlerts));
  AlertSettings s;
  if (ReadAlertSettings("AlertByMail", s) != 0) return kResultError;
  if (s.mailAlertsOn == 0) return kResultError;
  const std::vector<std::string> addresses = splitMailRecipients(s.mailRecipients);
  const AlertMailSenders senders = currentSenders();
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
      WriteErrorLog(quotedFunction("AlertByMail"), "Invalid mail type alert dialog", alertInfoFilePath(), EINVAL);
      return kResultError;
  }
  return anySent ? 0 : kResultError;
}

}  // namespace quorix::server
