// The folder UnSentMsg of the server's own folder and what it holds: the
// undelivered-note store UnSentMsg, its temporary copy temp_UnSentMsg
// during a forwarding pass, the receipt store UnSentAck, and one body file
// per note, named by a number.
//
// Stored records name their body file by its name alone, resolved in this
// folder, so moving the server's folder keeps every stored note deliverable.
#pragma once

#include <string>

#include "Platform/file_io.h"

namespace quorix::server {

// The folder, from the current settings.
std::string unsentFolder();
std::string unsentStorePath();   // <folder>/UnSentMsg
std::string unsentTempPath();    // <folder>/temp_UnSentMsg
std::string receiptStorePath();  // <folder>/UnSentAck

// Makes the folder when it is missing.
platform::FileStatus makeUnsentFolder();

// The body file that a record names: the last element of the stored text
// (either separator) in the folder. False when that element is not a safe
// file name.
bool bodyFilePath(const std::string& stored, std::string& path);

// Creates a new, empty body file under a number not in use and opens it for
// writing. Its name goes to name and the open file to file. On failure
// nothing is left behind.
platform::FileStatus createBodyFile(std::string& name, platform::File& file);

// Deletes the body file that a record names; a file already gone is fine.
void deleteBodyFile(const std::string& stored);

}  // namespace quorix::server
