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
// level above). The document is filled as one edit and its undo history
// starts afresh; it is not laid out while it fills, and once it is whole it
// is laid out from its start a step at a time (the first step at once, the
// others from the event loop), as a text document lays out a new text.
#pragma once

#include <QByteArray>
#include <QTextDocument>

namespace quorix::client::body {

struct RtfReadReport {
  bool richText = false;  // the input began with "{\rtf"
  int pictures = 0;       // pictures shown
  int attachments = 0;    // embedded files shown
  int keptGroups = 0;     // groups kept without being shown (the header's included)
};

// Replaces the document's content with the rich text.
RtfReadReport readRtf(const QByteArray& rtf, QTextDocument& document);

// The font and size of a new body: 10-point Times New Roman in black.
void setDefaultBodyFormat(QTextDocument& document);

}  // namespace quorix::client::body
