// The formatting operations of the client's rich edits (the tip window's
// and the note body's), on a text cursor: character formats for the
// selection, or with none for the word around the caret and for what is
// typed next; alignments; bullets and indent levels.
//
// Paragraph indents are kept in twips (1/1440 inch) with the paragraph, as
// they were set, and shown at 15 twips a pixel: 400 twips a level; a
// bullet starts 200 further in with its text, and its following lines,
// 320 further in again. A bulleted paragraph belongs to a disc list.
//
// Qt Gui only: the note body's rich text code uses it without widgets.
#pragma once

#include <QString>
#include <QTextCursor>
#include <QTextFormat>
#include <cstdint>

namespace quorix::widgets {

inline constexpr int kTwipsPerIndentLevel = 400;
inline constexpr int kBulletStartIndent = 200;
inline constexpr int kBulletOffset = 320;

// Properties of a paragraph's block format: its start indent and the offset
// of the lines after its first (or, with a bullet, of its text), in twips.
inline constexpr int kParagraphStartIndent = QTextFormat::UserProperty + 10;
inline constexpr int kParagraphOffset = QTextFormat::UserProperty + 11;

// Merges the change into the selection; without one, into the word around
// the caret (when the caret stands inside a word) and into the format of
// what is typed next.
void applyCharFormatAtCaret(QTextCursor& caret, const QTextCharFormat& change);
void setBoldAtCaret(QTextCursor& caret, bool on);
void setItalicAtCaret(QTextCursor& caret, bool on);
void setUnderlineAtCaret(QTextCursor& caret, bool on);
// A COLORREF value 0x00BBGGRR.
void setTextColourAtCaret(QTextCursor& caret, std::uint32_t colour);
void setFontFaceAtCaret(QTextCursor& caret, const QString& face);
// Sizes of 0 or below change nothing.
void setFontSizeAtCaret(QTextCursor& caret, int points);

// 1 left, 2 centre, 3 right; any other value changes nothing (false).
bool setAlignment(QTextCursor& cursor, int alignment);
// 1, 2 or 3 for the caret's paragraph, 0 for any other alignment.
int alignmentAt(const QTextCursor& cursor);

// Every paragraph of the selection (the caret's without one): its start
// indent and offset in twips, in a disc list or out of any list.
void setParagraphIndents(QTextCursor& cursor, int startIndent, int offset, bool bullet);
// Bullets on at the level (start indent level x 400 + 200, offset 320) or
// off (start indent level x 400, no offset).
void setBullet(QTextCursor& cursor, bool on, int level);
bool bulletAt(const QTextCursor& cursor);
int startIndentAt(const QTextCursor& cursor);
int offsetAt(const QTextCursor& cursor);

}  // namespace quorix::widgets
