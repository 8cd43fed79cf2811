// What the "Remote execute" dialog accepts: share files only, a name, PC
// names turned into one ";"-separated list, and at least one file.
#pragma once

#include <string>
#include <vector>

namespace quorix::client {

inline constexpr const char* kOnlySharedFiles = "Only shared files can be added.\nPlease choose from Network Neighborhood.";
inline constexpr const char* kOnlySharedFile = "Only shared file can be chosen.\nPlease choose from Network Neighborhood.";
inline constexpr const char* kSpecifyName = "Please specify a name.";
inline constexpr const char* kSpecifyPcName = "Please specify a PC name.";
inline constexpr const char* kFilesNotSelected = "Files are not selected.";

enum class ChosenFile { Ignored, Accepted, NotShared };
// A path picked with Add or Browse: one of at most one character is
// ignored; a share path ("\\" first) is accepted; anything else is not.
ChosenFile checkChosenFile(const std::string& path);

struct RemoteExecuteInput {
  std::string name;
  std::string pcNames;
  std::vector<std::string> listLines;  // the files-to-copy list, as shown
  std::string fileToExecute;
};

struct RemoteExecuteOrder {
  std::string name;
  std::string pcNames;
  std::vector<std::string> filesToCopy;
  std::vector<std::string> filesToExecute;
};

enum class RemoteExecuteCheck { Ok, NoName, NoPcName, NoFiles };

// OK's checks: the name and PC names trimmed of white space; every "," and
// then every " " in the PC names becomes ";" (one for one); the non-empty
// list lines in order; the trimmed file to execute when not empty.
RemoteExecuteCheck checkRemoteExecute(const RemoteExecuteInput& input, RemoteExecuteOrder& out);
// The message that keeps the dialog open; empty for Ok.
const char* remoteExecuteMessage(RemoteExecuteCheck check);

}  // namespace quorix::client
