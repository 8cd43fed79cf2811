#include "Server/Windows/QuorixServer/licences/local_mail.h"

#include <cerrno>

#include "Common/administrator_account.h"
#include "Common/wire_codes.h"
#include "Platform/processes/process.h"
#include "Server/Windows/QuorixServer/licences/alert_texts.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

LocalMailer systemLocalMailer() {
  LocalMailer mailer;
  mailer.locate = findSendmailProgram;
  mailer.run = [](const std::vector<std::string>& argv, const std::string& input) { return runWithInput(argv, input); };
  return mailer;
}

std::string findSendmailProgram() {
  for (const char* path : {"/usr/sbin/sendmail", "/usr/lib/sendmail"}) {
    if (platform::isExecutable(path)) return path;
  }
  return {};
}

int runWithInput(const std::vector<std::string>& argv, const std::string& input, std::chrono::milliseconds timeout) {
  int exitStatus = -1;
  const platform::ProcessStatus ran = platform::runWithInput(argv, input, timeout, &exitStatus);
  return ran.ok() ? exitStatus : -1;
}

std::vector<std::string> localMailCommand(const std::string& program, const std::string& recipient) {
  return {program, "-oi", "--", trimmedAddress(recipient)};
}

std::string localMailMessage(const std::string& subject, const std::string& text, const std::string& recipient) {
  return std::string("From: ") + kAdministratorUserName + "\nTo: " + trimmedAddress(recipient) + "\nSubject: " +
         subject + "\n\n" + text + "\n";
}

std::uint32_t SendMAPIMail(ServerContext& context, const std::string& subject, const std::string& text,
                           const std::string& recipient) {
  const LocalMailer& mailer = context.localMailer;
  const std::string program = mailer.locate();
  if (program.empty()) {
    WriteErrorLog(context, quotedFunction("SendMAPIMail"), "Error in laoding library for sending mail", "sendmail",
                  ENOENT);
    return 2;
  }
  // A line end in the address would start a header or a second recipient.
  if (recipient.find_first_of("\r\n") != std::string::npos || trimmedAddress(recipient).empty()) {
    WriteErrorLog(context, quotedFunction("SendMAPIMail"), "Invalid mail address", recipient, EINVAL);
    return kResultError;
  }
  const int status = mailer.run(localMailCommand(program, recipient), localMailMessage(subject, text, recipient));
  if (status != 0) {
    WriteErrorLog(context, quotedFunction("SendMAPIMail"), "Unable to send mail", recipient,
                  status < 0 ? ECHILD : status);
    return kResultError;
  }
  return 0;
}

}  // namespace quorix::server
