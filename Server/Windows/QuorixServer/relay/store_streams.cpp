#include "Server/Windows/QuorixServer/relay/store_streams.h"

#include "Common/byte_codec.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/unique_number.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

namespace quorix::server {

namespace {

// A new, empty stream under a fresh number, whose name goes to createdName when given.
compound::Result createUniqueStream(ServerContext& context, compound::Storage& storage, compound::Stream& out,
                                    std::u16string* createdName = nullptr) {
  compound::Result result = compound::Result::alreadyExists;
  for (int attempt = 0; attempt < kUniqueNameAttempts && result == compound::Result::alreadyExists; ++attempt) {
    const std::u16string name = NarrowToWide(std::to_string(MakeUniqueNumber(context)));
    result = storage.createStream(name, compound::CreateMode::failIfExists, out);
    if (result == compound::Result::ok && createdName) *createdName = name;
  }
  return result;
}

}  // namespace

compound::Result writeNewStream(ServerContext& context, compound::Storage& storage,
                                const std::vector<std::uint8_t>& bytes, StreamStep& failedStep, StreamCommit commit,
                                std::u16string* createdName) {
  compound::Stream stream;
  failedStep = StreamStep::Open;
  compound::Result result = createUniqueStream(context, storage, stream, createdName);
  if (result != compound::Result::ok) return result;
  failedStep = StreamStep::Write;
  std::size_t done = 0;
  result = stream.write(bytes.data(), bytes.size(), done);
  if (result == compound::Result::ok && done != bytes.size()) result = compound::Result::ioError;
  if (result == compound::Result::ok && commit == StreamCommit::Now) result = stream.commit();
  const compound::Result released = stream.release();
  return result != compound::Result::ok ? result : released;
}

compound::Result copyStreamAsNew(ServerContext& context, compound::Storage& source, const std::u16string& name,
                                 compound::Storage& destination, StreamStep& failedStep, StreamCommit commit) {
  failedStep = StreamStep::Open;
  compound::Stream from;
  compound::Result result = source.openStream(name, compound::Access::read, from);
  if (result != compound::Result::ok) return result;
  compound::Stream to;
  result = createUniqueStream(context, destination, to);
  if (result != compound::Result::ok) return result;
  failedStep = StreamStep::Write;
  result = from.copyTo(to, UINT64_MAX);
  if (result == compound::Result::ok && commit == StreamCommit::Now) result = to.commit();
  const compound::Result released = to.release();
  return result != compound::Result::ok ? result : released;
}

compound::Result readWholeStream(compound::Storage& storage, const std::u16string& name, std::uint64_t size,
                                 std::vector<std::uint8_t>& out) {
  if (size > kMaxStoreRecordBytes) return compound::Result::tooLarge;
  compound::Stream stream;
  compound::Result result = storage.openStream(name, compound::Access::read, stream);
  if (result != compound::Result::ok) return result;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t done = 0;
  result = stream.read(bytes.data(), bytes.size(), done);
  if (result != compound::Result::ok) return result;
  if (done != bytes.size()) return compound::Result::corrupt;
  out = std::move(bytes);
  return compound::Result::ok;
}

compound::Result openOrCreateStore(const std::string& path, compound::Storage& out) {
  const compound::Result opened = compound::openFile(path, compound::Access::readWrite, out);
  if (opened != compound::Result::fileNotFound) return opened;
  return compound::createFile(path, compound::CreateMode::failIfExists, out);
}

compound::Result openUnsentStore(ServerContext& context, compound::Access access, compound::Storage& out) {
  const std::string path = unsentStorePath(context);
  if (context.relay.storeFileOpener) return context.relay.storeFileOpener(path, access, out);
  return compound::openFile(path, access, out);
}

compound::Result openOrCreateUnsentStore(ServerContext& context, compound::Storage& out) {
  const compound::Result opened = openUnsentStore(context, compound::Access::readWrite, out);
  if (opened != compound::Result::fileNotFound) return opened;
  return compound::createFile(unsentStorePath(context), compound::CreateMode::failIfExists, out);
}

compound::Result addRecordToStore(ServerContext& context, const std::string& path,
                                  const std::vector<std::uint8_t>& bytes, StoreStep& failedStep) {
  failedStep = StoreStep::Open;
  compound::Storage store;
  const compound::Result opened = openOrCreateStore(path, store);
  if (opened != compound::Result::ok) return opened;
  StreamStep step = StreamStep::Open;
  compound::Result written = writeNewStream(context, store, bytes, step);
  const compound::Result released = store.release();
  failedStep = step == StreamStep::Open ? StoreStep::Stream : StoreStep::Write;
  return written != compound::Result::ok ? written : released;
}

}  // namespace quorix::server
