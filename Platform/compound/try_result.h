// Internal helpers of the compound-file layers: turning an I/O status into
// a result, and returning early on the first failed step.
#pragma once

#include "Platform/compound/block_file.h"
#include "Platform/compound/result.h"

namespace quorix::compound {

// A short read is not a failure here: a sector that was allocated but not
// yet written lies past the end of the file and reads as zeros.
inline Result resultFromIo(IoStatus status) {
  switch (status) {
    case IoStatus::ok:
    case IoStatus::shortRead:
      return Result::ok;
    case IoStatus::diskFull:
      return Result::diskFull;
    case IoStatus::ioError:
      break;
  }
  return Result::ioError;
}

}  // namespace quorix::compound

#define QX_TRY(expr)                                   \
  do {                                                 \
    const ::quorix::compound::Result qxTry_ = (expr);  \
    if (qxTry_ != ::quorix::compound::Result::ok) return qxTry_; \
  } while (0)
