// Syncs that fail, for the tests of what a store does when the disk refuses
// an fsync: fsync and fdatasync of the folders (or of the files) under one
// path fail with a chosen error number, while every other call goes to the
// system as ever.
//
// Two ways in, both through the same replacement of fsync and fdatasync:
//   in the test's own process   the test links qx_sync_faults and holds a
//                               SyncFaultScope while the fault should hold;
//   in a program a test starts  the program is started with
//                               LD_PRELOAD=<the qx_sync_faults_preload module>
//                               and kSyncFaultsVariable=<a control file>; while
//                               the file holds a line of syncFaultLine(), the
//                               fault holds (a missing or empty file: none).
// So a test can let a program start as it always does and make its syncs
// fail only for the step it looks at.
#pragma once

#include <cstdint>
#include <string>

namespace quorix::testing {

inline constexpr const char* kSyncFaultsVariable = "QUORIX_SYNC_FAULTS";

enum class SyncFaultTarget { Folders, Files };

struct SyncFault {
  SyncFaultTarget target = SyncFaultTarget::Folders;
  int error = 0;      // the errno the sync fails with (EIO, ENOSPC, ...)
  std::string under;  // the folder whose entries (itself included) fail
};

// "<folders|files> <errno> <path>": the control file's line for a fault.
inline const char* syncFaultWord(SyncFaultTarget target) {
  return target == SyncFaultTarget::Folders ? "folders" : "files";
}
inline std::string syncFaultLine(const SyncFault& fault) {
  return std::string(syncFaultWord(fault.target)) + " " + std::to_string(fault.error) + " " + fault.under + "\n";
}

// Syncs failed by a fault so far in this process.
std::uint64_t injectedSyncFailures();

// The fault holds in this process while the scope lasts.
class SyncFaultScope {
 public:
  explicit SyncFaultScope(SyncFault fault);
  ~SyncFaultScope();
  SyncFaultScope(const SyncFaultScope&) = delete;
  SyncFaultScope& operator=(const SyncFaultScope&) = delete;
};

}  // namespace quorix::testing
