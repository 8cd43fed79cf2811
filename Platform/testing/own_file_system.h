// A folder that is a file system of its own, for tests of code that must
// work when a folder is a mounted volume (a rename into it from outside
// fails with EXDEV), or on a file system of another kind (ramfs, whose
// times step only once a clock tick). The folder gets a fresh file system
// in a private mount namespace of one thread: no other thread and no other
// program sees the mount (a process the thread forks does), and it goes
// when the thread ends. Needs root.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace quorix::testing {

// Mounts a new, empty file system of that type on folder (made when
// missing) in the calling thread's mount namespace: call it from the work
// of runWithOwnFileSystem, where that namespace is private. Returns "" when
// mounted, else why not.
inline std::string mountFileSystem(const std::string& folder, const std::string& type = "tmpfs") {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return "cannot make " + folder + ": " + made.message();
  const char* options = type == "tmpfs" ? "size=16m,mode=0755" : "mode=0755";
  if (::mount(type.c_str(), folder.c_str(), type.c_str(), MS_NOSUID | MS_NODEV, options) != 0) {
    return "mounting a " + type + ": " + std::strerror(errno);
  }
  return "";
}

// Takes away what was mounted on folder in the calling thread's mount
// namespace. Returns "" when done, else why not.
inline std::string unmountFileSystem(const std::string& folder) {
  if (::umount2(folder.c_str(), MNT_DETACH) != 0) return "unmounting " + folder + ": " + std::strerror(errno);
  return "";
}

// Runs work on a thread of its own on which folder (made when missing) is
// a new, empty file system of that type: a tmpfs of 16 MiB, or a ramfs.
// Returns "" after work ran, or why it could not run (work is then not
// called).
inline std::string runWithOwnFileSystem(const std::string& folder, const std::function<void()>& work,
                                        const std::string& type = "tmpfs") {
  if (::geteuid() != 0) return "a mount of its own needs root";
  std::string why;
  std::thread worker([&] {
    if (::unshare(CLONE_NEWNS) != 0) {
      why = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
      return;
    }
    // Nothing mounted from now on reaches the namespace this one came from.
    // (The source and type are not read for this change; they are given as
    // empty texts so that no checker takes them for unset memory.)
    if (::mount("", "/", "", MS_REC | MS_PRIVATE, nullptr) != 0) {
      why = std::string("making the mounts private: ") + std::strerror(errno);
      return;
    }
    why = mountFileSystem(folder, type);
    if (!why.empty()) return;
    work();
    (void)::umount2(folder.c_str(), MNT_DETACH);
  });
  worker.join();
  return why;
}

}  // namespace quorix::testing
