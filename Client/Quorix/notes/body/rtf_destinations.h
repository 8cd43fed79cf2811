// Destination groups that the reader takes whole: the font table, the
// colour table and a field's instruction. Names and targets are read in
// every form the writer escapes them (rtf_escape.h): \'hh, \uN with its
// fallback, \\ \{ \} and \~; an escaped delimiter is part of the name.
#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace quorix::client::body {

struct RtfFont {
  QString family;
  int codePage = 0;  // of its \fcharset; 0 for the document's own
};

// Entries "{\fN ... name;}", or "\fN ... name;" runs at the table's own
// level, added to fonts by number. A name's unescaped blanks at both ends
// are trimmed.
void readFontTable(QByteArrayView group, int documentCodePage, std::map<int, RtfFont>& fonts);

// The colours by index, from 0; an entry without any colour word is an
// invalid colour (the automatic one).
std::vector<QColor> readColourTable(QByteArrayView group);

// The target of a HYPERLINK instruction: the text between the first two
// double quotes that are not escaped, or without quotes the rest of the
// instruction; nothing for any other instruction. Text of nested groups
// counts, starred groups inside (such as a field's data) do not.
std::optional<QString> readHyperlinkTarget(QByteArrayView fieldInstruction, int codePage);

}  // namespace quorix::client::body
