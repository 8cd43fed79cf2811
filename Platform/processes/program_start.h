// Starting programs that run on their own (companion programs, a program a
// remote order delivers): nobody waits for them, and a thread of ours reaps
// each one when it ends so it never lingers as a zombie. The child starts
// with no signal blocked and SIGPIPE at its default, and inherits no
// descriptor of ours but the standard three.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorix::platform {

enum class StartCode {
  Ok,
  StartFailed,  // the program could not be started; error holds errno
};

struct StartStatus {
  StartCode code = StartCode::Ok;
  int error = 0;
  bool ok() const { return code == StartCode::Ok; }
};

// Starts argv[0] (a path) with argv, in workingFolder when it is not empty.
// StartFailed when argv is empty, the file is missing, not executable or not
// a program the system can run (ENOEXEC), or the folder cannot be entered.
StartStatus startDetachedProgram(const std::vector<std::string>& argv, const std::string& workingFolder = {});

// The desktop's program search: the first executable file called name in
// the folders of PATH; empty when there is none or name holds a "/".
std::string findInstalledCommand(std::string_view name);

}  // namespace quorix::platform
