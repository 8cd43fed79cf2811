// The note body's rich-text reader (Client/Quorix/notes/body/rtf_reader.h):
// any bytes read in one pass without harm, however deep their groups nest or
// whatever their pictures claim; what was read can be written again, and
// read in steps of any size (the first byte chooses it) it is the same
// document, no block of it longer than a piece.
#include <QTextBlock>
#include <QTextDocument>

#include "Client/Quorix/notes/body/body_pieces.h"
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
  const QByteArray whole = writeRtf(document);
  QX_FUZZ_CHECK(whole.startsWith("{\\rtf1"));
  QTextDocument stepped;
  RtfReading reading(rtf, stepped);
  const qsizetype budget = size > 0 ? 1 + data[0] % 97 : 1;
  for (std::size_t steps = 0; !reading.step(budget); ++steps) QX_FUZZ_CHECK(steps <= size);
  QX_FUZZ_CHECK(writeRtf(stepped) == whole);
  for (QTextBlock block = stepped.begin(); block.isValid(); block = block.next()) {
    QX_FUZZ_CHECK(block.length() - 1 <= kPieceLength);
  }
  return 0;
}
