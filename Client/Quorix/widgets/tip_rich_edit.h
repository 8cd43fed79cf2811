// CTipRichEdit: the read-only rich text through which the tip window shows a
// tool's content, one formatting change at a time at the caret. Character
// formats apply to the text inserted at the caret next and, when the caret
// stands inside a word, to that whole word; with a selection they apply to
// the selection. Paragraph formats apply to the caret's paragraph.
//
// Paragraph indents are counted in twips (1/1440 inch), 400 per indent
// level; the indent level is never negative and survives clearing the text.
#pragma once

#include <QTextEdit>
#include <cstdint>

#include "Client/Quorix/widgets/rich_text_formats.h"

namespace quorix::widgets {

inline constexpr int kTipRichEditId = 1234;

class CTipRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  static constexpr int kTwipsPerLevel = kTwipsPerIndentLevel;
  static constexpr int kBulletIndent = kBulletStartIndent;
  static constexpr int kBulletOffset = widgets::kBulletOffset;

  explicit CTipRichEdit(QWidget* parent = nullptr);

  // The default character format: the status-bar font in black, not bold,
  // italic or underlined.
  void ResetCharFormat();
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderline(bool on);
  void SetTextColor(std::uint32_t colour);
  void SetFontFace(const QString& face);
  void SetFontSize(int points);
  // Bullet on: start indent level·400 + 200, following lines offset by 320;
  // off: start indent level·400, no offset.
  void SetBullet(bool on);
  // 1 left, 2 centre, 3 right; false (and no change) for any other value.
  bool SetAlignment(int alignment);
  // The caret's paragraph back to the plain format: no indent, no bullet,
  // left aligned. The indent level is kept.
  void ResetParagraphFormat();
  // One level deeper (or back, not below 0); either ends a bullet.
  void Indent();
  void Outdent();
  int indentLevel() const { return indentLevel_; }

  // The caret: moves it (start == end) or selects; inserts at it.
  void SetSel(int start, int end);
  void ReplaceSel(const QString& text);
  int GetTextLength() const;

  // The paragraph format at the caret, in the units it was set in.
  struct ParagraphFormat {
    int startIndent = 0;  // twips
    int offset = 0;       // twips
    bool bullet = false;
    int alignment = 1;    // 1 left, 2 centre, 3 right
  };
  ParagraphFormat paragraphFormat() const;

 private:
  // Runs a formatting operation on the caret and keeps what it did.
  template <typename F>
  void withCaret(F operation) {
    QTextCursor caret = textCursor();
    operation(caret);
    setTextCursor(caret);
  }

  int indentLevel_ = 0;
};

// Twips to pixels on the screen.
int twipsToPixels(int twips);

}  // namespace quorix::widgets
