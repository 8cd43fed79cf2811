// The copy-and-execute payloads (Common/remote_install.h): the input read as
// a request, an order and an acknowledgement; whatever reads writes again to
// bytes that read to the same fields, and nothing over the payload's cap is
// ever read.
#include "Common/remote_install.h"

#include "fuzz/fuzz_input.h"

namespace {

using namespace quorix;

template <typename Payload, typename Read, typename Write, typename Same>
void roundTrip(std::span<const std::uint8_t> bytes, Read read, Write write, Same same) {
  Payload payload;
  const DecodeError result = read(bytes, payload);
  if (bytes.size() > kMaxRemoteInstallPayload) QX_FUZZ_CHECK(result == DecodeError::OverCap);
  if (result != DecodeError::None) return;
  std::vector<std::uint8_t> written;
  QX_FUZZ_CHECK(write(payload, written));
  QX_FUZZ_CHECK(written.size() <= bytes.size());
  Payload again;
  QX_FUZZ_CHECK(read(written, again) == DecodeError::None);
  QX_FUZZ_CHECK(same(payload, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  roundTrip<RemoteInstallRequest>(bytes, readRemoteInstallRequest, writeRemoteInstallRequest,
                                  [](const RemoteInstallRequest& a, const RemoteInstallRequest& b) {
                                    return a.sequenceId == b.sequenceId && a.name == b.name && a.pcNames == b.pcNames &&
                                           a.filesToCopy == b.filesToCopy && a.filesToExecute == b.filesToExecute;
                                  });
  roundTrip<RemoteInstallOrder>(bytes, readRemoteInstallOrder, writeRemoteInstallOrder,
                                [](const RemoteInstallOrder& a, const RemoteInstallOrder& b) {
                                  return a.sequenceId == b.sequenceId && a.name == b.name &&
                                         a.filesToCopy == b.filesToCopy && a.filesToExecute == b.filesToExecute;
                                });
  roundTrip<RemoteInstallAck>(bytes, readRemoteInstallAck, writeRemoteInstallAck,
                              [](const RemoteInstallAck& a, const RemoteInstallAck& b) {
                                return a.sequenceId == b.sequenceId && a.name == b.name && a.status == b.status &&
                                       a.message == b.message;
                              });
  return 0;
}
