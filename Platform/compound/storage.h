// A handle to one open storage (the root of a file, or a storage inside
// it). Move-only, like Stream: the handle is the open element; release()
// or the destructor closes it. The root's release closes the file once no
// other handle of the file is left.
//
// Element names are UTF-16, at most 31 units, compared without regard to
// case (see element_name.h). Callers with 8-bit names widen them byte by
// byte (NarrowToWide in Common/byte_codec.h).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "Platform/compound/result.h"
#include "Platform/compound/stream.h"
#include "Platform/compound/types.h"

namespace quorix::compound {

class Storage {
 public:
  Storage() = default;
  Storage(std::shared_ptr<detail::Document> document, std::shared_ptr<detail::OpenElement> element);
  ~Storage();
  Storage(Storage&& other) noexcept = default;
  Storage& operator=(Storage&& other) noexcept;
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  explicit operator bool() const { return element_ != nullptr; }

  // Creates an empty stream, open read-write. With replace, an existing
  // element of that name (stream or storage) is destroyed first, unless it
  // is open (sharingViolation).
  Result createStream(std::u16string_view name, CreateMode mode, Stream& out);
  // notFound, wrongType (a storage), sharingViolation (already open).
  Result openStream(std::u16string_view name, Access access, Stream& out);
  Result createStorage(std::u16string_view name, CreateMode mode, Storage& out);
  Result openStorage(std::u16string_view name, Access access, Storage& out);
  // Removes an element and everything below it; handles still open on them
  // become reverted.
  Result destroyElement(std::u16string_view name);
  // notFound, invalidName, alreadyExists, sharingViolation (it or something
  // below it is open).
  Result renameElement(std::u16string_view oldName, std::u16string_view newName);
  // The elements in the tree's order (name length, then upper-cased units).
  Result enumerate(std::vector<ElementInfo>& out) const;
  // The name of the last element in that order that sorts before `bound`
  // (or equals it, when inclusive); notFound when there is none. `bound`
  // need not be a valid name: 32 units of 0xFFFF come after every name.
  // It costs one walk down the tree, so a caller can look for a particular
  // name range without listing the whole storage.
  Result findNameBefore(std::u16string_view bound, bool inclusive, std::u16string& out) const;
  Result stat(ElementInfo& out) const;
  Result setClass(const ClassId& clsid);
  // Copies every element of this storage into `destination` (which may be
  // in another file): streams replace streams of the same name, storages
  // merge into storages of the same name.
  Result copyTo(Storage& destination);
  // Direct mode: writes every pending change of the file. Transacted: the
  // root's commit writes them; other storages' commits do nothing.
  Result commit();
  // Transacted root: drops the changes since the last commit and reverts
  // every other open handle of the file. Otherwise nothing to do.
  Result revert();
  // The root only: commits, then copies out the whole file (for storages in
  // memory, whose bytes are kept elsewhere, for instance inside a document).
  Result saveImage(std::vector<std::uint8_t>& out);
  // The root only: writes what is pending (direct mode), then syncs the
  // file, even when nothing was pending. A commit that failed at its last
  // sync may have left its header written but not durable: once the file
  // has been opened again, what it reads after a flush is what a crash
  // leaves.
  Result flush();
  // The bytes inside the whole file that no element holds (space that
  // deletions and rewrites left): what a copy of the file with copyTo into
  // a new one leaves out.
  Result freeRoom(std::uint64_t& out) const;
  Result release();

 private:
  Result createElement(std::u16string_view name, CreateMode mode, std::uint8_t type,
                       std::shared_ptr<detail::OpenElement>& out);
  Result openElement(std::u16string_view name, Access access, std::uint8_t type,
                     std::shared_ptr<detail::OpenElement>& out);
  Result copyStream(const ElementInfo& child, Storage& destination);

  std::shared_ptr<detail::Document> document_;
  std::shared_ptr<detail::OpenElement> element_;
};

}  // namespace quorix::compound
