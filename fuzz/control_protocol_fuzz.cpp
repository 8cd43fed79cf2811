// The server's control socket frames (admin/control_protocol.h): the input
// decoded as a request and as a reply; whatever decodes encodes again to the
// same bytes, since a frame has one form and no bytes after its last field.
#include "Server/Windows/QuorixServer/admin/control_protocol.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::server;
  const std::vector<std::uint8_t> body(data, data + size);
  ControlRequest request;
  if (decodeControlRequest(body, request) == ControlDecode::Ok) {
    std::vector<std::uint8_t> encoded;
    QX_FUZZ_CHECK(encodeControlRequest(request, encoded));
    ControlRequest again;
    QX_FUZZ_CHECK(decodeControlRequest(encoded, again) == ControlDecode::Ok && again == request);
  }
  ControlReply reply;
  if (decodeControlReply(body, reply) == ControlDecode::Ok) {
    std::vector<std::uint8_t> encoded;
    QX_FUZZ_CHECK(encodeControlReply(reply, encoded));
    ControlReply again;
    QX_FUZZ_CHECK(decodeControlReply(encoded, again) == ControlDecode::Ok && again == reply);
  }
  (void)describe(ControlDecode::Ok);
  return 0;
}
