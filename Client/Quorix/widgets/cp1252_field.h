// Keeps the fields a user types 8-bit text into (cp1252_text.h) to the
// characters code page 1252 holds. A character outside it, typed, pasted,
// dropped or composed, is refused where it is typed, and a short tip under
// the field says so, instead of the character turning into '?' when the
// text is stored or sent.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QValidator>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QTextEdit;

namespace quorix::widgets {

// The tip's text for a refused character.
QString cp1252RefusalText(QStringView character);

// The tip beside a guarded field: a small tool-tip window that goes after a
// few seconds, when the field loses the focus, or when the next refusal
// replaces it. It stays within the field's window, its text wrapped to the
// window's width, and it stands under the field, or over it when under the
// field it would hide one of the window's buttons. Its object name is
// "cp1252RefusalTip".
class CCp1252RefusalTip : public QLabel {
  Q_OBJECT
 public:
  explicit CCp1252RefusalTip(QWidget* field);
  void showFor(QStringView character);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* field_;
  QTimer hideTimer_;
};

// The validator of a guarded line edit: the characters outside the code page
// that an edit brings (typed, pasted, dropped) are left out and the tip names
// the first of them; the rest of what arrived is taken. An edit that brings
// nothing else (a refused key) is refused whole, so the field keeps its text,
// its selection and its undo history.
class CCp1252Validator : public QValidator {
  Q_OBJECT
 public:
  explicit CCp1252Validator(QLineEdit* field);
  State validate(QString& input, int& pos) const override;

 private:
  CCp1252RefusalTip* tip_;
  // The field's text as last taken: what an edit brought is told from it.
  mutable QString taken_;
};

// The text of a text edit's document as it holds it, for an 8-bit field:
// paragraph and line breaks as "\n", and no-break spaces kept (the plain
// text a document gives turns them into spaces, which would change the
// byte 0xA0 of a stored text into 0x20).
QString documentText(const QTextDocument& document);

// Guards a field; the guard lives as long as the field. A line edit (or an
// editable combo box's) gets the validator, which must be its only one; a
// text edit has every character outside the code page taken out again as
// soon as it arrives, within the same step of its undo history.
void guardCp1252Field(QLineEdit* field);
void guardCp1252Field(QComboBox* field);
void guardCp1252Field(QTextEdit* field);
void guardCp1252Field(QPlainTextEdit* field);

}  // namespace quorix::widgets
