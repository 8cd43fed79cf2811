// The kind of a log line (config/server_log_kinds.h) from any text: a text
// of the writer's own, a field and a name from the network. The written
// line never carries a mark, the kind has one part mark per part left out,
// and the kind filled with its parts gives the written line back.
#include <algorithm>

#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/config/server_log_kinds.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::server;
  const quorix::fuzz::FuzzParts parts(data, size);
  quorix::server::LogLine line;
  line.appendText(parts.text(0));
  line.markCount();
  line.appendText(":");
  line.appendField(parts.text(1));
  line.appendText(" name " + escapeLogText(parts.text(2)) + " end");
  const std::string& text = line.text();
  for (const char mark : {kNameStart, kNameEnd, kPartMark}) {
    QX_FUZZ_CHECK(std::count(parts.text(1).begin(), parts.text(1).end(), mark) > 0 ||
                  text.find(mark) == std::string::npos);
  }
  QX_FUZZ_CHECK(static_cast<std::size_t>(std::count(line.kind().begin(), line.kind().end(), kPartMark)) ==
                line.parts().size());
  QX_FUZZ_CHECK(line.countAt() <= line.kind().size());
  QX_FUZZ_CHECK(fillKind(line.kind(), line.countAt(), line.parts(), "") == text);
  return 0;
}
