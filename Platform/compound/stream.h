// A handle to one open stream of a compound file. Move-only: the handle is
// the open element, and releasing it (release() or the destructor) makes
// the stream openable again. It keeps the file open while it lives, even
// after the storage it came from has been released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Platform/compound/result.h"
#include "Platform/compound/types.h"

namespace quorix::compound {

namespace detail {
class Document;
struct OpenElement;
}  // namespace detail

class Stream {
 public:
  Stream() = default;
  Stream(std::shared_ptr<detail::Document> document, std::shared_ptr<detail::OpenElement> element);
  ~Stream();
  Stream(Stream&& other) noexcept = default;
  Stream& operator=(Stream&& other) noexcept;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // True while the handle holds an open stream.
  explicit operator bool() const { return element_ != nullptr; }

  // Reads up to `size` bytes from the current position; `done` is fewer at
  // the end of the stream (0 there). A failed read moves nothing.
  Result read(void* buffer, std::size_t size, std::size_t& done);
  // Writes at the current position, growing the stream as needed (a gap
  // past the old end reads as zeros). done is size or 0.
  Result write(const void* data, std::size_t size, std::size_t& done);
  // Moves the position; a position past the end is allowed, one before the
  // start is invalidArgument.
  Result seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* newPosition = nullptr);
  // Grows (with zeros) or cuts the stream; the position stays.
  Result setSize(std::uint64_t size);
  Result stat(ElementInfo& out) const;
  // Copies `count` bytes (or up to the end) from this stream's position to
  // `destination`'s position; both positions advance. read and written may
  // be null.
  Result copyTo(Stream& destination, std::uint64_t count, std::uint64_t* read = nullptr,
                std::uint64_t* written = nullptr);
  // Direct mode: writes every pending change of the file. Transacted: no-op.
  Result commit();
  // Streams are direct within their file: nothing to drop.
  Result revert();
  // Closes the handle. When it is the file's last handle (direct mode),
  // pending changes are written first and a failure of that is the result.
  Result release();

 private:
  std::shared_ptr<detail::Document> document_;
  std::shared_ptr<detail::OpenElement> element_;
};

}  // namespace quorix::compound
