#include "Server/Windows/QuorixServer/config/server_log_file.h"

namespace quorix::server {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

bool LogFile::openFresh(const std::string& path, bool truncate) {
  (void)file_.close();
  path_.clear();
  const platform::OpenMode mode = truncate ? platform::OpenMode::AppendEmptied : platform::OpenMode::Append;
  if (!platform::openFile(path, mode, file_).ok()) return false;
  platform::FileInfo info;
  size_ = file_.info(info).ok() ? info.size : 0;
  path_ = path;
  nextCheck_ = Clock::now() + kLogFileCheckInterval;
  return true;
}

bool LogFile::stillAtPath() {
  nextCheck_ = Clock::now() + kLogFileCheckInterval;
  platform::FileInfo open, named;
  if (!file_.info(open).ok() || !platform::pathInfo(path_, named).ok()) return false;
  if (open.device != named.device || open.inode != named.inode) return false;
  size_ = open.size;
  return true;
}

bool LogFile::append(const LogDestination& destination, std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_.isOpen() || path_ != destination.path) {
    if (!openFresh(destination.path, false)) return false;
  } else if (Clock::now() >= nextCheck_ && !stillAtPath()) {
    if (!openFresh(destination.path, false)) return false;
  }
  // An empty log is never worth rotating, whatever the size limit.
  if (destination.rotate && size_ >= destination.rotateAt && size_ > 0) {
    // The count may be off when another program rotated or emptied the log
    // since the last look: the file at the path decides.
    if (!stillAtPath() && !openFresh(destination.path, false)) return false;
    if (size_ >= destination.rotateAt && size_ > 0) {
      (void)platform::removeFile(destination.oldPath);
      if (platform::renameFile(destination.path, destination.oldPath).ok()) {
        if (!openFresh(destination.path, true)) return false;
      }
      // A failed rename keeps appending to the full file.
    }
  }
  if (file_.writeAll(line).ok()) size_ += line.size();
  return true;
}

}  // namespace quorix::server
