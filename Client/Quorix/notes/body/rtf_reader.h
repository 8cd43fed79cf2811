// Reading a note body's rich text into a text document: fonts, sizes,
// colours, bold, italic, underline, alignment, indents, bullets, links,
// pictures, embedded files, and every group the body does not render kept
// byte for byte (see body_objects.h). Bytes that are not rich text at all
// are read as plain text in code page 1252.
//
// The reader accepts any bytes: damaged rich text (unclosed groups, broken
// escapes, hexadecimal data cut short, absurd numbers) is read as far as it
// makes sense and never makes it fail or read outside its input. Its time
// grows with the input's length alone: groups are read as they come, in one
// pass, however deep they nest (past 512 levels they count as part of the
// level above). The document's undo history starts afresh.
//
// No block of the document is longer than kPieceLength characters: a longer
// paragraph is held in pieces (body_pieces.h), so that laying it out costs
// time in proportion to its length.
//
// A body may be read in steps (RtfReading), each of a bounded part of the
// input and one edit of the document: what a step read shows at once, at
// the end of what came before. The first step's text is laid out from its
// start a step at a time (the first at once, the others from the event
// loop), as a text document lays out a new text; each later step's text
// when it is added. Undo stays off until the last step.
#pragma once

#include <QByteArray>
#include <QTextDocument>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorix::client::body {

struct RtfReadReport {
  bool richText = false;  // the input began with "{\rtf"
  int pictures = 0;       // pictures shown
  int attachments = 0;    // embedded files shown
  int keptGroups = 0;     // groups kept without being shown (the header's included)
};

// Replaces the document's content with the rich text, all at once.
RtfReadReport readRtf(const QByteArray& rtf, QTextDocument& document);

class RtfReader;

// Reading a body in steps. The first step empties the document; the
// document must outlive the reading and be changed by nothing else until
// the reading is done (the reading then stops being of use).
class RtfReading {
 public:
  RtfReading(const QByteArray& rtf, QTextDocument& document);
  // Reads the bytes where they are: the reading keeps them, and lets them
  // go with itself.
  RtfReading(std::vector<std::uint8_t> rtf, QTextDocument& document);
  ~RtfReading();
  RtfReading(const RtfReading&) = delete;
  RtfReading& operator=(const RtfReading&) = delete;

  // Reads on, about `budget` bytes of the input (a group read whole, such
  // as a picture, counts as one); true once the whole body is read.
  bool step(qsizetype budget);
  bool done() const;
  const RtfReadReport& report() const;

 private:
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<RtfReader> reader_;
};

// The font and size of a new body: 10-point Times New Roman in black.
void setDefaultBodyFormat(QTextDocument& document);

}  // namespace quorix::client::body
