#include "Client/Quorix/remoteinstall/remote_execute_input.h"

#include <algorithm>

namespace quorix::client {
namespace {

std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

ChosenFile checkChosenFile(const std::string& path) {
  if (path.size() <= 1) return ChosenFile::Ignored;
  return path.rfind("\\\\", 0) == 0 ? ChosenFile::Accepted : ChosenFile::NotShared;
}

RemoteExecuteCheck checkRemoteExecute(const RemoteExecuteInput& input, RemoteExecuteOrder& out) {
  RemoteExecuteOrder order;
  order.name = trimmed(input.name);
  if (order.name.empty()) return RemoteExecuteCheck::NoName;
  order.pcNames = trimmed(input.pcNames);
  if (order.pcNames.empty()) return RemoteExecuteCheck::NoPcName;
  std::replace(order.pcNames.begin(), order.pcNames.end(), ',', ';');
  std::replace(order.pcNames.begin(), order.pcNames.end(), ' ', ';');
  for (const std::string& line : input.listLines) {
    if (!line.empty()) order.filesToCopy.push_back(line);
  }
  if (const std::string run = trimmed(input.fileToExecute); !run.empty()) order.filesToExecute.push_back(run);
  if (order.filesToCopy.empty() && order.filesToExecute.empty()) return RemoteExecuteCheck::NoFiles;
  out = std::move(order);
  return RemoteExecuteCheck::Ok;
}

const char* remoteExecuteMessage(RemoteExecuteCheck check) {
  switch (check) {
    case RemoteExecuteCheck::Ok: return "";
    case RemoteExecuteCheck::NoName: return kSpecifyName;
    case RemoteExecuteCheck::NoPcName: return kSpecifyPcName;
    case RemoteExecuteCheck::NoFiles: return kFilesNotSelected;
  }
  return "";
}

}  // namespace quorix::client
