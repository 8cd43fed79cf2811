#include "Client/Quorix/widgets/cp1252_field.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>
#include <algorithm>
#include <vector>

#include "Client/Quorix/widgets/cp1252_text.h"

namespace quorix::widgets {

namespace {

constexpr int kTipMilliseconds = 4000;

// The character at i of text, a surrogate pair whole.
QStringView characterAt(QStringView text, qsizetype i) {
  const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
  return text.mid(i, pair ? 2 : 1);
}

// The document of a text edit, watched from the moment text arrives until
// the edit that brought it has ended; then every character outside the code
// page in what arrived is taken out, within the same undo step.
class DocumentGuard : public QObject {
 public:
  DocumentGuard(QWidget* field, QTextDocument* document)
      : QObject(field), document_(document), tip_(new CCp1252RefusalTip(field)) {
    connect(document, &QTextDocument::contentsChange, this, [this](int from, int, int added) { noteArrival(from, added); });
    connect(document, &QTextDocument::contentsChanged, this, [this] { takeOutRefused(); });
  }

 private:
  void noteArrival(int from, int added) {
    if (added <= 0) return;
    arrivedFrom_ = arrived_ ? std::min(arrivedFrom_, from) : from;
    arrivedTo_ = arrived_ ? std::max(arrivedTo_, from + added) : from + added;
    arrived_ = true;
  }

  // Paragraph and line breaks and embedded objects are no characters of the
  // text: they stay.
  static bool isStructure(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar::ObjectReplacementCharacter;
  }

  void takeOutRefused() {
    if (!arrived_) return;
    arrived_ = false;
    const int end = std::min(arrivedTo_, document_->characterCount());
    QString arrived;
    for (int p = arrivedFrom_; p < end; ++p) arrived.append(document_->characterAt(p));
    std::vector<std::pair<int, int>> refused;  // position and length, in order
    QString first;
    for (qsizetype i = 0; i < arrived.size();) {
      const QStringView character = characterAt(arrived, i);
      if (!isStructure(character.front()) && firstCharacterOutsideCp1252(character) == 0) {
        refused.emplace_back(arrivedFrom_ + static_cast<int>(i), static_cast<int>(character.size()));
        if (first.isEmpty()) first = character.toString();
      }
      i += character.size();
    }
    if (refused.empty()) return;
    QTextCursor cursor(document_);
    cursor.joinPreviousEditBlock();
    for (auto it = refused.rbegin(); it != refused.rend(); ++it) {
      cursor.setPosition(it->first);
      cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    tip_->showFor(first);
  }

  QTextDocument* document_;
  CCp1252RefusalTip* tip_;
  bool arrived_ = false;
  int arrivedFrom_ = 0;
  int arrivedTo_ = 0;
};

}  // namespace

QString documentText(const QTextDocument& document) {
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

QString cp1252RefusalText(QStringView character) {
  return QStringLiteral("This field cannot hold \"%1\" (only Western European characters).").arg(character);
}

CCp1252RefusalTip::CCp1252RefusalTip(QWidget* field)
    : QLabel(field, Qt::ToolTip | Qt::FramelessWindowHint), field_(field) {
  setObjectName(QStringLiteral("cp1252RefusalTip"));
  setPalette(QToolTip::palette());
  setFont(QToolTip::font());
  setForegroundRole(QPalette::ToolTipText);
  setBackgroundRole(QPalette::ToolTipBase);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setMargin(3);
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kTipMilliseconds);
  connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
  field->installEventFilter(this);
}

void CCp1252RefusalTip::showFor(QStringView character) {
  if (!field_->isVisible()) return;
  setText(cp1252RefusalText(character));
  adjustSize();
  // Under the field, from where the caret stands.
  const QRect caret = field_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  const int x = std::clamp(caret.left(), 0, std::max(0, field_->width() - 8));
  move(field_->mapToGlobal(QPoint(x, field_->height() + 2)));
  show();
  raise();
  hideTimer_.start();
}

bool CCp1252RefusalTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)) {
    hideTimer_.stop();
    hide();
  }
  return QLabel::eventFilter(watched, event);
}

CCp1252Validator::CCp1252Validator(QLineEdit* field) : QValidator(field), tip_(new CCp1252RefusalTip(field)) {}

QValidator::State CCp1252Validator::validate(QString& input, int&) const {
  const qsizetype refused = firstCharacterOutsideCp1252(input);
  if (refused < 0) return Acceptable;
  tip_->showFor(characterAt(input, refused));
  return Invalid;
}

void guardCp1252Field(QLineEdit* field) { field->setValidator(new CCp1252Validator(field)); }

void guardCp1252Field(QComboBox* field) {
  if (field->lineEdit() != nullptr) guardCp1252Field(field->lineEdit());
}

void guardCp1252Field(QTextEdit* field) { new DocumentGuard(field, field->document()); }

void guardCp1252Field(QPlainTextEdit* field) { new DocumentGuard(field, field->document()); }

}  // namespace quorix::widgets
