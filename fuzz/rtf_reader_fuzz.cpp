// The note body's rich-text reader (Client/Quorix/notes/body/rtf_reader.h):
// any bytes read in one pass without harm, however deep their groups nest or
// whatever their pictures claim; what was read can be written again.
#include <QTextDocument>

#include "Client/Quorix/notes/body/rtf_reader.h"
#include "Client/Quorix/notes/body/rtf_writer.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/gui_application.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::client::body;
  quorix::fuzz::guiApplication();
  const QByteArray rtf(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QTextDocument document;
  const RtfReadReport report = readRtf(rtf, document);
  QX_FUZZ_CHECK(report.richText == rtf.startsWith("{\\rtf"));
  QX_FUZZ_CHECK(report.pictures >= 0 && report.attachments >= 0 && report.keptGroups >= 0);
  QX_FUZZ_CHECK(writeRtf(document).startsWith("{\\rtf1"));
  return 0;
}
