// The folder UnSentMsg of the server's own folder and what it holds: the
// undelivered-note store UnSentMsg, its temporary copy temp_UnSentMsg
// during a forwarding pass, the receipt store UnSentAck, and one body file
// per note, named by a number.
//
// Stored records name their body file by its full path, as the record
// layout has always held it. Only the path's last element counts when a
// record's body is looked for (in this folder), so records of a moved
// server folder, and records that hold the name alone, stay deliverable.
#pragma once

#include <string>

#include "Platform/files/file_io.h"

namespace quorix::server {

struct ServerContext;

// The folder, from the context's settings.
std::string unsentFolder(ServerContext& context);
std::string unsentStorePath(ServerContext& context);   // <folder>/UnSentMsg
std::string unsentTempPath(ServerContext& context);    // <folder>/temp_UnSentMsg
std::string receiptStorePath(ServerContext& context);  // <folder>/UnSentAck

// Makes the folder when it is missing.
platform::FileStatus makeUnsentFolder(ServerContext& context);

// Writes a failure of the undelivered-note store to error.log; the store's
// entries carry the function's name without quotes.
void logUnsentStoreError(ServerContext& context, const char* function, const char* message,
                         const std::string& extra = "", int error = 0);

// The last element of a record's stored body path (either separator).
std::string bodyFileName(const std::string& stored);

// The body file that a record names: the last element of the stored text
// (either separator) in the folder. False when that element is not a safe
// file name.
bool bodyFilePath(ServerContext& context, const std::string& stored, std::string& path);

// The full path of the body file of this name in the folder.
std::string bodyFileOf(ServerContext& context, const std::string& name);

// Whether a name of the folder is one a body file gets (a decimal number).
bool isBodyFileName(const std::string& name);

// Creates a new, empty body file under a number not in use and opens it for
// writing. Its name goes to name and the open file to file. On failure
// nothing is left behind.
platform::FileStatus createBodyFile(ServerContext& context, std::string& name, platform::File& file);

// Deletes the body file that a record names; a file already gone is fine.
void deleteBodyFile(ServerContext& context, const std::string& stored);

}  // namespace quorix::server
