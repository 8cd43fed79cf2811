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

// The tip under a guarded field: a small tool-tip window that goes after a
// few seconds, when the field loses the focus, or when the next refusal
// replaces it. Its object name is "cp1252RefusalTip".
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

// The validator of a guarded line edit: an edit that would leave a
// character outside the code page in the field is refused whole (the field
// keeps its text) and the tip names the character.
class CCp1252Validator : public QValidator {
  Q_OBJECT
 public:
  explicit CCp1252Validator(QLineEdit* field);
  State validate(QString& input, int& pos) const override;

 private:
  CCp1252RefusalTip* tip_;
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
