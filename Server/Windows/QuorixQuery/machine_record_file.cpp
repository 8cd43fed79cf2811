#include "machine_record_file.h"

#include "Common/byte_codec.h"
#include "Platform/files/file_io.h"

#include <cerrno>

namespace quorix::query {

std::string MachineRecordPath(std::string_view folder, std::string_view machine) {
  std::string path;
  path.reserve(folder.size() + 1 + machine.size());
  path.append(folder);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(machine);
  return path;
}

RecordFileResult ReadMachineRecordFile(std::string_view folder, std::string_view machine,
                                       RecordFileBuffer& buffer, int& errorNumber) {
  buffer.size_ = 0;
  errorNumber = 0;
  // The names come from the server's listing of its own folder, but a name
  // that could leave the folder is never opened.
  if (!isSafePathElement(machine)) {
    errorNumber = EINVAL;
    return RecordFileResult::BadName;
  }
  const std::string path = MachineRecordPath(folder, machine);
  platform::File file;
  if (const platform::FileStatus opened = platform::openFile(path, platform::OpenMode::Read, file); !opened.ok()) {
    errorNumber = opened.error;
    return RecordFileResult::OpenFailed;
  }
  // Straight into our buffer; a file shorter than the buffer is the usual case.
  std::size_t got = 0;
  const platform::FileStatus read = file.readUpTo(0, buffer.storage_.get(), kMaxRecordFileBytes, got);
  if (!read.ok()) {
    errorNumber = read.error;
    return RecordFileResult::ReadFailed;
  }
  buffer.size_ = got;
  return RecordFileResult::Ok;
}

}  // namespace quorix::query
