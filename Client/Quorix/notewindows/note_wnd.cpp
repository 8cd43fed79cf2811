#include "Client/Quorix/notewindows/note_wnd.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextList>
#include <QToolTip>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "Client/Quorix/notes/note_texts.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notewindows/note_pictures.h"
#include "Client/Quorix/notewindows/note_toolbar.h"
#include "Client/Quorix/opener/desktop_opener.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/in_place_edit.h"
#include "Client/Quorix/widgets/tip_content.h"
#include "Client/Quorix/widgets/tip_wnd.h"
#include "Client/Quorix/widgets/window_yield.h"
#include "Platform/desktop/window_manager_hints.h"

namespace quorix::client::notewindows {

using widgets::colorRef;

namespace {

enum Edge { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kMove = 16 };

// Where notes without a place of their own open, one below the other.
QPoint defaultPlace() {
  static int next = 0;
  const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                     : QRect(0, 0, 1024, 768);
  const int step = (next++ % 10) * 24;
  return {screen.left() + 80 + step, screen.top() + 80 + step};
}

// The toolkit's connection to the X server; null on any other window
// system (the offscreen one answers as X, without a connection).
void* xConnection() {
#if QT_CONFIG(xcb)
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) return x11->connection();
#endif
  return nullptr;
}

// The notes on the desktop, from the bottom of the window manager's
// stacking up. A window that changes its layer goes to the top of the new
// one (or just under the active window, when that is in it): notes that
// change their layer in this order keep their order among each other, so
// the notes a person had in front are in front again. Notes the window
// manager does not list (not shown yet) come first.
std::vector<CNoteWnd*> notesFromTheBottom() {
  std::vector<std::pair<std::size_t, CNoteWnd*>> ranked;
  const std::vector<std::uint32_t> stacking = platform::managedWindowsFromTheBottom(xConnection());
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* note = qobject_cast<CNoteWnd*>(window);
    if (note == nullptr || !note->windowCreated()) continue;
    std::size_t rank = 0;
    if (note->windowHandle() != nullptr) {
      const auto id = static_cast<std::uint32_t>(note->windowHandle()->winId());
      const auto found = std::find(stacking.begin(), stacking.end(), id);
      if (found != stacking.end()) rank = 1 + static_cast<std::size_t>(found - stacking.begin());
    }
    ranked.emplace_back(rank, note);
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CNoteWnd*> notes;
  for (const auto& entry : ranked) notes.push_back(entry.second);
  return notes;
}

QFont captionFont(const NoteRecord& record) {
  QFont font(client::fromCp1252(record.captionFont.faceName));
  font.setPixelSize(std::max(8, std::abs(record.captionFont.height)));
  font.setBold(record.captionFont.weight >= 600);
  return font;
}

}  // namespace

CNoteWnd::CNoteWnd(CNoteManager* manager)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), NoteWindow(manager) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QStringLiteral("Note"));
  setMouseTracking(true);
  setMinimumSize(kMinimumNoteSize, kMinimumNoteSize);
  subject_ = new widgets::CInPlaceEdit(this);
  subject_->SetEditFont();
  widgets::guardCp1252Field(subject_);
  subject_->hide();
  body_ = new CNoteRichEdit(this);
  body_->SetUrlDetection(true);
  // The pointer and the keys over the body and the subject field reach the
  // header popup too, as they do over the caption.
  for (QObject* child : {static_cast<QObject*>(body_), static_cast<QObject*>(body_->viewport()),
                         static_cast<QObject*>(subject_)}) {
    child->installEventFilter(this);
  }
  connect(body_, &CNoteRichEdit::commandChosen, this, [this](int id) { runCommand(id); });
  connect(body_, &CNoteRichEdit::linkActivated, this, [](const QString& text) { OpenLink(text.toStdString()); });
  connect(body_, &QTextEdit::cursorPositionChanged, this, [this] { followCaret(); });
  connect(body_, &QTextEdit::selectionChanged, this, [this] { followCaret(); });
  animation_.setInterval(kSendAnimationStepMs);
  connect(&animation_, &QTimer::timeout, this, [this] { animationStep(); });
}

CNoteWnd::~CNoteWnd() {
  animation_.stop();
  delete header_;
}

bool CNoteWnd::Create(int x, int y, int width, int height) {
  const QPoint place = (x == kDefaultPosition || y == kDefaultPosition) ? defaultPlace() : QPoint(x, y);
  setGeometry(place.x(), place.y(), std::max(width, kMinimumNoteSize), std::max(height, kMinimumNoteSize));
  record.created = static_cast<std::uint32_t>(std::time(nullptr));
  created_ = true;
  followActiveWindows();
  applying_ = true;
  updateStayOnTop();
  show();
  applying_ = false;
  header_ = new widgets::CTipWnd();
  if (!header_->Create(this, widgets::TIPS_SHADOW | widgets::TIPS_BALLOON | widgets::TIPS_NOAUTOHIDE)) {
    delete header_;
    header_ = nullptr;
  } else {
    // Every note on the desktop shows its header, not only the active one.
    header_->showOverInactiveWindows = true;
  }
  layoutChildren();
  renewHeaderPopup();
  body_->setFocus();
  return true;
}

NoteRect CNoteWnd::windowRect() const {
  const QRect g = geometry();
  return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CNoteWnd::RaiseNote() {
  raise();
  if (record.stayOnTop == 0) activateWindow();
}

void CNoteWnd::BringToFront() {
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  // Above the notes that stay on top too, until the user turns to another
  // window: then the note goes back among the windows that do not.
  if (record.stayOnTop == 0) keepAboveUntilDeactivated(true);
  raise();
  activateWindow();
  body_->setFocus();
}

void CNoteWnd::keepAboveUntilDeactivated(bool above) {
  aboveUntilDeactivated_ = above;
  activeWhileHeld_ = above && widgets::isOrStandsOn(QGuiApplication::focusWindow(), windowHandle());
  if (above) yielding_ = false;
  applyTopLayer();
}

void CNoteWnd::applyTopLayer() {
  // The window's own flag only: the note's stay-on-top setting is unchanged,
  // and the window is not made anew.
  widgets::keepWindowAbove(windowHandle(), (aboveUntilDeactivated_ || record.stayOnTop != 0) && !yielding_);
}

void CNoteWnd::yieldTo(QWindow* active) {
  if (widgets::passesOver(active)) return;
  yielding_ = widgets::yieldsTo(windowHandle(), active);
  applyTopLayer();
}

void CNoteWnd::followActiveWindows() {
  static bool following = false;
  if (following) return;
  following = true;
  widgets::followActiveWindow(qApp, [](QWindow* active) {
    const std::vector<CNoteWnd*> notes = notesFromTheBottom();
    const auto above = [](const CNoteWnd* note) {
      return note->windowHandle() != nullptr && note->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    std::vector<bool> wasAbove;
    for (CNoteWnd* note : notes) {
      wasAbove.push_back(above(note));
      // A note held above until the user turns to another window keeps its
      // place while a dialog or box of its own is open: it goes back among
      // the other windows only when the user turns to one of them.
      if (note->aboveUntilDeactivated_ && !widgets::passesOver(active)) {
        if (widgets::isOrStandsOn(active, note->windowHandle())) {
          note->activeWhileHeld_ = true;
        } else if (note->activeWhileHeld_) {
          note->keepAboveUntilDeactivated(false);
        }
      }
      note->yieldTo(active);
    }
    // A note that changed its layer went to the top of its new one, above
    // notes that were in front of it: from the lowest of them up, the notes
    // of that layer are raised in their order, so every note keeps its place
    // among the notes.
    bool steppedDown = false;
    for (const bool layer : {false, true}) {
      std::size_t lowest = notes.size();
      for (std::size_t i = 0; i < notes.size() && lowest == notes.size(); ++i) {
        if (wasAbove[i] != above(notes[i]) && above(notes[i]) == layer) lowest = i;
      }
      for (std::size_t i = lowest; i < notes.size(); ++i) {
        if (above(notes[i]) == layer && notes[i]->isVisible()) notes[i]->raise();
      }
      if (!layer && lowest < notes.size()) steppedDown = true;
    }
    // The notes step down where they stand: the active window comes above
    // them. A window that was not above others leaves the stacking alone.
    if (steppedDown) {
      if (QWidget* widget = QApplication::activeWindow()) widget->raise();
    }
  });
}

void CNoteWnd::DestroyWindow() {
  animation_.stop();
  hide();
  deleteLater();
}

bool CNoteWnd::LoadBody(std::vector<std::uint8_t> rtf) {
  body_->setBodyRtf(std::move(rtf));
  return true;
}

bool CNoteWnd::WriteBody(compound::Stream& stream) {
  const QByteArray rtf = body_->bodyRtf();
  std::size_t written = 0;
  return stream.write(rtf.constData(), static_cast<std::size_t>(rtf.size()), written) == compound::Result::ok &&
         written == static_cast<std::size_t>(rtf.size());
}

bool CNoteWnd::bodyModified() const { return body_->document()->isModified(); }

void CNoteWnd::setBodyModified(bool changed) { body_->document()->setModified(changed); }

void CNoteWnd::insertAtBodyStart(const std::string& text) {
  body_->finishLoading();
  body_->setReadOnly(false);
  QTextDocument* document = body_->document();
  const QString lines = client::fromCp1252(text);
  // The lines put before the quoted text are paragraphs of their own, in
  // the body's plain format: the first quoted paragraph's bullet, indent,
  // alignment and character format stay with it.
  QTextCharFormat plain;
  plain.setFontFamilies({document->defaultFont().family()});
  plain.setFontPointSize(document->defaultFont().pointSizeF());
  plain.setForeground(QColor(Qt::black));
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  cursor.setPosition(0);
  cursor.insertText(QString(lines).replace('\n', QChar::ParagraphSeparator), plain);
  const int added = static_cast<int>(lines.count('\n'));
  QTextBlock block = document->firstBlock();
  for (int i = 0; i < added && block.isValid(); ++i, block = block.next()) {
    if (QTextList* list = block.textList()) list->remove(block);
    QTextCursor line(block);
    line.setBlockFormat(QTextBlockFormat());
    line.setBlockCharFormat(plain);
  }
  cursor.endEditBlock();
  QTextCursor start(document);
  start.setCharFormat(plain);
  body_->setTextCursor(start);
}

void CNoteWnd::setBodyReadOnly(bool readOnly) { body_->setReadOnly(readOnly); }

void CNoteWnd::updateStayOnTop() {
  // A window held above until deactivated follows the note's setting now.
  if (aboveUntilDeactivated_) keepAboveUntilDeactivated(false);
  const bool onTop = record.stayOnTop != 0;
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) show();
  }
  applyTopLayer();
}

void CNoteWnd::applyRecord() {
  applying_ = true;
  body_->SetBackgroundColour(record.bodyColour);
  body_->stayOnTop = record.stayOnTop != 0;
  body_->noteFlags = record.flags;
  body_->composeMode = composeMode;
  body_->setReadOnly((record.flags & kNoteFlagReadOnly) != 0);
  subject_->setText(client::fromCp1252(record.subject));
  if (created_ && record.right > record.left && record.bottom > record.top) {
    setGeometry(record.left, record.top, std::max(record.right - record.left, kMinimumNoteSize),
                std::max(record.bottom - record.top, kMinimumNoteSize));
  }
  updateStayOnTop();
  if (toolsShown_) {
    toggleTools();
    toggleTools();
  }
  applying_ = false;
  computeCaptionCut();
  layoutChildren();
  renewHeaderPopup();
  modified = true;
  update();
}

void CNoteWnd::sendStateChanged() {
  update(stateIconRect());
  if (sendState == kDelivered || sendState == kSendFailed) renewHeaderPopup();
}

void CNoteWnd::renewHeaderPopup() {
  if (header_ == nullptr) return;
  header_->Hide();
  header_->Activate(false);
  header_->DelTool(this, 1);
  header_->SetMaxTipWidth(500);
  header_->SetBorderColor(record.frameColour);
  header_->SetTipBkColor(record.bodyColour);
  widgets::TipContent content;
  content.AddFontFace(QStringLiteral("Courier New"));
  content.AddFontSize(9);
  const auto lines = headerPopupLines(record);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    content.AddBold(true);
    content.AddText(client::fromCp1252(lines[i].first));
    content.AddBold(false);
    content.AddText(client::fromCp1252(lines[i].second) + (i + 1 < lines.size() ? "\n" : ""));
  }
  // The caption band from its left edge to the priority icon.
  header_->AddTool(this, content, QRect(0, 0, priorityIconRect().left(), kCaptionBand), 1);
  header_->Activate(true);
}

void CNoteWnd::startAnimation() { animation_.start(); }

void CNoteWnd::stopAnimation() { animation_.stop(); }

QRect CNoteWnd::stateIconRect() const { return {kFrameWidth, kFrameWidth, kIconWidth, kSmallCaption}; }

QRect CNoteWnd::priorityIconRect() const {
  return {width() - kFrameWidth - 2 * kIconWidth, kFrameWidth - 1, kIconWidth, kIconWidth};
}

QRect CNoteWnd::closeIconRect() const { return {width() - kFrameWidth - kIconWidth, kFrameWidth - 1, kIconWidth, kIconWidth}; }

QString CNoteWnd::sendStateTip() const {
  std::uint64_t acknowledged = 0;
  std::uint64_t total = 0;
  if (sending && manager() != nullptr && manager()->sendProgress(this, acknowledged, total)) {
    const std::uint64_t percent = total > 0 ? std::min<std::uint64_t>(100, acknowledged * 100 / total) : 0;
    return QStringLiteral("Sending: %1 % of %2 kB").arg(percent).arg((total + 1023) / 1024);
  }
  switch (sendState) {
    case kSending1:
    case kSending2: return QStringLiteral("Sent; waiting for the delivery report");
    case kDelivered: return QStringLiteral("Delivered");
    case kSendFailed: return QStringLiteral("Not delivered");
    default: return {};
  }
}

QString CNoteWnd::shownCaption() const {
  const QString text = client::fromCp1252(noteCaptionText(record));
  return captionCut_ >= 0 ? text.left(captionCut_) + QStringLiteral("...") : text;
}

void CNoteWnd::computeCaptionCut() {
  const QString text = client::fromCp1252(noteCaptionText(record));
  const QFontMetrics metrics(captionFont(record));
  const int room = width() - (2 * kFrameWidth + 3 * kIconWidth + 12);
  if (metrics.horizontalAdvance(text) < room) {
    captionCut_ = -1;
    return;
  }
  int cut = static_cast<int>(text.size());
  while (cut > 0 && metrics.horizontalAdvance(text.left(cut) + QStringLiteral("...")) >= room) --cut;
  captionCut_ = cut;
}

void CNoteWnd::layoutChildren() {
  const int left = kFrameWidth;
  const int innerWidth = width() - 2 * kFrameWidth;
  int top = kCaptionBand;
  int bottom = height() - kFrameWidth;
  if (subjectShown_) {
    subject_->setGeometry(left, top, innerWidth, kSubjectEditHeight);
    top += kSubjectEditHeight;
  }
  if (toolsShown_) {
    bottom = height() - kToolbarBand;
    if (toolbar_ != nullptr) toolbar_->setGeometry(left, height() - kFrameWidth - 22, innerWidth, 22);
  }
  body_->setGeometry(left, top, innerWidth, std::max(0, bottom - top));
}

void CNoteWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor frame = colorRef(record.frameColour);
  // The borders, the caption band and the toolbar's band in the frame colour.
  p.fillRect(QRect(0, 0, width(), kCaptionBand), frame);
  p.fillRect(QRect(0, 0, kFrameWidth, height()), frame);
  p.fillRect(QRect(width() - kFrameWidth, 0, kFrameWidth, height()), frame);
  p.fillRect(QRect(0, height() - kFrameWidth, width(), kFrameWidth), frame);
  if (toolsShown_) p.fillRect(QRect(0, height() - kToolbarBand, width(), kToolbarBand), frame);
  int state = IDB_SEND_IDLE;
  switch (sendState) {
    case kSending1: state = IDB_SENDING_1; break;
    case kSending2: state = IDB_SENDING_2; break;
    case kDelivered: state = IDB_DELIVERED; break;
    case kSendFailed: state = IDB_SEND_FAILED; break;
    default: break;
  }
  p.drawPixmap(stateIconRect().topLeft(), notePicture(state, frame));
  if (!sample_) {
    const int picture = record.priority == kNotePriorityHigh     ? IDB_PRIORITY_HIGH
                        : record.priority == kNotePriorityNormal ? IDB_PRIORITY_NORMAL
                                                                 : IDB_PRIORITY_LOW;
    p.drawPixmap(priorityIconRect().topLeft(), notePicture(picture, frame));
  }
  p.drawPixmap(closeIconRect().topLeft(), notePicture(IDB_CLOSE, frame));
  p.setFont(captionFont(record));
  p.setPen(colorRef(record.titleTextColour));
  const QRect text(kFrameWidth + kIconWidth + 2, 0, width() - 2 * kFrameWidth - 3 * kIconWidth - 4, kCaptionBand);
  p.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, shownCaption());
}

void CNoteWnd::resizeEvent(QResizeEvent*) {
  computeCaptionCut();
  layoutChildren();
  storeRectangle();
  renewHeaderPopup();
  update();
}

void CNoteWnd::moveEvent(QMoveEvent*) { storeRectangle(); }

void CNoteWnd::setVisible(bool visible) {
  // On X the toolkit makes a window's native window anew, when it is shown,
  // once the stay-on-top flag has changed since it was last shown, and it
  // does so after the show event: the taskbar hint given there would go to
  // the native window that is thrown away. A note shown again on X is
  // therefore made anew here, before the show event, so that the hint
  // reaches the window that is mapped.
  if (visible && !isVisible() && windowHandle() != nullptr && xConnection() != nullptr) destroy();
  QWidget::setVisible(visible);
}

void CNoteWnd::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A note is a small window on the desktop, no application window: it has
  // no taskbar button of its own. The native window is made but not mapped
  // yet.
  if (void* connection = xConnection(); connection != nullptr && windowHandle() != nullptr) {
    platform::keepWindowOffTaskbar(connection, static_cast<std::uint32_t>(windowHandle()->winId()));
  }
}

void CNoteWnd::storeRectangle() {
  if (!created_ || applying_) return;
  const NoteRect r = windowRect();
  if (r.left == record.left && r.top == record.top && r.right == record.right && r.bottom == record.bottom) return;
  record.left = r.left;
  record.top = r.top;
  record.right = r.right;
  record.bottom = r.bottom;
  modified = true;
}

int CNoteWnd::borderAt(const QPoint& pos) const {
  int edges = 0;
  if (pos.x() < kFrameWidth) edges |= kLeft;
  if (pos.x() >= width() - kFrameWidth) edges |= kRight;
  if (pos.y() < 2) edges |= kTop;
  if (pos.y() >= height() - kFrameWidth) edges |= kBottom;
  if (edges == 0 && pos.y() < kCaptionBand) edges = kMove;
  return edges;
}

void CNoteWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (closeIconRect().contains(pos)) {
    if (sample_) {
      if (sampleReport_) sampleReport_(windowRect());
      runCommand(ID_HIDE);
    } else {
      runCommand(GetCloseDeletesNote() ? ID_DESTROY : ID_HIDE);
    }
    return;
  }
  if (priorityIconRect().contains(pos) && !sample_ && (record.flags & kNoteFlagReadOnly) == 0) {
    showPriorityMenu(event->globalPosition().toPoint());
    return;
  }
  dragEdges_ = borderAt(pos);
  if (dragEdges_ != 0) {
    dragging_ = true;
    dragStart_ = event->globalPosition().toPoint();
    dragGeometry_ = geometry();
  }
}

void CNoteWnd::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    const int edges = borderAt(event->position().toPoint());
    if (edges == (kLeft | kTop) || edges == (kRight | kBottom)) setCursor(Qt::SizeFDiagCursor);
    else if (edges == (kRight | kTop) || edges == (kLeft | kBottom)) setCursor(Qt::SizeBDiagCursor);
    else if (edges & (kLeft | kRight)) setCursor(Qt::SizeHorCursor);
    else if (edges & (kTop | kBottom)) setCursor(Qt::SizeVerCursor);
    else unsetCursor();
    return;
  }
  const QPoint delta = event->globalPosition().toPoint() - dragStart_;
  QRect g = dragGeometry_;
  if (dragEdges_ == kMove) {
    g.moveTopLeft(dragGeometry_.topLeft() + delta);
  } else {
    if (dragEdges_ & kLeft) g.setLeft(std::min(g.left() + delta.x(), g.right() - kMinimumNoteSize));
    if (dragEdges_ & kRight) g.setRight(std::max(g.right() + delta.x(), g.left() + kMinimumNoteSize));
    if (dragEdges_ & kTop) g.setTop(std::min(g.top() + delta.y(), g.bottom() - kMinimumNoteSize));
    if (dragEdges_ & kBottom) g.setBottom(std::max(g.bottom() + delta.y(), g.top() + kMinimumNoteSize));
  }
  setGeometry(g);
}

void CNoteWnd::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void CNoteWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (pos.y() < kCaptionBand && pos.x() > stateIconRect().right() && !sample_ &&
      (record.flags & kNoteFlagReadOnly) == 0) {
    beginSubjectEdit();
  }
}

void CNoteWnd::beginSubjectEdit() {
  if (subjectShown_) return;
  subject_->setText(client::fromCp1252(record.subject));
  subjectShown_ = true;
  subject_->show();
  layoutChildren();
  subject_->setFocus();
  subject_->selectAll();
}

void CNoteWnd::finishSubjectEdit() {
  if (!subjectShown_) return;
  subjectShown_ = false;
  subject_->hide();
  record.subject = client::toCp1252(subject_->text().remove('\n'));
  computeCaptionCut();
  layoutChildren();
  renewHeaderPopup();
  modified = true;
  update();
  body_->setFocus();
}

bool CNoteWnd::event(QEvent* e) {
  if (e->type() == static_cast<QEvent::Type>(widgets::UM_INPLACE_EDIT_DONE)) {
    finishSubjectEdit();
    return true;
  }
  // Mouse messages reach the header popup before they are handled.
  if (header_ != nullptr) header_->RelayEvent(e);
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const QPoint pos = help->pos();
    QString tip;
    if (closeIconRect().contains(pos)) {
      tip = GetCloseDeletesNote() ? QStringLiteral("Delete Note") : QStringLiteral("Hide Note");
    } else if (stateIconRect().contains(pos)) {
      tip = sendStateTip();
    } else if (priorityIconRect().contains(pos) && !sample_) {
      const char* level[] = {" : Low", " : Normal", " : High"};
      tip = QStringLiteral("Priority") + QString::fromLatin1(level[std::min<std::uint32_t>(record.priority, 2)]);
    }
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }
  // Leaving the window is a move off the caption: a caption that was
  // clicked shows its header again when the pointer comes back.
  if (e->type() == QEvent::Leave && header_ != nullptr) {
    header_->RelayEvent(widgets::TipMessage{widgets::WM_MOUSEMOVE, mapToGlobal(QPoint(-1, -1))});
  }
  if (e->type() == QEvent::WindowDeactivate && subjectShown_) subject_->hide();
  return QWidget::event(e);
}

bool CNoteWnd::eventFilter(QObject* watched, QEvent* e) {
  if (header_ != nullptr) header_->RelayEvent(e);
  return QWidget::eventFilter(watched, e);
}

void CNoteWnd::SetNoClutterSample(std::function<void(const NoteRect&)> report) {
  sample_ = true;
  sampleReport_ = std::move(report);
  body_->noContextMenu = true;
  body_->setPlainText(
      QStringLiteral("Resize and position this window to make a default placing for no clutter and then close."));
  body_->noteFlags = kNoteFlagReadOnly;
  body_->setReadOnly(true);
  update();
}

}  // namespace quorix::client::notewindows
