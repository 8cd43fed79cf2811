// The paragraph formats of a note body that the toolbar sets: alignment,
// bullets and indent levels (400 twips a level), in the body's own units
// (twips kept in the block format, so rich text round-trips them exactly).
#pragma once

#include <QTextCursor>

namespace quorix::client::body {

// 1 left, 2 centre, 3 right; any other value changes nothing (false).
bool setAlignment(QTextCursor& cursor, int alignment);
// 1, 2 or 3 for the caret's paragraph, 0 for any other alignment.
int alignmentAt(const QTextCursor& cursor);

// Bullets on at the level (start indent level x 400 + 200, the following
// lines 320 further in) or off (start indent level x 400), for every
// paragraph of the selection.
void setBullet(QTextCursor& cursor, bool on, int level);
bool bulletAt(const QTextCursor& cursor);

// The start indent and offset of the caret's paragraph, in twips.
int startIndentAt(const QTextCursor& cursor);
int offsetAt(const QTextCursor& cursor);

}  // namespace quorix::client::body
