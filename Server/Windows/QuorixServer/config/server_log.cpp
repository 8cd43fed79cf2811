#include "Server/Windows/QuorixServer/config/server_log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Platform/files/file_io.h"
#include "Platform/time/local_calendar.h"
#include "Platform/files/paths.h"
#include "Server/Windows/QuorixServer/config/server_log_file.h"
#include "Server/Windows/QuorixServer/config/server_log_kinds.h"
#include "Server/Windows/QuorixServer/config/server_log_repeats.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

constexpr const char* kErrorLogName = "error.log";
constexpr const char* kErrfileName = "errfile";

// The logs by index: the three event logs by their kind, then error.log.
constexpr int kErrorLogIndex = 3;
constexpr int kLogCount = 4;

void appendToErrfile(std::mutex& errfileMutex, const std::string& errfilePath, std::string_view text) {
  std::lock_guard<std::mutex> lock(errfileMutex);
  platform::File file;
  if (!platform::openFile(errfilePath, platform::OpenMode::Append, file).ok()) {
    return;  // the line is lost; there is nowhere left to report it
  }
  (void)file.writeAll(text);
}

// The index of a kind's log: 0 msg.log, 1 client.log, 2 server.log.
int eventLogIndex(int kind) { return kind == 0 || kind == 1 ? kind : 2; }

bool folderOfLogPathExists(const std::string& logPath) {
  std::string folder = logPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return platform::pathKind(folder) == platform::PathKind::Folder;
}

// ctime() of now, formatted once per second and thread. Kept in plain
// characters, which outlive the thread's objects: lines may still be
// written while a program ends.
std::string_view currentTimeText(const platform::Clock& clock) {
  thread_local std::time_t second = -1;
  thread_local char text[64];
  thread_local std::size_t length = 0;
  const std::time_t now = clock.now();
  if (now != second) {
    const std::string formatted = ctimeText(now);
    length = std::min(formatted.size(), sizeof text);
    formatted.copy(text, length);
    second = now;
  }
  return {text, length};
}

}  // namespace

// What the event-log writers need of the settings, rebuilt when the
// settings change. (Outside the unnamed namespace: ServerLogs::Files holds
// one.)
struct LogTarget {
  std::string logPath;
  LogDestination destinations[3];  // msg.log, client.log, server.log
};

struct ServerLogs::Files {
  LogFile logs[kLogCount];  // msg.log, client.log, server.log, error.log
  RepeatedLines repeats[kLogCount];
  std::mutex errfile;

  std::mutex targetMutex;
  std::uint64_t targetGeneration = 0;
  std::shared_ptr<const LogTarget> target;

  // The thread that writes the summaries of repeated lines when their
  // minute ends; started by the first line counted.
  std::mutex summariesMutex;
  std::condition_variable summariesWake;
  std::thread summaries;
  std::atomic<bool> summariesStarted{false};
  // Set while the thread may be about to wait without a time: a counted
  // line must then wake it.
  std::atomic<bool> summariesIdle{false};
  bool closing = false;

  ~Files() {
    {
      std::lock_guard<std::mutex> lock(summariesMutex);
      closing = true;
    }
    summariesWake.notify_all();
    if (summaries.joinable()) summaries.join();
    // What was counted still gets its summary, timed now.
    for (int log = 0; log < kLogCount; ++log) {
      std::vector<DueSummary> due;
      repeats[log].collectAll(due);
      for (DueSummary& summary : due) summary.clock = &platform::systemClock();
      writeSummaries(log, due);
    }
  }

  // The event-log target for the settings in force.
  std::shared_ptr<const LogTarget> currentTarget(const SettingsStore& store) {
    std::lock_guard<std::mutex> lock(targetMutex);
    const std::uint64_t now = store.generation();
    if (!target || targetGeneration != now) {
      const ServerSettings settings = store.current();
      auto fresh = std::make_shared<LogTarget>();
      fresh->logPath = settings.logPath;
      const char* names[3] = {"msg.log", "client.log", "server.log"};
      for (int i = 0; i < 3; ++i) {
        fresh->destinations[i] = {settings.logPath + names[i], settings.logPath + "old_" + names[i], true,
                                  rotationBytes(settings.maxLogMB), settings.logPath + kErrfileName};
      }
      target = std::move(fresh);
      targetGeneration = now;
    }
    return target;
  }

  // Appends the line and its time; when the log cannot be opened, errfile
  // in the log's folder says so.
  void appendTimed(int log, const std::string& text, const LogDestination& destination, const platform::Clock& clock) {
    std::string line;
    line.reserve(text.size() + 26);
    line.append(text).append(currentTimeText(clock));
    if (logs[log].append(destination, line)) return;
    appendToErrfile(errfile, destination.errfilePath,
                    (log == kErrorLogIndex ? "unable to open  file:" : "unable to open file:") +
                        destination.errfilePath + "\n");
  }

  void writeSummaries(int log, const std::vector<DueSummary>& due) {
    for (const DueSummary& summary : due) appendTimed(log, summary.text, summary.destination, *summary.clock);
  }

  // Writes the line unless lines of its kind flood this minute, and the
  // summaries that fell due before it.
  void write(int log, const LogLine& line, const LogDestination& destination, const platform::Clock& clock) {
    std::vector<DueSummary> due;
    const bool fresh = repeats[log].admit(line, destination, &clock, std::chrono::steady_clock::now(), due);
    writeSummaries(log, due);
    if (fresh) {
      appendTimed(log, line.text(), destination, clock);
    } else {
      summariesNeeded();
    }
  }

  // A line was counted: its summary is due when its minute ends.
  void summariesNeeded() {
    if (summariesStarted.load() && !summariesIdle.load()) return;
    std::lock_guard<std::mutex> lock(summariesMutex);
    if (!summariesStarted.load()) {
      summaries = std::thread([this] { writeSummariesWhenDue(); });
      summariesStarted.store(true);
    } else {
      summariesWake.notify_one();
    }
  }

  void writeSummariesWhenDue() {
    std::unique_lock<std::mutex> lock(summariesMutex);
    while (!closing) {
      // Idle first, then the look: a line counted after the look finds the
      // mark set and wakes the wait.
      summariesIdle.store(true);
      std::optional<std::chrono::steady_clock::time_point> next;
      for (const RepeatedLines& each : repeats) {
        const std::optional<std::chrono::steady_clock::time_point> end = each.nextEnd();
        if (end && (!next || *end < *next)) next = end;
      }
      if (next) {
        summariesIdle.store(false);
        summariesWake.wait_until(lock, *next);
      } else {
        summariesWake.wait(lock);
      }
      summariesIdle.store(false);
      if (closing) return;
      lock.unlock();
      const auto now = std::chrono::steady_clock::now();
      for (int log = 0; log < kLogCount; ++log) {
        std::vector<DueSummary> due;
        repeats[log].collectDue(now, due);
        writeSummaries(log, due);
      }
      lock.lock();
    }
  }
};

ServerLogs::ServerLogs() : files_(std::make_unique<Files>()) {}
ServerLogs::~ServerLogs() = default;

void ServerLogs::setRepeatWindow(std::chrono::steady_clock::duration window) {
  for (RepeatedLines& each : files_->repeats) each.setWindow(window);
}

std::string ctimeText(long long secondsSinceEpoch) {
  return platform::ctimeText(static_cast<std::time_t>(secondsSinceEpoch));
}

std::string escapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::string escapeLogText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back(kNameStart);
  out.append(escapeControlCharacters(text));
  out.push_back(kNameEnd);
  return out;
}

std::string quotedFunction(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text.push_back('"');
  text.append(name);
  text.push_back('"');
  return text;
}

unsigned long long rotationBytes(unsigned maxLogMB) { return static_cast<unsigned long long>(maxLogMB) * 1'000'000ULL; }

void WriteErrorLog(ServerContext& context, std::string_view functionText, std::string_view message,
                   std::string_view extra, int errorNumber) {
  ServerLogs::Files& files = context.logs.files();
  // The extra text and the error number are left out of the line's kind.
  LogLine line;
  line.appendText(functionText);
  line.appendText(":");
  line.appendText(message);
  line.markCount();
  line.appendText(":");
  line.appendField(escapeControlCharacters(extra));
  line.appendText(":");
  line.appendField(std::to_string(errorNumber));
  line.appendText(":");

  const ServerSettings settings = context.settings.current();
  LogDestination destination;
  if (!settings.logPath.empty() && folderOfLogPathExists(settings.logPath)) {
    destination = {settings.logPath + kErrorLogName, settings.logPath + "old_" + kErrorLogName, true,
                   rotationBytes(settings.maxLogMB), settings.logPath + kErrfileName};
  } else {
    // No log folder yet: the current folder's error.log, merged into the log
    // folder's at the next start.
    destination = {kErrorLogName, "", false, 0, settings.logPath + kErrfileName};
  }
  files.write(kErrorLogIndex, line, destination, *context.clock);
}

void WriteMsgLog(ServerContext& context, int kind, std::string_view function, std::string_view text) {
  ServerLogs::Files& files = context.logs.files();
  const std::shared_ptr<const LogTarget> target = files.currentTarget(context.settings);
  const int index = eventLogIndex(kind);
  // The count goes at the end of the text, before the line break many
  // texts end with.
  std::size_t textEnd = text.size();
  while (textEnd > 0 && text[textEnd - 1] == '\n') --textEnd;
  LogLine line;
  line.appendText(function);
  line.appendText(":");
  line.appendText(text.substr(0, textEnd));
  line.markCount();
  line.appendText(text.substr(textEnd));
  line.appendText(":");
  files.write(index, line, target->destinations[index], *context.clock);
}

void WriteMsgLog(ServerContext& context, EventLog log, std::string_view function, std::string_view text) {
  WriteMsgLog(context, static_cast<int>(log), function, text);
}

int AppendFileTo(const std::string& source, const std::string& destination) {
  if (platform::pathKind(source) == platform::PathKind::Missing) return 1;
  platform::File in, out;
  if (!platform::openFile(source, platform::OpenMode::Read, in).ok()) return 0;
  if (!platform::openFile(destination, platform::OpenMode::Append, out).ok()) return 0;
  std::vector<char> chunk(64 * 1024);
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    const platform::FileStatus status = in.readAt(offset, chunk.data(), chunk.size(), &got);
    if (got > 0 && !out.writeAll(chunk.data(), got).ok()) return 0;
    offset += got;
    if (!status.ok()) return status.code == platform::FileCode::ShortRead ? 1 : 0;
  }
}

void InitializeLogFiles(ServerContext& context, int mode) {
  if (mode != 1) return;
  const ServerSettings settings = context.settings.current();
  const std::string target = settings.logPath + kErrorLogName;
  if (settings.logPath.empty() || target == kErrorLogName) return;
  // The same file under another name (a log folder that is the current
  // folder): appending it to itself would double it, and deleting it would lose it.
  if (platform::sameFile(kErrorLogName, target)) return;
  if (AppendFileTo(kErrorLogName, target) == 0) {
    ShowMessageBox(context, "Error in appending error.log file", kServerCaption, stopBox());
    return;
  }
  if (platform::pathKind(kErrorLogName) != platform::PathKind::Missing && !platform::removeFile(kErrorLogName).ok()) {
    ShowMessageBox(context, "Error in moving error.log file", kServerCaption, stopBox());
  }
}

}  // namespace quorix::server
