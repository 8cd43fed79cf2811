#include "Platform/compound/storage.h"

#include <utility>

#include "Platform/compound/document.h"
#include "Platform/compound/element_name.h"

namespace quorix::compound {

using detail::checkUsable;
using detail::checkWritable;

Storage::Storage(std::shared_ptr<detail::Document> document,
                 std::shared_ptr<detail::OpenElement> element)
    : document_(std::move(document)), element_(std::move(element)) {}

Storage::~Storage() { (void)release(); }

Storage& Storage::operator=(Storage&& other) noexcept {
  if (this != &other) {
    (void)release();
    document_ = std::move(other.document_);
    element_ = std::move(other.element_);
  }
  return *this;
}

Result Storage::createElement(std::u16string_view name, CreateMode mode, std::uint8_t type,
                              std::shared_ptr<detail::OpenElement>& out) {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  if (const Result writable = checkWritable(*document_, *element_); writable != Result::ok) {
    return writable;
  }
  if (!isValidElementName(name)) return Result::invalidName;
  Directory& directory = document_->directory();
  EntryId existing = 0;
  if (directory.find(element_->id, name, existing) == Result::ok) {
    if (mode == CreateMode::failIfExists) return Result::alreadyExists;
    if (document_->isOpenBelow(existing)) return Result::sharingViolation;
    directory.remove(element_->id, existing);
  }
  EntryId created = 0;
  if (const Result added = directory.add(element_->id, name, type, created); added != Result::ok) {
    return added;
  }
  const Result opened = document_->registerOpen(created, Access::readWrite, out);
  if (opened == Result::ok && type == kEntryStream) out->chain.mini = true;
  return opened;
}

Result Storage::openElement(std::u16string_view name, Access access, std::uint8_t type,
                            std::shared_ptr<detail::OpenElement>& out) {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  if (access == Access::readWrite && element_->access != Access::readWrite) return Result::accessDenied;
  if (!isValidElementName(name)) return Result::invalidName;
  Directory& directory = document_->directory();
  EntryId found = 0;
  if (const Result result = directory.find(element_->id, name, found); result != Result::ok) {
    return result;
  }
  const bool isStream = directory.entry(found).type == kEntryStream;
  if (isStream != (type == kEntryStream)) return Result::wrongType;
  if (const Result result = document_->registerOpen(found, access, out); result != Result::ok) {
    return result;
  }
  if (isStream) {
    if (const Result loaded = directory.loadData(found, out->chain); loaded != Result::ok) {
      document_->unregister(*out);
      out.reset();
      return loaded;
    }
  }
  return Result::ok;
}

Result Storage::createStream(std::u16string_view name, CreateMode mode, Stream& out) {
  std::shared_ptr<detail::OpenElement> element;
  const Result result = createElement(name, mode, kEntryStream, element);
  if (result == Result::ok) out = Stream(document_, std::move(element));
  return result;
}

Result Storage::openStream(std::u16string_view name, Access access, Stream& out) {
  std::shared_ptr<detail::OpenElement> element;
  const Result result = openElement(name, access, kEntryStream, element);
  if (result == Result::ok) out = Stream(document_, std::move(element));
  return result;
}

Result Storage::createStorage(std::u16string_view name, CreateMode mode, Storage& out) {
  std::shared_ptr<detail::OpenElement> element;
  const Result result = createElement(name, mode, kEntryStorage, element);
  if (result == Result::ok) out = Storage(document_, std::move(element));
  return result;
}

Result Storage::openStorage(std::u16string_view name, Access access, Storage& out) {
  std::shared_ptr<detail::OpenElement> element;
  const Result result = openElement(name, access, kEntryStorage, element);
  if (result == Result::ok) out = Storage(document_, std::move(element));
  return result;
}

Result Storage::destroyElement(std::u16string_view name) {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  if (const Result writable = checkWritable(*document_, *element_); writable != Result::ok) {
    return writable;
  }
  if (!isValidElementName(name)) return Result::invalidName;
  Directory& directory = document_->directory();
  EntryId found = 0;
  if (const Result result = directory.find(element_->id, name, found); result != Result::ok) {
    return result;
  }
  std::vector<EntryId> doomed;
  directory.listSubtree(found, doomed);
  document_->invalidate(doomed);
  directory.remove(element_->id, found);
  return Result::ok;
}

Result Storage::renameElement(std::u16string_view oldName, std::u16string_view newName) {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  if (const Result writable = checkWritable(*document_, *element_); writable != Result::ok) {
    return writable;
  }
  if (!isValidElementName(oldName) || !isValidElementName(newName)) return Result::invalidName;
  Directory& directory = document_->directory();
  EntryId found = 0;
  if (const Result result = directory.find(element_->id, oldName, found); result != Result::ok) {
    return result;
  }
  if (document_->isOpenBelow(found)) return Result::sharingViolation;
  return directory.rename(element_->id, found, newName);
}

Result Storage::enumerate(std::vector<ElementInfo>& out) const {
  out.clear();
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  std::vector<EntryId> children;
  document_->directory().listChildren(element_->id, children);
  out.reserve(children.size());
  for (const EntryId id : children) out.push_back(detail::describeEntry(document_->directory().entry(id)));
  return Result::ok;
}

Result Storage::findNameBefore(std::u16string_view bound, bool inclusive, std::u16string& out) const {
  out.clear();
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  EntryId found = 0;
  if (const Result result = document_->directory().findBefore(element_->id, bound, inclusive, found);
      result != Result::ok) {
    return result;
  }
  out = document_->directory().entry(found).name;
  return Result::ok;
}

Result Storage::stat(ElementInfo& out) const {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  out = detail::describeEntry(document_->directory().entry(element_->id));
  return Result::ok;
}

Result Storage::setClass(const ClassId& clsid) {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  if (const Result writable = checkWritable(*document_, *element_); writable != Result::ok) {
    return writable;
  }
  document_->directory().setClass(element_->id, clsid);
  return Result::ok;
}

Result Storage::copyStream(const ElementInfo& child, Storage& destination) {
  Stream source;
  Stream target;
  if (const Result r = openStream(child.name, Access::read, source); r != Result::ok) return r;
  if (const Result r = destination.createStream(child.name, CreateMode::replace, target); r != Result::ok) {
    return r;
  }
  return source.copyTo(target, child.size);
}

Result Storage::copyTo(Storage& destination) {
  if (element_ == nullptr || !destination) return Result::invalidArgument;
  if (destination.document_ == document_) {
    // Copying a storage into itself or below itself would never end.
    std::lock_guard lock(document_->mutex);
    std::vector<EntryId> below;
    document_->directory().listSubtree(element_->id, below);
    for (const EntryId id : below) {
      if (id == destination.element_->id) return Result::invalidArgument;
    }
  }
  // Storages nest without limit, so the walk keeps its own list of open
  // (source, target) pairs instead of recursing.
  std::vector<std::pair<Storage, Storage>> work;
  const auto copyLevel = [&work](Storage& source, Storage& target) -> Result {
    ElementInfo self;
    std::vector<ElementInfo> children;
    if (const Result r = source.stat(self); r != Result::ok) return r;
    if (const Result r = source.enumerate(children); r != Result::ok) return r;
    if (const Result r = target.setClass(self.clsid); r != Result::ok) return r;
    for (const ElementInfo& child : children) {
      if (child.type == ElementType::stream) {
        if (const Result r = source.copyStream(child, target); r != Result::ok) return r;
        continue;
      }
      Storage from;
      Storage to;
      if (const Result r = source.openStorage(child.name, Access::read, from); r != Result::ok) return r;
      Result r = target.openStorage(child.name, Access::readWrite, to);
      if (r == Result::notFound || r == Result::wrongType) {
        r = target.createStorage(child.name, CreateMode::replace, to);
      }
      if (r != Result::ok) return r;
      work.emplace_back(std::move(from), std::move(to));
    }
    return Result::ok;
  };
  if (const Result r = copyLevel(*this, destination); r != Result::ok) return r;
  while (!work.empty()) {
    auto pair = std::move(work.back());
    work.pop_back();
    if (const Result r = copyLevel(pair.first, pair.second); r != Result::ok) return r;
  }
  return Result::ok;
}

Result Storage::commit() {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  if (document_->transacted() && element_->id != kRootEntry) return Result::ok;
  return document_->publish();
}

Result Storage::revert() {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  if (element_->id != kRootEntry) return Result::ok;
  return document_->revert();
}

Result Storage::saveImage(std::vector<std::uint8_t>& out) {
  if (element_ == nullptr || element_->id != kRootEntry) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  if (const Result published = document_->publish(); published != Result::ok) return published;
  return document_->readImage(out);
}

Result Storage::flush() {
  if (element_ == nullptr || element_->id != kRootEntry) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  if (!document_->transacted()) {
    if (const Result published = document_->publish(); published != Result::ok) return published;
  }
  return document_->syncFile();
}

Result Storage::freeRoom(std::uint64_t& out) const {
  if (element_ == nullptr) return Result::invalidArgument;
  std::lock_guard lock(document_->mutex);
  if (const Result usable = checkUsable(element_.get()); usable != Result::ok) return usable;
  out = document_->freeRoom();
  return Result::ok;
}

Result Storage::release() { return detail::releaseHandle(document_, element_); }

}  // namespace quorix::compound
