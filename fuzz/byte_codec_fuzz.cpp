// The byte codec (Common/byte_codec.h): a script of reads, chosen by the
// input's own bytes, over the input; and the server's record codec walking
// it. Every read stays inside the bytes, a failed read moves nothing, and a
// string read back from what the writer made of it is the same string.
#include "Common/byte_codec.h"

#include "fuzz/fuzz_input.h"

namespace {

using quorix::ByteReader;
using quorix::ByteWriter;
using quorix::DecodeError;

void readScript(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  std::uint8_t op = 0;
  while (in.readU8(op) == DecodeError::None) {
    const std::size_t before = in.position();
    DecodeError result = DecodeError::None;
    switch (op % 10) {
      case 0: { std::uint16_t v; result = in.readU16(v); break; }
      case 1: { std::uint32_t v; result = in.readU32(v); break; }
      case 2: { float v; result = in.readFloat(v); break; }
      case 3: {
        std::string text;
        result = in.readString16(text, op);
        if (result == DecodeError::None) {
          ByteWriter out;
          QX_FUZZ_CHECK(out.writeString16(text));
          ByteReader back(out.bytes());
          std::string again;
          QX_FUZZ_CHECK(back.readString16(again) == DecodeError::None && again == text && back.atEnd());
        }
        break;
      }
      case 4: {
        std::string_view view;
        result = in.readString16View(view);
        if (result == DecodeError::None) QX_FUZZ_CHECK(view.data() >= reinterpret_cast<const char*>(data) &&
                                                       view.data() + view.size() <= reinterpret_cast<const char*>(data) + size);
        break;
      }
      case 5: { std::string text; result = in.readString32(text, static_cast<std::size_t>(op) << 4); break; }
      case 6: { std::vector<std::uint8_t> bytes; result = in.readBytes(op, bytes); break; }
      case 7: { std::string bytes; result = in.readBytes(static_cast<std::size_t>(op) * 3, bytes); break; }
      case 8: { result = in.skip(op); break; }
      default: { std::uint8_t v; result = in.readU8(v); break; }
    }
    if (result != DecodeError::None) QX_FUZZ_CHECK(in.position() == before);
    QX_FUZZ_CHECK(in.position() <= size);
  }
}

void unpackScript(const std::uint8_t* data, std::size_t size) {
  const auto length = static_cast<std::uint32_t>(size);
  std::uint32_t at = 0;
  for (int step = 0; at < length && step < 4096; ++step) {
    const std::uint32_t before = at;
    int ok = 0;
    switch ((data[at] + step) % 4) {
      case 0: { std::uint16_t v; ok = quorix::UnpackU16(data, &v, length, &at); break; }
      case 1: { std::uint32_t v; ok = quorix::UnpackU32(data, &v, length, &at); break; }
      case 2: { std::string text; ok = quorix::UnpackString(data, &text, length, &at); break; }
      default: { std::vector<std::uint8_t> bytes; ok = quorix::UnpackBytes(data, &bytes, length, data[at], &at); break; }
    }
    QX_FUZZ_CHECK(at <= length);
    if (!ok) {
      QX_FUZZ_CHECK(at == before);
      break;
    }
  }
  const std::string narrow(reinterpret_cast<const char*>(data), size);
  QX_FUZZ_CHECK(quorix::WideToNarrow(quorix::NarrowToWide(narrow)) == narrow);
  (void)quorix::isSafePathElement(narrow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  readScript(data, size);
  unpackScript(data, size);
  return 0;
}
