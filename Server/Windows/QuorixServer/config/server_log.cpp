#include "Server/Windows/QuorixServer/config/server_log.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/file_io.h"
#include "Platform/paths.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

constexpr const char* kErrorLogName = "error.log";
constexpr const char* kErrfileName = "errfile";

// One log file, kept open between writes. The descriptor serves as long as
// it names the file at this path; a log deleted behind our back (no links
// left) is opened afresh instead of written into the void.
class LogFile {
 public:
  LogFile() = default;
  ~LogFile() { closeFile(); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends line to path, rotating to oldPath first when the file has
  // reached rotateAt bytes (no rotation when rotate is false). Returns false
  // when the file could not be opened.
  bool append(std::mutex& errfileMutex, const std::string& path, const std::string& oldPath, bool rotate,
              unsigned long long rotateAt, std::string_view line);

 private:
  bool openFresh(const std::string& path, bool truncate);
  void closeFile();

  std::mutex mutex_;
  int fd_ = -1;
  std::string path_;
};

void LockLogFile(std::mutex& errfileMutex, int fd, off_t length, std::string_view logPath);
void UnlockLogFile(int fd, off_t length);

void LogFile::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LogFile::openFresh(const std::string& path, bool truncate) {
  closeFile();
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) return false;
  path_ = path;
  return true;
}

bool LogFile::append(std::mutex& errfileMutex, const std::string& path, const std::string& oldPath, bool rotate,
                     unsigned long long rotateAt, std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  struct stat info{};
  bool existed = true;
  const bool cachedUsable = fd_ >= 0 && path_ == path && ::fstat(fd_, &info) == 0 && info.st_nlink > 0;
  if (!cachedUsable) {
    existed = ::stat(path.c_str(), &info) == 0;
    if (!openFresh(path, false)) return false;
    if (!existed) info.st_size = 0;
  }
  off_t length = info.st_size;
  if (existed && rotate && static_cast<unsigned long long>(info.st_size) >= rotateAt) {
    ::unlink(oldPath.c_str());
    if (::rename(path.c_str(), oldPath.c_str()) == 0) {
      if (!openFresh(path, true)) return false;
      length = 0;
    }
    // A failed rename keeps appending to the full file.
  }
  LockLogFile(errfileMutex, fd_, length, path);
  (void)platform::writeAll(fd_, line.data(), line.size());
  UnlockLogFile(fd_, length);
  return true;
}

void appendToErrfile(std::mutex& errfileMutex, const std::string& errfilePath, std::string_view text) {
  std::lock_guard<std::mutex> lock(errfileMutex);
  const int fd = ::open(errfilePath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;  // the line is lost; there is nowhere left to report it
  (void)platform::writeAll(fd, text.data(), text.size());
  ::close(fd);
}

// Locks the region [0, length) of the log with up to six non-blocking tries,
// 10 ms apart while another holder has it. After the sixth failure it notes
// the fact in errfile and returns: the caller writes unlocked.
void LockLogFile(std::mutex& errfileMutex, int fd, off_t length, std::string_view logPath) {
  struct flock region{};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = length;
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (::fcntl(fd, F_OFD_SETLK, &region) == 0) return;
    if (errno == EACCES || errno == EAGAIN) ::usleep(10'000);
  }
  const std::string folder(logPath.substr(0, logPath.find_last_of('/') + 1));
  appendToErrfile(errfileMutex, platform::joinPath(folder, kErrfileName), "unable to open ERRORLOG file\n");
}

void UnlockLogFile(int fd, off_t length) {
  struct flock region{};
  region.l_type = F_UNLCK;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = length;
  (void)::fcntl(fd, F_OFD_SETLK, &region);
}

// The index of a kind's log: 0 msg.log, 1 client.log, 2 server.log.
int eventLogIndex(int kind) { return kind == 0 || kind == 1 ? kind : 2; }

bool folderOfLogPathExists(const std::string& logPath) {
  std::string folder = logPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return platform::pathKind(folder) == platform::PathKind::Folder;
}

// ctime() of now, formatted once per second and thread.
const std::string& currentTimeText() {
  thread_local std::time_t second = -1;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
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
  const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  char text[64] = {};
  if (!::ctime_r(&t, text)) return "\n";
  return text;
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
  line.append(functionText).append(":").append(message).append(":").append(extra).append(":");
  line.append(std::to_string(errorNumber)).append(":").append(ctimeText(std::time(nullptr)));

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
  line.append(function).append(":").append(text).append(":").append(currentTimeText());
  if (!files.events[index].append(files.errfile, target->paths[index], target->oldPaths[index], true, target->rotateAt,
                                  line)) {
    const std::string errfile = target->logPath + kErrfileName;
    appendToErrfile(files.errfile, errfile, "unable to open file:" + errfile + "\n");
  }
}

void WriteMsgLog(ServerContext& context, EventLog log, std::string_view function, std::string_view text) {
  WriteMsgLog(context, static_cast<int>(log), function, text);
}

int AppendFileTo(const std::string& source, const std::string& destination) {
  if (platform::pathKind(source) == platform::PathKind::Missing) return 1;
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return 0;
  const int out = ::open(destination.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return 0;
  }
  std::vector<char> chunk(64 * 1024);
  std::uint64_t offset = 0;
  int result = 1;
  for (;;) {
    std::size_t got = 0;
    platform::FileStatus status = platform::readAt(in, offset, chunk.data(), chunk.size(), &got);
    if (got > 0 && !platform::writeAll(out, chunk.data(), got).ok()) {
      result = 0;
      break;
    }
    offset += got;
    if (!status.ok()) {
      if (status.code != platform::FileCode::ShortRead) result = 0;
      break;
    }
  }
  ::close(in);
  ::close(out);
  return result;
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
  if (platform::pathKind(kErrorLogName) != platform::PathKind::Missing && ::unlink(kErrorLogName) != 0) {
    ShowMessageBox(context, "Error in moving error.log file", kServerCaption, stopBox());
  }
}

}  // namespace quorix::server
