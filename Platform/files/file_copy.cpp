#include "Platform/files/file_copy.h"

#include <vector>

namespace quorix::platform {
namespace {

FileStatus copyPieces(const File& in, const File& out, CopyResult& result) {
  std::vector<std::uint8_t> piece(kCopyPieceBytes);
  for (;;) {
    std::size_t got = 0;
    if (const FileStatus read = in.readUpTo(result.bytesCopied, piece.data(), piece.size(), got); !read.ok()) {
      return read;
    }
    if (got == 0) return {};
    ++result.pieces;
    if (const FileStatus written = out.writeAll(piece.data(), got); !written.ok()) return written;
    result.bytesCopied += got;
  }
}

}  // namespace

CopyResult copyFileToEnd(const std::string& source, const std::string& target, mode_t mode) {
  CopyResult result;
  File in;
  if (result.status = openFile(source, OpenMode::Read, in); !result.status.ok()) return result;
  const std::string temporary = temporaryNameBeside(target);
  (void)removeFile(temporary);  // a leftover of a copy that was cut short
  File out;
  if (result.status = openFile(temporary, OpenMode::CreateNew, out, mode); !result.status.ok()) return result;
  result.status = copyPieces(in, out, result);
  if (result.status.ok()) result.status = out.sync();
  if (const FileStatus closed = out.close(); result.status.ok()) result.status = closed;
  if (result.status.ok()) result.status = renameFile(temporary, target);
  if (!result.status.ok()) {
    (void)removeFile(temporary);
    return result;
  }
  result.status = syncParentFolder(target);
  return result;
}

}  // namespace quorix::platform
