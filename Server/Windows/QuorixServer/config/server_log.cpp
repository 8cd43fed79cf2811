#include "Server/Windows/QuorixServer/config/server_log.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/file_io.h"
#include "Platform/local_calendar.h"
#include "Platform/paths.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

constexpr const char* kErrorLogName = "error.log";
constexpr const char* kErrfileName = "errfile";

// One log file, kept open between writes. The file serves as long as it
// names the file at this path; a log deleted behind our back (no links
// left) is opened afresh instead of written into the void.
class LogFile {
 public:
  // Appends line to path, rotating to oldPath first when the file has
  // reached rotateAt bytes (no rotation when rotate is false). Returns false
  // when the file could not be opened.
  bool append(std::mutex& errfileMutex, const std::string& path, const std::string& oldPath, bool rotate,
              unsigned long long rotateAt, std::string_view line);

 private:
  bool openFresh(const std::string& path, bool truncate);

  std::mutex mutex_;
  platform::File file_;
  std::string path_;
};

void LockLogFile(std::mutex& errfileMutex, const platform::File& file, std::uint64_t length,
                 std::string_view logPath);

bool LogFile::openFresh(const std::string& path, bool truncate) {
  (void)file_.close();
  const platform::OpenMode mode = truncate ? platform::OpenMode::AppendEmptied : platform::OpenMode::Append;
  if (!platform::openFile(path, mode, file_).ok()) return false;
  path_ = path;
  return true;
}

bool LogFile::append(std::mutex& errfileMutex, const std::string& path, const std::string& oldPath, bool rotate,
                     unsigned long long rotateAt, std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  platform::FileInfo info;
  bool existed = true;
  const bool cachedUsable = file_.isOpen() && path_ == path && file_.info(info).ok() && info.links > 0;
  if (!cachedUsable) {
    existed = platform::pathInfo(path, info).ok();
    if (!openFresh(path, false)) return false;
    if (!existed) info.size = 0;
  }
  std::uint64_t length = info.size;
  if (existed && rotate && info.size >= rotateAt) {
    (void)platform::removeFile(oldPath);
    if (platform::renameFile(path, oldPath).ok()) {
      if (!openFresh(path, true)) return false;
      length = 0;
    }
    // A failed rename keeps appending to the full file.
  }
  LockLogFile(errfileMutex, file_, length, path);
  (void)file_.writeAll(line);
  file_.unlockRange(0, length);
  return true;
}

void appendToErrfile(std::mutex& errfileMutex, const std::string& errfilePath, std::string_view text) {
  std::lock_guard<std::mutex> lock(errfileMutex);
  platform::File file;
  if (!platform::openFile(errfilePath, platform::OpenMode::Append, file).ok()) {
    return;  // the line is lost; there is nowhere left to report it
  }
  (void)file.writeAll(text);
}

// Locks the region [0, length) of the log with up to six non-blocking tries,
// 10 ms apart while another holder has it. After the sixth failure it notes
// the fact in errfile and returns: the caller writes unlocked.
void LockLogFile(std::mutex& errfileMutex, const platform::File& file, std::uint64_t length,
                 std::string_view logPath) {
  for (int attempt = 0; attempt < 6; ++attempt) {
    const platform::FileStatus locked = file.lockRangeNoWait(0, length);
    if (locked.ok()) return;
    if (locked.code == platform::FileCode::Busy) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string folder(logPath.substr(0, logPath.find_last_of('/') + 1));
  appendToErrfile(errfileMutex, platform::joinPath(folder, kErrfileName), "unable to open ERRORLOG file\n");
}

// The index of a kind's log: 0 msg.log, 1 client.log, 2 server.log.
int eventLogIndex(int kind) { return kind == 0 || kind == 1 ? kind : 2; }

bool folderOfLogPathExists(const std::string& logPath) {
  std::string folder = logPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return platform::pathKind(folder) == platform::PathKind::Folder;
}

// ctime() of now, formatted once per second and thread.
const std::string& currentTimeText(const platform::Clock& clock) {
  thread_local std::time_t second = -1;
  thread_local std::string text;
  const std::time_t now = clock.now();
  if (now != second) {
    text = ctimeText(now);
    second = now;
  }
  return text;
}

// What the event-log writers need of the settings, rebuilt when the
// settings change.
struct LogTarget {
  std::string logPath;
  unsigned long long rotateAt = 0;
  std::string paths[3];  // msg.log, client.log, server.log
  std::string oldPaths[3];
};

}  // namespace

struct ServerLogs::Files {
  LogFile error;
  LogFile events[3];  // msg.log, client.log, server.log
  std::mutex errfile;

  std::mutex targetMutex;
  std::uint64_t targetGeneration = 0;
  std::shared_ptr<const LogTarget> target;

  // The event-log target for the settings in force.
  std::shared_ptr<const LogTarget> currentTarget(const SettingsStore& store) {
    std::lock_guard<std::mutex> lock(targetMutex);
    const std::uint64_t now = store.generation();
    if (!target || targetGeneration != now) {
      const ServerSettings settings = store.current();
      auto fresh = std::make_shared<LogTarget>();
      fresh->logPath = settings.logPath;
      fresh->rotateAt = rotationBytes(settings.maxLogMB);
      const char* names[3] = {"msg.log", "client.log", "server.log"};
      for (int i = 0; i < 3; ++i) {
        fresh->paths[i] = settings.logPath + names[i];
        fresh->oldPaths[i] = settings.logPath + "old_" + names[i];
      }
      target = std::move(fresh);
      targetGeneration = now;
    }
    return target;
  }
};

ServerLogs::ServerLogs() : files_(std::make_unique<Files>()) {}
ServerLogs::~ServerLogs() = default;

std::string ctimeText(long long secondsSinceEpoch) {
  return platform::ctimeText(static_cast<std::time_t>(secondsSinceEpoch));
}

std::string escapeLogText(std::string_view text) {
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
  const ServerSettings settings = context.settings.current();
  ServerLogs::Files& files = context.logs.files();
  std::string line;
  line.reserve(functionText.size() + message.size() + extra.size() + 48);
  line.append(functionText).append(":").append(message).append(":").append(escapeLogText(extra)).append(":");
  line.append(std::to_string(errorNumber)).append(":").append(ctimeText(context.clock->now()));

  if (!settings.logPath.empty() && folderOfLogPathExists(settings.logPath)) {
    const std::string path = settings.logPath + kErrorLogName;
    if (!files.error.append(files.errfile, path, settings.logPath + "old_" + kErrorLogName, true,
                            rotationBytes(settings.maxLogMB), line)) {
      const std::string errfile = settings.logPath + kErrfileName;
      appendToErrfile(files.errfile, errfile, "unable to open  file:" + errfile + "\n");
    }
    return;
  }
  // No log folder yet: the current folder's error.log, merged into the log
  // folder's at the next start.
  if (!files.error.append(files.errfile, kErrorLogName, "", false, 0, line)) {
    const std::string errfile = settings.logPath + kErrfileName;
    appendToErrfile(files.errfile, errfile, "unable to open  file:" + errfile + "\n");
  }
}

void WriteMsgLog(ServerContext& context, int kind, std::string_view function, std::string_view text) {
  ServerLogs::Files& files = context.logs.files();
  const std::shared_ptr<const LogTarget> target = files.currentTarget(context.settings);
  const int index = eventLogIndex(kind);
  std::string line;
  line.reserve(function.size() + text.size() + 32);
  line.append(function).append(":").append(text).append(":").append(currentTimeText(*context.clock));
  if (!files.events[index].append(files.errfile, target->paths[index], target->oldPaths[index], true,
                                  target->rotateAt, line)) {
    const std::string errfile = target->logPath + kErrfileName;
    appendToErrfile(files.errfile, errfile, "unable to open file:" + errfile + "\n");
  }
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
