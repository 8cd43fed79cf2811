// The server's text logs, all in the log folder (LogPath):
//
//   error.log   "%s:%s:%s:%d:%s"  function (in double quotes), message, extra
//               text, error number, ctime() time (which ends with "\n")
//   msg.log     kind 0   "%s:%s:%s"  function, text, ctime() time
//   client.log  kind 1
//   server.log  any other kind (callers use 2)
//
// A log that has reached MaxLogMB x 1,000,000 bytes is renamed "old_" + its
// name (replacing the previous old copy) before the next line is written.
// Each log stays open between lines, and one lock per log covers the size
// check, the rotation and the write, so concurrent writers neither lose
// lines nor rotate twice (server_log_file.h). Past a few lines of one kind
// (the text with its names, numbers and addresses left out) within a
// minute, further lines of that kind are counted instead, and a summary
// line gives the count, and from how many addresses, when the minute ends
// (server_log_repeats.h). When a log
// cannot be opened, a line naming the problem goes to "errfile" in the log
// folder and the log line is lost; logging never fails its caller.
//
// A text that came from the network (a name, a list, a title) goes into a
// line only through escapeLogText, so that it can neither end the line nor
// start one of its own, and counts as a name of the line; the extra text of
// an error.log line is always escaped.
#pragma once

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace quorix::server {

struct ServerContext;

enum class EventLog { Message = 0, Client = 1, Server = 2 };

// The log files one server keeps open between writes, with the lock of
// each, and the repeated lines being counted. Destroying it writes the
// summaries of the lines counted so far.
class ServerLogs {
 public:
  ServerLogs();
  ~ServerLogs();
  ServerLogs(const ServerLogs&) = delete;
  ServerLogs& operator=(const ServerLogs&) = delete;

  // How long a line is watched for repeats before its summary: a minute,
  // shorter in tests.
  void setRepeatWindow(std::chrono::steady_clock::duration window);

  // What the log writers keep; known to the log writers only.
  struct Files;
  Files& files() { return *files_; }

 private:
  std::unique_ptr<Files> files_;
};

// error.log, or "error.log" in the current folder (not rotated) when the log
// folder is not set or does not exist. extra is written escaped
// (escapeLogText). errorNumber defaults to errno at the call.
void WriteErrorLog(ServerContext& context, std::string_view functionText, std::string_view message,
                   std::string_view extra, int errorNumber = errno);
// kind 0 msg.log, 1 client.log, anything else server.log.
void WriteMsgLog(ServerContext& context, int kind, std::string_view function, std::string_view text);
void WriteMsgLog(ServerContext& context, EventLog log, std::string_view function, std::string_view text);

// text with every control character (below 0x20, and 0x7F) written as
// "\xNN" and every "\" as "\\", so that what was sent as a line break
// cannot pass for one.
std::string escapeControlCharacters(std::string_view text);

// A text from the network for a log line: escapeControlCharacters, marked
// as a name (server_log_kinds.h), so that lines that differ in it count as
// one kind. The marks are never written; the result is meant for the log
// writers only.
std::string escapeLogText(std::string_view text);

// "\"name\"": the form in which error.log lines carry a function's name.
std::string quotedFunction(std::string_view name);

// The rotation size in bytes for a MaxLogMB value.
unsigned long long rotationBytes(unsigned maxLogMB);

// At start-up (mode 1): appends the current folder's error.log, written
// before the log folder was known, to the log folder's error.log and deletes
// it. Both are compared as files, so a log folder that is the current folder
// under another name merges nothing. Mode 0 does nothing.
void InitializeLogFiles(ServerContext& context, int mode);

// Appends the bytes of source to destination. 1 when done (also when source
// does not exist), 0 when either file cannot be opened or a write fails.
int AppendFileTo(const std::string& source, const std::string& destination);

// The local time as ctime() prints it, newline included.
std::string ctimeText(long long secondsSinceEpoch);

}  // namespace quorix::server
