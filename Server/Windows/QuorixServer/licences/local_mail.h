// Alert mail through the local mail transfer agent: the sendmail program
// that Debian's mail servers install takes the message on its standard
// input. When no sendmail program is installed, sending fails with 2, as
// for a missing mail library.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorix::server {

struct ServerContext;

// Where to find the program and how to run it; tests replace both in the
// context.
struct LocalMailer {
  // The sendmail program's path; empty when none is installed.
  std::function<std::string()> locate;
  // Runs argv with input on its standard input: the exit status, or -1
  // when it could not be started or did not finish in time.
  std::function<int(const std::vector<std::string>& argv, const std::string& input)> run;
};

// findSendmailProgram and runWithInput.
LocalMailer systemLocalMailer();

// The first of /usr/sbin/sendmail and /usr/lib/sendmail that may be run; empty when none.
std::string findSendmailProgram();

// Starts argv[0] with argv, writes input to its standard input and closes
// it, then waits at most timeout for it to end (killing it after that).
// The exit status; -1 when it could not be started, was killed or timed out.
int runWithInput(const std::vector<std::string>& argv, const std::string& input,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60));

// sendmail's command line for one recipient: the message ends only at the
// end of the input (a line holding "." does not end it), and "--" keeps an
// address from being read as an option.
std::vector<std::string> localMailCommand(const std::string& program, const std::string& recipient);

// The message handed to sendmail: From (the administrator user), To,
// Subject, a blank line, the text.
std::string localMailMessage(const std::string& subject, const std::string& text, const std::string& recipient);

// 0 sent; 2 no sendmail program ("Error in laoding library for sending
// mail"); 0xFFFE when the recipient cannot be used or sendmail failed.
std::uint32_t SendMAPIMail(ServerContext& context, const std::string& subject, const std::string& text,
                           const std::string& recipient);

}  // namespace quorix::server
