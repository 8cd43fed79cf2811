#include "Client/Quorix/widgets/tip_rich_edit.h"

#include <QFontDatabase>
#include <algorithm>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/rich_text_formats.h"
#include "Client/Quorix/widgets/system_metrics.h"

namespace quorix::widgets {

int twipsToPixels(int twips) { return MulDiv(twips, logPixelsY(), 1440); }

CTipRichEdit::CTipRichEdit(QWidget* parent) : QTextEdit(parent) {
  setObjectName(QStringLiteral("1234"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setAcceptRichText(true);
  document()->setDocumentMargin(1);
}

void CTipRichEdit::ResetCharFormat() {
  const QFont status = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  document()->setDefaultFont(status);
  QTextCharFormat format;
  format.setFontFamilies({status.family()});
  // The status font's own size (its height as a point size).
  format.setFontPointSize(status.pointSizeF() > 0 ? status.pointSizeF() : 9);
  format.setForeground(colorRef(0x000000));
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  setCurrentCharFormat(format);
}

void CTipRichEdit::SetBold(bool on) { withCaret([on](QTextCursor& caret) { setBoldAtCaret(caret, on); }); }

void CTipRichEdit::SetItalic(bool on) { withCaret([on](QTextCursor& caret) { setItalicAtCaret(caret, on); }); }

void CTipRichEdit::SetUnderline(bool on) {
  withCaret([on](QTextCursor& caret) { setUnderlineAtCaret(caret, on); });
}

void CTipRichEdit::SetTextColor(std::uint32_t colour) {
  withCaret([colour](QTextCursor& caret) { setTextColourAtCaret(caret, colour); });
}

void CTipRichEdit::SetFontFace(const QString& face) {
  withCaret([&face](QTextCursor& caret) { setFontFaceAtCaret(caret, face); });
}

void CTipRichEdit::SetFontSize(int points) {
  withCaret([points](QTextCursor& caret) { setFontSizeAtCaret(caret, points); });
}

void CTipRichEdit::SetBullet(bool on) {
  withCaret([this, on](QTextCursor& caret) { setBullet(caret, on, indentLevel_); });
}

bool CTipRichEdit::SetAlignment(int alignment) {
  bool done = false;
  withCaret([&](QTextCursor& caret) { done = widgets::setAlignment(caret, alignment); });
  return done;
}

void CTipRichEdit::ResetParagraphFormat() {
  withCaret([](QTextCursor& caret) {
    setParagraphIndents(caret, 0, 0, false);
    widgets::setAlignment(caret, 1);
  });
}

// Indenting keeps the paragraph's offset and ends a bullet.
void CTipRichEdit::Indent() {
  ++indentLevel_;
  withCaret([this](QTextCursor& caret) {
    setParagraphIndents(caret, indentLevel_ * kTwipsPerLevel, offsetAt(caret), false);
  });
}

void CTipRichEdit::Outdent() {
  if (indentLevel_ > 0) --indentLevel_;
  withCaret([this](QTextCursor& caret) {
    setParagraphIndents(caret, indentLevel_ * kTwipsPerLevel, offsetAt(caret), false);
  });
}

void CTipRichEdit::SetSel(int start, int end) {
  QTextCursor caret = textCursor();
  const int length = GetTextLength();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  // Setting the caret where it already is keeps the format chosen for the
  // next insertion.
  if (!caret.hasSelection() && start == end && caret.position() == end) return;
  caret.setPosition(start);
  caret.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(caret);
}

void CTipRichEdit::ReplaceSel(const QString& value) { insertPlainText(value); }

int CTipRichEdit::GetTextLength() const { return document()->characterCount() - 1; }

CTipRichEdit::ParagraphFormat CTipRichEdit::paragraphFormat() const {
  const QTextCursor caret = textCursor();
  ParagraphFormat result;
  result.startIndent = startIndentAt(caret);
  result.offset = offsetAt(caret);
  result.bullet = bulletAt(caret);
  result.alignment = alignmentAt(caret);
  return result;
}

}  // namespace quorix::widgets
