// Result kinds of the compound-file layer. Every operation returns one of
// these; no exception leaves the layer.
#pragma once

namespace quorix::compound {

enum class Result {
  ok,
  fileNotFound,      // the file (or its folder) does not exist
  alreadyExists,     // create without replace met an existing file or element
  accessDenied,      // no permission, or a write through a read-only handle
  sharingViolation,  // the file or element is already open (this or another process)
  invalidName,       // empty, longer than 31 UTF-16 units, or holding / \ : ! or NUL
  notFound,          // no element of that name in the storage
  wrongType,         // the element exists but is a stream where a storage is wanted, or back
  invalidArgument,   // a seek before the start, a copy onto itself, a null handle
  tooLarge,          // the size would pass what the format can hold
  diskFull,          // the file system ran out of space
  ioError,           // the operating system reported a read or write failure
  corrupt,           // not a compound file, or one whose tables are damaged
  reverted,          // the handle's element was destroyed or its changes reverted
  storeFailed,       // an earlier write or commit failed: the file refuses changes until reopened
};

// A short English text for logs and test messages.
const char* describe(Result result);

}  // namespace quorix::compound
