#include "Server/Windows/QuorixServer/licences/local_mail.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <thread>

#include "Common/administrator_account.h"
#include "Common/wire_codes.h"
#include "Platform/socket.h"
#include "Platform/tcp_stream.h"
#include "Server/Windows/QuorixServer/licences/alert_texts.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

extern char** environ;

namespace quorix::server {

namespace {

// Waits for the child until the deadline; kills it after that. The exit
// status, or -1.
int waitForChild(pid_t child, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

LocalMailer systemLocalMailer() {
  LocalMailer mailer;
  mailer.locate = findSendmailProgram;
  mailer.run = [](const std::vector<std::string>& argv, const std::string& input) { return runWithInput(argv, input); };
  return mailer;
}

std::string findSendmailProgram() {
  for (const char* path : {"/usr/sbin/sendmail", "/usr/lib/sendmail"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

int runWithInput(const std::vector<std::string>& argv, const std::string& input, std::chrono::milliseconds timeout) {
  if (argv.empty()) return -1;
  // A socket pair rather than a pipe: the input is sent with MSG_NOSIGNAL,
  // so a program that ends without reading it cannot raise SIGPIPE here.
  int pair[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  platform::Socket ours(pair[0]);
  platform::Socket theirs(pair[1]);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, theirs.fd(), STDIN_FILENO);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  theirs.close();
  if (spawned != 0) return -1;
  const platform::NetStatus sent = platform::sendAll(ours, input.data(), input.size(), timeout);
  ours.close();  // the end of the message
  const int status = waitForChild(child, timeout);
  return sent.ok() ? status : -1;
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
