#include "Platform/compound/compound_file.h"

#include "Platform/compound/document.h"
#include "Platform/compound/posix_block_file.h"
#include "Platform/compound/try_result.h"

namespace quorix::compound {

namespace {

std::uint16_t versionOf(const FileOptions& options) { return options.version == 4 ? 4 : 3; }

Result openRoot(std::unique_ptr<BlockFile> file, Access access, const FileOptions& options,
                Storage& out) {
  std::shared_ptr<detail::Document> document;
  QX_TRY(detail::Document::open(std::move(file), access, options.transacted, document));
  std::shared_ptr<detail::OpenElement> root;
  {
    std::lock_guard lock(document->mutex);
    QX_TRY(document->registerOpen(kRootEntry, access, root));
  }
  out = Storage(std::move(document), std::move(root));
  return Result::ok;
}

}  // namespace

Result createFile(const std::string& path, CreateMode mode, Storage& out, const FileOptions& options) {
  const std::vector<std::uint8_t> image = detail::Document::emptyImage(versionOf(options));
  std::unique_ptr<BlockFile> file;
  QX_TRY(createLockedFile(path, mode == CreateMode::replace, image, file));
  return openRoot(std::move(file), Access::readWrite, options, out);
}

Result openFile(const std::string& path, Access access, Storage& out, const FileOptions& options) {
  std::unique_ptr<BlockFile> file;
  QX_TRY(openLockedFile(path, access == Access::readWrite, file));
  return openRoot(std::move(file), access, options, out);
}

Result createInMemory(Storage& out, const FileOptions& options) {
  return openInMemory(detail::Document::emptyImage(versionOf(options)), Access::readWrite, out,
                      options);
}

Result openInMemory(std::vector<std::uint8_t> image, Access access, Storage& out,
                    const FileOptions& options) {
  return openRoot(std::make_unique<MemoryBlockFile>(std::move(image)), access, options, out);
}

Result openOn(std::unique_ptr<BlockFile> file, Access access, Storage& out,
              const FileOptions& options) {
  return openRoot(std::move(file), access, options, out);
}

}  // namespace quorix::compound
