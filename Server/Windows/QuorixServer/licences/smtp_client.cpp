#include "Server/Windows/QuorixServer/licences/smtp_client.h"

#include <cerrno>

#include "Common/wire_codes.h"
#include "Platform/network/host_names.h"
#include "Platform/network/socket.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/licences/alert_texts.h"
#include "Server/Windows/QuorixServer/config/server_log.h"

namespace quorix::server {

namespace {

constexpr const char* kFunction = "SendSMTPMail";
constexpr const char* kNoResponse = "SMTP server is not responded for user";

void logSmtpFailure(ServerContext& context, const char* message, const std::string& extra, int errorNumber) {
  WriteErrorLog(context, quotedFunction(kFunction), message, extra, errorNumber);
}

// An address that can stand in a command line and a header.
bool usableAddress(const std::string& address) {
  return !address.empty() && address.find_first_of("\r\n<>") == std::string::npos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class SmtpDialogue {
 public:
  SmtpDialogue(ServerContext& context, platform::Socket socket, std::chrono::milliseconds timeout,
               const std::string& server)
      : context_(context), socket_(std::move(socket)), timeout_(timeout), server_(server) {}

  // Sends text (nothing when empty), then reads one reply. 0 when its code
  // is the expected one; the code otherwise, or 0xFFFE when the transfer
  // failed or the reply is not one. Failures are logged with message.
  std::uint32_t step(const std::string& text, unsigned expected, const char* message) {
    if (!text.empty()) {
      const platform::NetStatus sent = platform::sendAll(socket_, text.data(), text.size(), timeout_);
      if (!sent.ok()) {
        logSmtpFailure(context_, message, server_, sent.error != 0 ? sent.error : ETIMEDOUT);
        return kResultError;
      }
    }
    std::string reply;
    const platform::NetStatus received = readReply(reply);
    if (!received.ok()) {
      logSmtpFailure(context_, message, server_, received.error != 0 ? received.error : ETIMEDOUT);
      return kResultError;
    }
    const unsigned code = smtpReplyCode(reply);
    if (code == expected) return 0;
    logSmtpFailure(context_, message, reply.substr(0, reply.find_first_of("\r\n")), EPROTO);
    return code == 0 ? kResultError : code;
  }

 private:
  // One whole reply: lines until one whose code is followed by a blank or
  // the line end (a "250-" line says more lines follow).
  platform::NetStatus readReply(std::string& reply) {
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    std::string line;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || reply.size() >= kMaxSmtpReplyBytes) return {platform::NetCode::TimedOut, EMSGSIZE};
      char c = 0;
      const platform::NetStatus got = platform::receiveExact(socket_, &c, 1, left);
      if (!got.ok()) return got;
      reply += c;
      if (c != '\n') {
        line += c;
        continue;
      }
      const bool last = line.size() < 4 || line[3] != '-';
      line.clear();
      if (last) return platform::NetStatus::success();
    }
  }

  ServerContext& context_;
  platform::Socket socket_;
  std::chrono::milliseconds timeout_;
  std::string server_;
};

}  // namespace

unsigned smtpReplyCode(const std::string& reply) {
  std::size_t lineStart = 0;
  std::size_t end = reply.find_last_not_of("\r\n");
  if (end == std::string::npos) return 0;
  const std::size_t lastBreak = reply.rfind('\n', end);
  if (lastBreak != std::string::npos) lineStart = lastBreak + 1;
  const std::string line = reply.substr(lineStart, end + 1 - lineStart);
  if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2])) return 0;
  if (line.size() > 3 && line[3] != ' ') return 0;
  const unsigned code = static_cast<unsigned>((line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0'));
  return code >= 200 && code <= 599 ? code : 0;
}

std::string smtpMessageData(const std::string& sender, const std::string& recipient, const std::string& subject,
                            const std::string& body) {
  std::string data = "From: " + trimmedAddress(sender) + "\r\nTo: " + trimmedAddress(recipient) +
                     "\r\nSubject: " + subject + "\r\nContent-Type: text/html\r\n\r\n";
  bool lineStart = true;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;  // the '\n' writes the line end
    if (c == '\r' || c == '\n') {
      data += "\r\n";
      lineStart = true;
      continue;
    }
    if (lineStart && c == '.') data += '.';
    data += c;
    lineStart = false;
  }
  data += "\r\n.\r\n";
  return data;
}

std::uint32_t SendSMTPMail(ServerContext& context, const std::string& sender, const std::string& recipient,
                           const std::string& subject, const std::string& body, const std::string& server,
                           std::uint32_t port, std::chrono::milliseconds timeout) {
  const std::string from = trimmedAddress(sender);
  const std::string to = trimmedAddress(recipient);
  if (!usableAddress(from) || !usableAddress(to) || subject.find_first_of("\r\n") != std::string::npos) {
    logSmtpFailure(context, "Invalid mail address", from + " " + to, EINVAL);
    return kResultError;
  }
  if (port == 0 || port > 0xFFFF) {
    logSmtpFailure(context, "Sockate connection error", server, EINVAL);
    return kResultError;
  }
  std::uint32_t address = 0;
  const platform::LookupStatus resolved = platform::resolveFirstIpv4(server, address);
  if (!resolved.ok()) {
    logSmtpFailure(context, "Unable to resolve SMTP server", server, resolved.error);
    return kResultError;
  }
  platform::Socket socket;
  const platform::NetStatus connected =
      platform::connectTcp({address, static_cast<std::uint16_t>(port)}, timeout, socket);
  if (!connected.ok()) {
    logSmtpFailure(context, "Sockate connection error", server, connected.error != 0 ? connected.error : ETIMEDOUT);
    return kResultError;
  }
  std::string self;
  if (!platform::localHostName(self).ok() || self.empty()) self = "localhost";

  SmtpDialogue dialogue(context, std::move(socket), timeout, server);
  const struct {
    std::string text;
    unsigned expected;
    const char* message;
  } steps[] = {
      {"", 220, "SMTP server is not ready for sending mail"},
      {"HELO " + self + "\r\n", 250, kNoResponse},
      {"MAIL FROM:<" + from + ">\r\n", 250, kNoResponse},
      {"RCPT TO:<" + to + ">\r\n", 250, kNoResponse},
      {"DATA\r\n", 354, kNoResponse},
      {smtpMessageData(from, to, subject, body), 250, kNoResponse},
      {"QUIT\r\n", 221, kNoResponse},
  };
  for (const auto& s : steps) {
    const std::uint32_t result = dialogue.step(s.text, s.expected, s.message);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace quorix::server
