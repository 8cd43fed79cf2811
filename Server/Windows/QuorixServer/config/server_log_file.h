// One log file of the server, kept open between lines.
//
// Lines are appended through a descriptor opened for appending, one write
// each, under the file's own lock: no stat and no file lock per line. The
// writer counts the bytes it appends, so it knows when the log reaches its
// rotation size without asking the file system; at that size the log is
// renamed "old_" + its name (replacing the previous old copy) and a fresh
// file is opened before the next line.
//
// Another program may rotate, remove or empty the log too. At most a second
// after the last look (kLogFileCheckInterval), before the next line, the
// writer looks whether the path still names the open file: when it does
// not, it opens the path afresh, and either way it takes the file's real
// size. Until then lines still go to the file it had open, under whatever
// name that file now has, so none is lost.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "Platform/files/file_io.h"

namespace quorix::server {

inline constexpr std::chrono::milliseconds kLogFileCheckInterval{1000};

// Where a line goes: the log's path, its old copy, whether and when it
// rotates, and the errfile that notes a log that cannot be opened.
struct LogDestination {
  std::string path;
  std::string oldPath;
  bool rotate = true;
  unsigned long long rotateAt = 0;
  std::string errfilePath;
};

class LogFile {
 public:
  // Appends line, rotating first when the log has reached its size. False
  // when the file could not be opened (the line is lost).
  bool append(const LogDestination& destination, std::string_view line);

 private:
  // Opens the path (emptied when truncate) and takes its size. False when it
  // cannot be opened.
  bool openFresh(const std::string& path, bool truncate);
  // Whether the open file is still the one at the path; takes its size.
  bool stillAtPath();

  std::mutex mutex_;
  platform::File file_;
  std::string path_;
  std::uint64_t size_ = 0;  // bytes in the file as far as this writer knows
  std::chrono::steady_clock::time_point nextCheck_{};
};

}  // namespace quorix::server
