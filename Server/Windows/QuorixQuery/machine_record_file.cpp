#include "machine_record_file.h"

#include "Common/byte_codec.h"

#include <cerrno>
#include <cstdio>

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
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    errorNumber = errno;
    return RecordFileResult::OpenFailed;
  }
  // Unbuffered: fread then reads straight into our buffer.
  std::setvbuf(file, nullptr, _IONBF, 0);
  const std::size_t got = std::fread(buffer.storage_.get(), 1, kMaxRecordFileBytes, file);
  const bool failed = std::ferror(file) != 0;
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    errorNumber = readError;
    return RecordFileResult::ReadFailed;
  }
  buffer.size_ = got;
  return RecordFileResult::Ok;
}

}  // namespace quorix::query
