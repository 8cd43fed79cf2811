#include "Client/Quorix/opener/desktop_opener.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "Client/Quorix/settings/client_log.h"
#include "Platform/files/paths.h"
#include "Platform/processes/process.h"

namespace quorix::client {

namespace {

constexpr const char* kOpener = "xdg-open";
// How long the opener may take to say it failed; after that it counts as
// started and is left to end on its own.
constexpr std::chrono::milliseconds kOpenerVerdict{3000};

std::mutex runnerMutex;
OpenerRunner testRunner;

std::string findInPath(const std::string& program) {
  const std::string path = platform::environmentValue("PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    if (!folder.empty() && platform::isExecutable(folder + "/" + program)) return folder + "/" + program;
    start = end + 1;
  }
  return {};
}

int runOpener(const std::vector<std::string>& argv) {
  auto child = std::make_shared<platform::ChildProcess>();
  platform::StartOptions options;
  options.discardOutput = true;
  const platform::ProcessStatus started = child->start(argv, options);
  if (!started.ok()) return started.error != 0 ? started.error : ENOEXEC;
  int exitStatus = 0;
  const platform::ProcessStatus ended = child->wait(kOpenerVerdict, &exitStatus);
  if (ended.code == platform::ProcessCode::TimedOut) {
    // Still busy: it is waited for in the background, never killed.
    std::thread([child] { child->wait(std::chrono::milliseconds(-1)); }).detach();
    return 0;
  }
  if (!ended.ok()) return ended.error;
  return exitStatus == 0 ? 0 : ECHILD;
}

// 0 when the address went to the opener; otherwise the message shown.
void open(const std::string& address, const char* notFound, const char* failed) {
  OpenerRunner runner;
  {
    std::lock_guard lock(runnerMutex);
    runner = testRunner;
  }
  int error = 0;
  if (runner) {
    error = runner({kOpener, address});
  } else {
    const std::string opener = findInPath(kOpener);
    error = opener.empty() ? ENOENT : runOpener({opener, address});
  }
  if (error == ENOENT) {
    ShowError(notFound, error);
  } else if (error != 0) {
    ShowError(failed, error);
  }
}

std::string trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.substr(begin, end - begin);
}

std::string trimmedLower(const std::string& text) {
  std::string lower = trimmed(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

void setOpenerRunnerForTesting(OpenerRunner runner) {
  std::lock_guard lock(runnerMutex);
  testRunner = std::move(runner);
}

void OpenInMailClient(const std::string& address) {
  open(address, "Could not find default mail client path!", "Failed to load your default mail client!");
}

void OpenInWebBrowser(const std::string& address) {
  open(address, "Could not find default Internet Browser path!", "Failed to load your default web-browser!");
}

namespace {

// Schemes written without "//" after their colon that a link may carry.
constexpr const char* kSchemesWithoutSlashes[] = {"mailto:", "news:", "nntp:", "tel:",    "sip:",
                                                  "sips:",   "xmpp:", "callto:", "urn:"};

bool isSchemeCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Whether the (trimmed, lower-case) text begins with a scheme: letters,
// digits, "+", "-" or "." from a letter on, and a colon that does not start
// a port number (digits up to a "/" or the end); or one of the schemes
// written without the slashes. "localhost:8080" and "www.example.org:80/a"
// are addresses without a scheme; "steam:run/440" and "ssh://host" have one.
bool hasScheme(const std::string& working) {
  for (const char* scheme : kSchemesWithoutSlashes) {
    if (working.rfind(scheme, 0) == 0) return true;
  }
  if (working.empty() || std::isalpha(static_cast<unsigned char>(working[0])) == 0) return false;
  std::size_t i = 1;
  while (i < working.size() && isSchemeCharacter(working[i])) ++i;
  if (i >= working.size() || working[i] != ':') return false;
  if (working.compare(i, 3, "://") == 0) return true;
  std::size_t digits = i + 1;
  while (digits < working.size() && std::isdigit(static_cast<unsigned char>(working[digits])) != 0) ++digits;
  const bool port = digits > i + 1 && (digits == working.size() || working[digits] == '/');
  return !port;
}

// A bare mail address: one "@" with a name before it and a domain with a
// dot after it, and nothing that belongs to a web address.
bool isMailAddress(const std::string& working) {
  const std::size_t at = working.find('@');
  if (at == std::string::npos || at == 0 || working.find('@', at + 1) != std::string::npos) return false;
  if (working.find_first_of("/\\:? ") != std::string::npos) return false;
  const std::size_t dot = working.find('.', at);
  return dot != std::string::npos && dot > at + 1 && dot + 1 < working.size();
}

bool isMailLink(const std::string& working) {
  return working.rfind("mailto:", 0) == 0;
}

}  // namespace

std::string linkWithScheme(const std::string& text) {
  const std::string working = trimmedLower(text);
  if (hasScheme(working)) return text;
  if (working.size() <= 1 || working.rfind("\\\\", 0) == 0) return text;
  if (isMailAddress(working)) return "mailto:" + trimmed(text);
  return "http://" + text;
}

bool isOpenableLink(const std::string& address) {
  const std::string working = trimmedLower(address);
  if (working.rfind("\\\\", 0) == 0) return working.size() > 2;
  for (const char* scheme : kOpenableSchemes) {
    const std::string_view prefix(scheme);
    if (working.rfind(prefix, 0) == 0) return working.size() > prefix.size();
  }
  return false;
}

bool OpenLink(const std::string& text) {
  const std::string address = linkWithScheme(text);
  if (!isOpenableLink(address)) return false;
  if (isMailLink(trimmedLower(address))) {
    OpenInMailClient(address);
  } else {
    OpenInWebBrowser(address);
  }
  return true;
}

}  // namespace quorix::client
