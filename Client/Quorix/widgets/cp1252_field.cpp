#include "Client/Quorix/widgets/cp1252_field.h"

#include <QAbstractButton>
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

#include "Client/Quorix/records/cp1252_text.h"

namespace quorix::widgets {

namespace {

constexpr int kTipMilliseconds = 4000;

// Room kept between the tip and the field or the window's edges.
constexpr int kTipGap = 2;
constexpr int kTipEdge = 4;

// The character at i of text, a surrogate pair whole.
QStringView characterAt(QStringView text, qsizetype i) {
  const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
  return text.mid(i, pair ? 2 : 1);
}

// The text without its characters outside the code page; the first of those
// in *first, and pos moved back by those that stood before it.
QString withoutRefused(QStringView text, QString* first, int* pos) {
  QString kept;
  kept.reserve(text.size());
  const qsizetype at = pos != nullptr ? *pos : 0;
  qsizetype removedBefore = 0;
  for (qsizetype i = 0; i < text.size();) {
    const QStringView character = characterAt(text, i);
    if (client::firstCharacterOutsideCp1252(character) == 0) {
      if (first != nullptr && first->isEmpty()) *first = character.toString();
      if (i < at) removedBefore += std::min<qsizetype>(character.size(), at - i);
    } else {
      kept.append(character);
    }
    i += character.size();
  }
  if (pos != nullptr) *pos = static_cast<int>(at - removedBefore);
  return kept;
}

// The part of `after` that an edit of `before` brought: what lies between
// the two texts' common beginning and common end.
QStringView arrivedPart(QStringView before, QStringView after) {
  qsizetype start = 0;
  const qsizetype shorter = std::min(before.size(), after.size());
  while (start < shorter && before[start] == after[start]) ++start;
  qsizetype end = 0;
  while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end]) ++end;
  return after.mid(start, after.size() - start - end);
}

// Where a point of a widget lies on the screen, from its window's
// geometry. A frameless window that the window manager placed (a painted
// dialog) can have a native window whose position the toolkit has not
// caught up with, so that mapToGlobal names a place the window is not; the
// window's own geometry follows the window manager.
QPoint onScreen(const QWidget* widget, QPoint at) {
  const QWidget* window = widget->window();
  return window->geometry().topLeft() + widget->mapTo(window, at);
}

// The area the window's buttons take, in global coordinates, that the rect
// would hide.
int buttonAreaHidden(const QWidget* window, const QRect& rect) {
  int hidden = 0;
  for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    // Check and radio boxes are read, push buttons pressed: only the latter count.
    if (button->inherits("QCheckBox") || button->inherits("QRadioButton")) continue;
    const QRect shown(onScreen(button, QPoint(0, 0)), button->size());
    const QRect both = shown.intersected(rect);
    if (!both.isEmpty()) hidden += both.width() * both.height();
  }
  return hidden;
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
      if (!isStructure(character.front()) && client::firstCharacterOutsideCp1252(character) == 0) {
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
  setWordWrap(true);
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kTipMilliseconds);
  connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
  field->installEventFilter(this);
}

void CCp1252RefusalTip::showFor(QStringView character) {
  if (!field_->isVisible()) return;
  setText(cp1252RefusalText(character));
  // As wide as the text, but no wider than the field's window.
  const QWidget* window = field_->window();
  const QRect area(onScreen(window, QPoint(0, 0)), window->size());
  const int frame = 2 * (margin() + frameWidth());
  const int natural = fontMetrics().horizontalAdvance(text()) + frame + 2;
  const int width = std::max(40, std::min(natural, area.width() - 2 * kTipEdge));
  resize(width, heightForWidth(width));
  // From where the caret stands, kept inside the window's edges.
  const QRect caret = field_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  const int caretX = onScreen(field_, QPoint(std::clamp(caret.left(), 0, std::max(0, field_->width() - 8)), 0)).x();
  const int x = std::max(area.left() + kTipEdge, std::min(caretX, area.right() - kTipEdge - width + 1));
  const QPoint fieldTop = onScreen(field_, QPoint(0, 0));
  const QRect under(QPoint(x, fieldTop.y() + field_->height() + kTipGap), size());
  const QRect over(QPoint(x, fieldTop.y() - kTipGap - height()), size());
  // Under the field unless it would hide a button there that over it would not.
  const int hiddenUnder = buttonAreaHidden(window, under);
  move(hiddenUnder > 0 && buttonAreaHidden(window, over) < hiddenUnder ? over.topLeft() : under.topLeft());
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

CCp1252Validator::CCp1252Validator(QLineEdit* field)
    : QValidator(field), tip_(new CCp1252RefusalTip(field)), taken_(field->text()) {}

QValidator::State CCp1252Validator::validate(QString& input, int& pos) const {
  if (client::firstCharacterOutsideCp1252(input) < 0) {
    taken_ = input;
    return Acceptable;
  }
  QString first;
  const QString arrived = arrivedPart(taken_, input).toString();
  // Nothing of what arrived is kept: the edit is refused whole.
  if (withoutRefused(arrived, &first, nullptr).isEmpty()) {
    if (first.isEmpty()) withoutRefused(input, &first, nullptr);
    tip_->showFor(first);
    return Invalid;
  }
  first.clear();
  input = withoutRefused(input, &first, &pos);
  taken_ = input;
  tip_->showFor(first);
  return Acceptable;
}

void guardCp1252Field(QLineEdit* field) { field->setValidator(new CCp1252Validator(field)); }

void guardCp1252Field(QComboBox* field) {
  if (field->lineEdit() != nullptr) guardCp1252Field(field->lineEdit());
}

void guardCp1252Field(QTextEdit* field) { new DocumentGuard(field, field->document()); }

void guardCp1252Field(QPlainTextEdit* field) { new DocumentGuard(field, field->document()); }

}  // namespace quorix::widgets
