#include "Platform/compound/stream.h"

#include <algorithm>
#include <vector>

#include "Platform/compound/document.h"

namespace quorix::compound {

Stream::Stream(std::shared_ptr<detail::Document> document,
               std::shared_ptr<detail::OpenElement> element)
    : document_(std::move(document)), element_(std::move(element)) {}

Stream::~Stream() { (void)release(); }

Stream& Stream::operator=(Stream&& other) noexcept {
  if (this != &other) {
    (void)release();
    document_ = std::move(other.document_);
    element_ = std::move(other.element_);
  }
  return *this;
}

Result Stream::read(void* buffer, std::size_t size, std::size_t& done) {
  done = 0;
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = detail::checkUsable(element_.get()); usable != Result::ok) return usable;
  const std::uint64_t streamSize = document_->directory().entry(element_->id).size;
  if (element_->position >= streamSize || size == 0) return Result::ok;
  const auto length =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, streamSize - element_->position));
  const Result result = document_->directory().readData(
      element_->chain, element_->position, static_cast<std::uint8_t*>(buffer), length);
  if (result != Result::ok) return result;
  element_->position += length;
  done = length;
  return Result::ok;
}

Result Stream::write(const void* data, std::size_t size, std::size_t& done) {
  done = 0;
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = detail::checkUsable(element_.get()); usable != Result::ok) return usable;
  if (const Result writable = detail::checkWritable(*document_, *element_); writable != Result::ok) {
    return writable;
  }
  if (size == 0) return Result::ok;
  Directory& directory = document_->directory();
  if (element_->position + size > directory.maxStreamSize() ||
      element_->position + size < element_->position) {
    return Result::tooLarge;
  }
  const Result result = document_->noteChange(directory.writeData(
      element_->id, element_->chain, element_->position, static_cast<const std::uint8_t*>(data), size));
  if (result != Result::ok) return result;
  element_->position += size;
  done = size;
  return Result::ok;
}

Result Stream::seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* newPosition) {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = detail::checkUsable(element_.get()); usable != Result::ok) return usable;
  std::uint64_t base = 0;
  if (origin == SeekOrigin::current) base = element_->position;
  if (origin == SeekOrigin::end) base = document_->directory().entry(element_->id).size;
  std::uint64_t target = 0;
  if (offset < 0) {
    const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
    if (back > base) return Result::invalidArgument;
    target = base - back;
  } else {
    target = base + static_cast<std::uint64_t>(offset);
    if (target < base) return Result::invalidArgument;
  }
  element_->position = target;
  if (newPosition != nullptr) *newPosition = target;
  return Result::ok;
}

Result Stream::setSize(std::uint64_t size) {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = detail::checkUsable(element_.get()); usable != Result::ok) return usable;
  if (const Result writable = detail::checkWritable(*document_, *element_); writable != Result::ok) {
    return writable;
  }
  Directory& directory = document_->directory();
  if (size > directory.maxStreamSize()) return Result::tooLarge;
  return document_->noteChange(directory.resizeData(element_->id, element_->chain, size));
}

Result Stream::stat(ElementInfo& out) const {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = detail::checkUsable(element_.get()); usable != Result::ok) return usable;
  out = detail::describeEntry(document_->directory().entry(element_->id));
  return Result::ok;
}

Result Stream::copyTo(Stream& destination, std::uint64_t count, std::uint64_t* read,
                      std::uint64_t* written) {
  if (read != nullptr) *read = 0;
  if (written != nullptr) *written = 0;
  if (element_ == nullptr || !destination || &destination == this) return Result::invalidArgument;
  // One piece at a time, each under its own file's lock, so copying between
  // two files never holds both locks.
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(count, 64 * 1024)));
  while (count > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count, piece.size()));
    std::size_t got = 0;
    if (const Result result = this->read(piece.data(), want, got); result != Result::ok) return result;
    if (got == 0) break;
    if (read != nullptr) *read += got;
    std::size_t put = 0;
    if (const Result result = destination.write(piece.data(), got, put); result != Result::ok) {
      return result;
    }
    if (written != nullptr) *written += put;
    count -= got;
  }
  return Result::ok;
}

Result Stream::commit() {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = detail::checkUsable(element_.get()); usable != Result::ok) return usable;
  if (document_->transacted()) return Result::ok;
  return document_->publish();
}

Result Stream::revert() {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  return detail::checkUsable(element_.get());
}

Result Stream::release() { return detail::releaseHandle(document_, element_); }

}  // namespace quorix::compound
