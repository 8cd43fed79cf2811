#include "Client/Quorix/reminders/windows/alarm_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QWindow>
#include <algorithm>

#include "Client/Quorix/reminders/reminder_texts.h"
#include "Client/Quorix/reminders/windows/recurrence_dialog.h"
#include "Client/Quorix/reminders/windows/reminder_bitmaps.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/dialog_painting.h"
#include "Client/Quorix/widgets/gdi_drawing.h"

namespace quorix::reminders::windows {

namespace {

using widgets::colorRef;

constexpr std::uint32_t kFrameBorder = 0xE39976;
constexpr std::uint32_t kCaptionWhite = 0xFFFFFF;
constexpr std::uint32_t kGradientEnd = 0xF7D3C6;
constexpr int kGradientWidth = 90;
constexpr int kGlyphWidth = 18;
constexpr int kGlyphHeight = 17;
constexpr int kPopupWidth = 400;
constexpr int kPopupHeight = 170;
// The title's place: from 8 pixels in from the left to the right end of
// the time value, left of the clock picture; one line high at first.
constexpr int kTitleTop = 10;
constexpr int kTitleLineHeight = 14;
constexpr int kTitleRightMargin = 105;
// A title longer than this many lines ends in an ellipsis and shows whole
// in its tip.
constexpr int kMostTitleLines = 4;

// A field label ("Time : ", "Note : ") in its place; a text wider than the
// place grows it to the left, so that the label keeps its blank before the
// value beside it.
void placeFieldLabel(QLabel* label, QRect place) {
  const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 1;
  if (needed > place.width()) place.setLeft(std::max(2, place.right() + 1 - needed));
  label->setGeometry(place);
}

// The close glyph's top left corner in window coordinates.
QPoint glyphOrigin(int windowWidth) { return {windowWidth - 22, 2}; }

// The glyph's shape: every pixel of its picture that is not pure red.
bool glyphShape(QRegion& region) {
  return widgets::BitmapToRegion(loadReminderBitmap(IDB_ALARM_CLOSE).toImage(), kCloseGlyphKey, region);
}

void colourLabel(QLabel* label, std::uint32_t text) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colorRef(text));
  label->setPalette(palette);
}

}  // namespace

void PaintAlarmFrame(QPainter& dc, QSize window, const QString& title) {
  const widgets::CaptionMetrics m = widgets::frameCaptionMetrics();
  const int W = window.width();
  const int H = window.height();
  const int cap = m.c;
  // The caption band.
  widgets::fillRectXYWH(dc, 2, 2, W - 2, cap + m.fy - 2, kCaptionWhite);
  // The 2-pixel border along the four edges.
  widgets::fillRectXYWH(dc, 0, 0, W, 2, kFrameBorder);
  widgets::fillRectXYWH(dc, W - 2, 0, 2, H, kFrameBorder);
  widgets::fillRectXYWH(dc, 0, H - 2, W, 2, kFrameBorder);
  widgets::fillRectXYWH(dc, 0, 0, 2, H, kFrameBorder);
  // Three white lines inside the border below the caption.
  const int h = H - cap - m.fy;
  widgets::fillRectXYWH(dc, W - 3, cap + m.fy, 1, h - 2, kCaptionWhite);
  widgets::fillRectXYWH(dc, 2, H - 3, W - 5, 1, kCaptionWhite);
  widgets::fillRectXYWH(dc, 2, cap + m.fy, 1, h - 3, kCaptionWhite);
  // The gradient at the caption's right end: drawn one row taller than it is
  // copied, as a copy of a block.
  const QImage gradient =
      widgets::DrawHorzGradient(kGradientWidth, cap + m.fy - 2, kCaptionWhite, kGradientEnd);
  const int clientWidth = W - 2 * m.fx;
  if (!gradient.isNull()) {
    dc.drawImage(QPoint(clientWidth + 2 * m.fx - 2 - 92, 2), gradient,
                 QRect(0, 0, kGradientWidth, cap + m.fy - 3));
  }
  widgets::drawCaptionTitle(dc, QRect(QPoint(m.fx + 1, 2), QPoint(W - 19 - 1, cap + m.fy - 1)), title,
                            widgets::kTitleText);
  // The close glyph, clipped to its shape.
  QRegion shape;
  if (glyphShape(shape)) {
    const QPoint at = glyphOrigin(W);
    dc.save();
    dc.setClipRegion(shape.translated(at));
    dc.drawPixmap(at, loadReminderBitmap(IDB_ALARM_CLOSE), QRect(0, 0, kGlyphWidth, kGlyphHeight));
    dc.restore();
  }
}

CReminderAlarmWnd::CReminderAlarmWnd(std::unique_ptr<ReminderRecord> reminder,
                                     std::shared_ptr<const AlarmResources> resources,
                                     std::function<void(CReminderAlarmWnd*)> dismiss)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
      reminder_(std::move(reminder)),
      resources_(std::move(resources)),
      dismiss_(std::move(dismiss)) {
  setWindowTitle("Reminder");
  resize(kPopupWidth, kPopupHeight);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colorRef(kDialogBackground));
  palette.setColor(QPalette::Base, colorRef(kDialogBackground));
  palette.setColor(QPalette::Text, colorRef(kLabelText));
  setPalette(palette);
  client_ = new QWidget(this);
  title_ = new QLabel("Reminder", client_);
  // A long title wraps beside the clock picture instead of running under it.
  title_->setWordWrap(true);
  title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  timeLabel_ = new QLabel("Time : ", client_);
  picture_ = new QLabel(" ", client_);
  picture_->setAlignment(Qt::AlignCenter);
  time_ = new QLabel(client_);
  noteLabel_ = new QLabel("Note : ", client_);
  note_ = new QPlainTextEdit(client_);
  note_->setReadOnly(true);
  note_->setFrameShape(QFrame::NoFrame);
  note_->setFocusPolicy(Qt::NoFocus);
  note_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The note's first line level with its label.
  note_->document()->setDocumentMargin(1);
  ok_ = makeDialogButton(client_, "OK", widgets::IDB_BUTTON_OK, QRect());
  for (QLabel* label : {title_, time_}) colourLabel(label, kLabelText);
  for (QLabel* label : {timeLabel_, noteLabel_}) colourLabel(label, kFieldText);
  if (resources_) {
    title_->setFont(resources_->titleFont);
    timeLabel_->setFont(resources_->labelFont);
    noteLabel_->setFont(resources_->labelFont);
    time_->setFont(resources_->valueFont);
    note_->setFont(resources_->valueFont);
    ok_->setFont(resources_->valueFont);
    picture_->setPixmap(resources_->picture);
  }
  connect(ok_, &QPushButton::clicked, this, &CReminderAlarmWnd::OnDismiss);
}

QRect CReminderAlarmWnd::clientRect() const {
  const widgets::CaptionMetrics m = widgets::frameCaptionMetrics();
  return {m.fx, m.c + m.fy, std::max(0, width() - 2 * m.fx), std::max(0, height() - m.c - 2 * m.fy)};
}

bool CReminderAlarmWnd::closeGlyphHit(QPoint pointInWindow) const {
  QRegion shape;
  return glyphShape(shape) && shape.translated(glyphOrigin(width())).contains(pointInWindow);
}

void CReminderAlarmWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

int CReminderAlarmWnd::titleExtraHeight(int clientWidth) const {
  const int width = std::max(1, clientWidth - kTitleRightMargin - 8);
  const QFontMetrics metrics(title_->font());
  const int lines = std::clamp(
      metrics.boundingRect(QRect(0, 0, width, 100'000), Qt::TextWordWrap, title_->text()).height() /
          std::max(1, metrics.lineSpacing()),
      1, kMostTitleLines);
  return (lines - 1) * metrics.lineSpacing();
}

void CReminderAlarmWnd::LayoutChildren() {
  client_->setGeometry(clientRect());
  const int r = client_->width();
  const int b = client_->height();
  // What lies below the title moves down by the lines it wraps onto.
  const int extra = titleExtraHeight(r);
  title_->setGeometry(QRect(QPoint(8, kTitleTop), QPoint(r - kTitleRightMargin, kTitleTop + kTitleLineHeight + extra)));
  placeFieldLabel(timeLabel_, QRect(QPoint(24, 30 + extra), QPoint(59, 44 + extra)));
  picture_->setGeometry(QRect(QPoint(r - 97, 15), QPoint(r - 65, 47)));
  time_->setGeometry(QRect(QPoint(60, 30 + extra), QPoint(r - 105, 44 + extra)));
  placeFieldLabel(noteLabel_, QRect(QPoint(24, 50 + extra), QPoint(59, 64 + extra)));
  note_->setGeometry(QRect(QPoint(60, 50 + extra), QPoint(r - 18, 100 + extra)));
  ok_->setGeometry(QRect(QPoint(r / 2 - 31, b - 38), QPoint(r / 2 + 31, b - 16)));
}

void CReminderAlarmWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The client area from its second row down, and the frame's inner pixels
  // that no frame line covers, in the client colour.
  painter.fillRect(rect(), colorRef(kDialogBackground));
  PaintAlarmFrame(painter, size(), windowTitle());
}

void CReminderAlarmWnd::RepaintFrame() { update(); }

void CReminderAlarmWnd::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowTitleChange) RepaintFrame();
}

void CReminderAlarmWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton || clientRect().contains(at)) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  if (closeGlyphHit(at)) {
    OnDismiss();
    return;
  }
  // Dragged anywhere else on the caption and the frame, the pop-up follows
  // the pointer.
  drag_.press(event->globalPosition().toPoint());
}

void CReminderAlarmWnd::mouseMoveEvent(QMouseEvent* event) {
  if (drag_.move(this, event)) return;
  QWidget::mouseMoveEvent(event);
}

void CReminderAlarmWnd::mouseReleaseEvent(QMouseEvent* event) {
  drag_.release();
  QWidget::mouseReleaseEvent(event);
}

void CReminderAlarmWnd::UpdateTexts() {
  const QString name = client::fromCp1252(reminder_->name);
  title_->setText(name);
  // The pop-up grows by the lines the title wraps onto; a title longer
  // still ends in an ellipsis and shows whole in its tip.
  const int clientWidth = clientRect().width();
  const int extra = titleExtraHeight(clientWidth);
  const QFontMetrics metrics(title_->font());
  const int width = std::max(1, clientWidth - kTitleRightMargin - 8);
  const int room = kTitleLineHeight + extra;
  if (metrics.boundingRect(QRect(0, 0, width, 100'000), Qt::TextWordWrap, name).height() > room + 2) {
    QString shown = name;
    while (!shown.isEmpty() &&
           metrics.boundingRect(QRect(0, 0, width, 100'000), Qt::TextWordWrap, shown + QChar(0x2026)).height() >
               room + 2) {
      shown.chop(1);
    }
    title_->setText(shown + QChar(0x2026));
    title_->setToolTip(name);
  } else {
    title_->setToolTip(QString());
  }
  resize(kPopupWidth, kPopupHeight + extra);
  timeLabel_->setText("Time : ");
  time_->setText(QString::fromStdString(AlarmTimeText(reminder_->fireTime)));
  noteLabel_->setText("Note : ");
  note_->setPlainText(client::fromCp1252(reminder_->note));
  LayoutChildren();
}

void CReminderAlarmWnd::MakeTopmost() {
  show();
  raise();
}

void CReminderAlarmWnd::OnDismiss() {
  if (dismiss_) dismiss_(this);
}

void CReminderAlarmWnd::closeEvent(QCloseEvent* event) {
  // The caption's close glyph dismisses through the owner like OK.
  event->ignore();
  OnDismiss();
}

}  // namespace quorix::reminders::windows
