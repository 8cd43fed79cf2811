// Files of the Linux layer: the only pread/pwrite/append loops, whole-file
// reads with a cap, atomic replacement (temporary file, fsync, rename, fsync
// of the folder), folder creation and the renames and removals of names.
// Every store and log reaches its files through this module. Each call says
// what a failure leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

namespace quorix::platform {

enum class FileCode {
  Ok,
  NotFound,       // the file or a folder on its path does not exist
  ShortRead,      // the file ended before all bytes asked for were read
  TooLarge,       // the file is larger than the caller's cap
  DiskFull,       // ENOSPC or EDQUOT
  NotAFolder,     // a path element exists but is not a folder
  AlreadyExists,  // an exclusive create or a no-replace rename met an existing name
  Busy,           // a lock is held by another open of the file
  IoError,        // any other failure; FileStatus::error holds its errno
};

struct FileStatus {
  FileCode code = FileCode::Ok;
  int error = 0;
  bool ok() const { return code == FileCode::Ok; }
  static FileStatus fromErrno(int e);
};

const char* describe(FileCode code);

// Reads count bytes at offset. ShortRead when the file ends first: the
// missing bytes are set to zero and *got tells how many were read.
FileStatus readAt(int fd, std::uint64_t offset, void* data, std::size_t count, std::size_t* got = nullptr);
// Reads count bytes at offset, or fewer when the file ends first (that is
// no failure here): *got tells how many. The rest of the buffer is untouched.
FileStatus readUpTo(int fd, std::uint64_t offset, void* data, std::size_t count, std::size_t& got);
// Writes all count bytes at offset, looping over partial writes. On failure
// part of the data may have been written.
FileStatus writeAt(int fd, std::uint64_t offset, const void* data, std::size_t count);
// Writes all bytes at the current position (at the end for O_APPEND files).
FileStatus writeAll(int fd, const void* data, std::size_t count);

// How a file is opened. Every descriptor is close-on-exec.
enum class OpenMode {
  Read,               // an existing file, reading only
  ReadNoFollow,       // as Read, but a symbolic link is refused
  ReadWrite,          // an existing file, reading and writing
  Append,             // writes go to the end; created when missing
  AppendEmptied,      // as Append, but an existing file is emptied first
  WriteEmptied,       // writing from the start; created when missing, emptied when present
  CreateNew,          // writing; AlreadyExists when the name is taken
  CreateNewReadWrite  // as CreateNew, reading too
};

// What fstat/stat tell about a file.
struct FileInfo {
  std::uint64_t size = 0;
  std::uint64_t links = 0;  // 0 once the file was removed while still open
  bool regular = false;
  std::int64_t modified = 0;  // last change of its content, seconds since 1970
  mode_t permissions = 0;     // the permission bits (07777)
  // Which file it is, and when its content (modified) and its inode (changed)
  // last changed, in nanoseconds since 1970: together they tell one state of
  // a file from the next.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modifiedNanos = 0;
  std::int64_t changedNanos = 0;
};

// One open file, closed when it goes out of scope.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { (void)close(); }

  bool isOpen() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  int release();

  // The loops above, on this file.
  FileStatus readAt(std::uint64_t offset, void* data, std::size_t count, std::size_t* got = nullptr) const;
  FileStatus readUpTo(std::uint64_t offset, void* data, std::size_t count, std::size_t& got) const;
  FileStatus writeAt(std::uint64_t offset, const void* data, std::size_t count) const;
  FileStatus writeAll(const void* data, std::size_t count) const;
  FileStatus writeAll(std::string_view text) const { return writeAll(text.data(), text.size()); }
  // fsync (data and metadata) / fdatasync (data, and the size when it grew).
  FileStatus sync() const;
  FileStatus syncData() const;
  FileStatus info(FileInfo& out) const;
  // Shortens or lengthens (with zeros) the file.
  FileStatus truncate(std::uint64_t size) const;
  // An exclusive flock without waiting; Busy when another open holds it.
  // The lock lasts until the file is closed.
  FileStatus lockExclusiveNoWait() const;
  // A write lock on [offset, offset + length) owned by this open (length 0:
  // to the end, however far it grows), without waiting; Busy when another
  // open holds part of it.
  FileStatus lockRangeNoWait(std::uint64_t offset, std::uint64_t length) const;
  void unlockRange(std::uint64_t offset, std::uint64_t length) const;
  // Closes now and reports the result (close can report a deferred write
  // error). The file is closed either way.
  FileStatus close();

 private:
  int fd_ = -1;
};

// Opens path. NotFound, AlreadyExists (CreateNew*), or the errno of open;
// out is left closed on failure. permissions apply to a file created here
// (less the process's umask).
FileStatus openFile(const std::string& path, OpenMode mode, File& out, mode_t permissions = 0644);

// Reads a whole file of at most maxBytes bytes.
FileStatus readWholeFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);
// Reads at most maxBytes from the start of a file; shorter files give fewer.
// Files whose size the system does not know in advance (/proc) read fine.
FileStatus readFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);

// The steps of a replacement, to tell where one failed.
enum class ReplaceStep { Open, Write, Sync, Close, Rename };

// The name beside path where this process writes a file before it takes
// path's place: "<path>.tmp-<pid>".
std::string temporaryNameBeside(const std::string& path);

struct ReplaceOptions {
  // Where the new bytes are written first; it must be on the same file
  // system as the target. Empty: temporaryNameBeside(path).
  std::string temporary;
  mode_t mode = 0644;
};

// How often the folder's fsync is tried after the rename, and the pause
// between two tries.
inline constexpr int kFolderSyncTries = 3;
inline constexpr int kFolderSyncPauseMs = 20;

// Replaces path with bytes so that a crash leaves either the old or the new
// file: writes the temporary file, fsyncs it, renames it over path and
// fsyncs the folder.
//
// A failure before the rename leaves the old file untouched and the
// temporary file removed; *failedAt (when given) names the failing step.
// Once the rename is done the new file is the one read, whatever follows:
// the replacement is Ok. The folder's fsync is then tried up to
// kFolderSyncTries times; when every try fails, *folderSync (when given)
// holds the last failure: the new file is in force, but a crash before the
// folder reaches the disk may bring the old one back.
FileStatus replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                 const ReplaceOptions& options, ReplaceStep* failedAt = nullptr,
                                 FileStatus* folderSync = nullptr);
FileStatus replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                 mode_t mode = 0644);
// fsyncs the folder that holds path, so that a new name in it survives a crash.
FileStatus syncParentFolder(const std::string& path);
// fsyncs a folder itself, so that the names made in it survive a crash.
FileStatus syncFolder(const std::string& folder);

enum class PathKind { Missing, File, Folder, Other };
// What path names now; Missing also when it cannot be examined (*error set).
PathKind pathKind(const std::string& path, int* error = nullptr);
// As pathKind, but a symbolic link is not followed: it is Other.
PathKind entryKind(const std::string& path, int* error = nullptr);
// Size and link count of what path names (links followed).
FileStatus pathInfo(const std::string& path, FileInfo& out);
// Sets the permission bits (07777) of what path names, whatever the umask.
FileStatus setPermissions(const std::string& path, mode_t permissions);
// Sets the time of the last change of a file's content (seconds since
// 1970), as a file of that age would have it.
FileStatus setModificationTime(const std::string& path, std::int64_t seconds);

// How many pages of the file's content are written but not yet on disk.
// IoError with ENOSYS when the system cannot tell.
FileStatus unwrittenPages(const std::string& path, std::uint64_t& count);

// True when both paths name the same existing file (device and inode).
bool sameFile(const std::string& a, const std::string& b);
// True when the open file is the one path names now.
bool sameFile(const File& file, const std::string& path);
// True when the folder is the root of a mount (a volume, or a folder bound
// there): nothing can be renamed onto it or away from it, and a rename
// into it from outside may cross file systems. False when it is not, or
// cannot be examined.
bool isMountPoint(const std::string& folder);

// Creates every missing folder of path (mkdir -p; mode less the umask).
// NotAFolder when a level exists but is not a folder; on failure the levels
// made so far stay.
FileStatus makeFolders(const std::string& path, mode_t mode = 0755);
// Creates one folder (its parent must exist). A folder already there counts
// as made; any other entry of that name is NotAFolder.
FileStatus makeFolder(const std::string& path, mode_t mode = 0777);

// Removes one name (never a folder). NotFound when there is none.
FileStatus removeFile(const std::string& path);
// Removes an empty folder. NotFound when there is none; the errno of rmdir
// (ENOTEMPTY for a folder that still holds entries) otherwise.
FileStatus removeFolder(const std::string& path);
// Renames from to to, replacing whatever file to names.
FileStatus renameFile(const std::string& from, const std::string& to);
// Renames from to to, never replacing an existing to (AlreadyExists). File
// systems without an exclusive rename get a hard link and the removal of
// from; if that removal fails, the link is undone and from keeps the file.
FileStatus renameWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace quorix::platform
