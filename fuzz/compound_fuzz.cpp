// The compound-file reader (Platform/compound/): the input is a file image,
// opened read-write; every storage is walked (a few levels deep), every
// stream read whole, a new stream written and the file committed. A file
// the layer has written itself must open again and list the new stream.
#include <algorithm>

#include "Platform/compound/compound.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace quorix::compound;

constexpr int kMaxDepth = 4;
constexpr std::uint64_t kMaxStreamRead = 1u << 20;

void walk(Storage& storage, int depth) {
  std::vector<ElementInfo> elements;
  if (storage.enumerate(elements) != Result::ok) return;
  for (const ElementInfo& element : elements) {
    if (element.type == ElementType::stream) {
      Stream stream;
      if (storage.openStream(element.name, Access::read, stream) != Result::ok) continue;
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(element.size, kMaxStreamRead)));
      std::size_t done = 0;
      if (stream.read(bytes.data(), bytes.size(), done) == Result::ok) QX_FUZZ_CHECK(done <= bytes.size());
      (void)stream.release();
    } else if (element.type == ElementType::storage && depth < kMaxDepth) {
      Storage child;
      if (storage.openStorage(element.name, Access::read, child) != Result::ok) continue;
      walk(child, depth + 1);
      (void)child.release();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Storage root;
  if (openInMemory(std::vector<std::uint8_t>(data, data + size), Access::readWrite, root) != Result::ok) return 0;
  walk(root, 0);
  Stream added;
  const std::u16string name = u"FuzzAdded";
  bool written = false;
  if (root.createStream(name, CreateMode::replace, added) == Result::ok) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::size_t done = 0;
    written = added.write(bytes, sizeof bytes, done) == Result::ok && done == sizeof bytes && added.commit() == Result::ok;
    (void)added.release();
  }
  std::vector<std::uint8_t> image;
  const bool saved = root.commit() == Result::ok && root.saveImage(image) == Result::ok;
  (void)root.release();
  if (!written || !saved) return 0;
  Storage again;
  QX_FUZZ_CHECK(openInMemory(std::move(image), Access::read, again) == Result::ok);
  ElementInfo info;
  Stream reopened;
  QX_FUZZ_CHECK(again.openStream(name, Access::read, reopened) == Result::ok);
  QX_FUZZ_CHECK(reopened.stat(info) == Result::ok && info.size == 8);
  (void)reopened.release();
  (void)again.release();
  return 0;
}
