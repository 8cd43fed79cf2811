#include "Platform/compound/result.h"

namespace quorix::compound {

const char* describe(Result result) {
  switch (result) {
    case Result::ok: return "ok";
    case Result::fileNotFound: return "file not found";
    case Result::alreadyExists: return "already exists";
    case Result::accessDenied: return "access denied";
    case Result::sharingViolation: return "already open elsewhere";
    case Result::invalidName: return "invalid element name";
    case Result::notFound: return "no such element";
    case Result::wrongType: return "element of the other kind";
    case Result::invalidArgument: return "invalid argument";
    case Result::tooLarge: return "too large for the format";
    case Result::diskFull: return "disk full";
    case Result::ioError: return "input/output error";
    case Result::corrupt: return "damaged compound file";
    case Result::reverted: return "element destroyed or reverted";
    case Result::storeFailed: return "an earlier write failed; reopen the file";
  }
  return "unknown result";
}

}  // namespace quorix::compound
