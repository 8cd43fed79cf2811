#include "Client/Quorix/history/chronivo_wnd.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextEdit>

#include "Client/Quorix/history/chronivo_fetch.h"
#include "Client/Quorix/history/chronivo_texts.h"
#include "Client/Quorix/opener/desktop_opener.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/window_yield.h"
#include "Platform/files/share_paths.h"

namespace quorix::client {
namespace {

constexpr QRect kHeadingRect(QPoint(8, 51), QPoint(151, 89));
constexpr QRect kBodyRect(QPoint(8, 100), QPoint(151, 290));
constexpr std::uint32_t kPaneBackground = 0xDFDBEB;
constexpr const char* kWelcomeText =
    "Thank you for subscribing to Chronivo, A news magazine which lets you travel to past times and witness those "
    "events  which shaped our World. We guarantee to deliver news to your desk top. To get additional options move "
    "your cursor on top of the \"Chronivo\" and click right mouse button. In case you want to get additional "
    "contents for your news magazine contact history@quorix.local";

// The panes are printed on the newspaper: they show text and take no part of
// their own in the mouse (the window drags and gives its menu over them) or
// the focus; the body still scrolls with the wheel.
QTextEdit* makePane(QWidget* parent, const QRect& rect, int pointSize, bool bold) {
  auto* pane = new QTextEdit(parent);
  pane->setFocusPolicy(Qt::NoFocus);
  pane->setTextInteractionFlags(Qt::NoTextInteraction);
  pane->viewport()->setCursor(Qt::ArrowCursor);
  pane->setGeometry(rect);
  pane->setReadOnly(true);
  pane->setFrameShape(QFrame::NoFrame);
  pane->setVerticalScrollBarPolicy(bold ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  pane->document()->setDocumentMargin(1);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette palette = pane->palette();
  palette.setColor(QPalette::Base, widgets::colorRef(kPaneBackground));
  palette.setColor(QPalette::Text, Qt::black);
  pane->setPalette(palette);
  QFont font("Times New Roman");
  font.setPointSize(pointSize);
  font.setBold(bold);
  pane->setFont(font);
  return pane;
}

}  // namespace

CChronivoWnd::CChronivoWnd(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The newspaper is read, never typed into: it never takes the keyboard,
  // neither when it comes up (from the window the user types in, a note
  // that has just arrived, say) nor when the window with the keyboard
  // closes and the window manager looks for another one to give it to. A
  // click still brings it to the front.
  setAttribute(Qt::WA_ShowWithoutActivating);
  widgets::followActiveWindow(this, [this](QWindow* active) { followActiveWindow(active); });
}

void CChronivoWnd::followActiveWindow(QWindow* active) {
  if (widgets::passesOver(active)) return;
  const bool yield = widgets::yieldsTo(windowHandle(), active);
  if (yield == yielding_) return;
  yielding_ = yield;
  if (!isVisible()) return;
  widgets::keepWindowAbove(windowHandle(), !yielding_);
  // It steps down where it stands: the window the user works in comes above it.
  if (yielding_) {
    if (QWidget* window = QApplication::activeWindow()) window->raise();
  }
}

CChronivoWnd::~CChronivoWnd() = default;

bool CChronivoWnd::Create(const QString& pictureFile, int x, int y) {
  picture_ = QPixmap(pictureFile);
  const QSize size = picture_.isNull() ? QSize(0, 0) : picture_.size();
  if (!picture_.isNull()) {
    // Every pure blue pixel lies outside the window.
    setMask(picture_.createMaskFromColor(QColor(0, 0, 255), Qt::MaskInColor));
  }
  setGeometry(x, y, size.width(), size.height());
  body_ = makePane(this, kBodyRect, 11, false);
  heading_ = makePane(this, kHeadingRect, 13, true);
  for (QTextEdit* pane : {body_, heading_}) {
    pane->installEventFilter(this);
    pane->viewport()->installEventFilter(this);
  }
  setCursor(Qt::ArrowCursor);
  makeWelcomeTip();
  return true;
}

void CChronivoWnd::makeWelcomeTip() {
  tip_ = std::make_unique<widgets::CTipWnd>();
  if (!tip_->Create(this, 0x30001)) {
    tip_.reset();
    return;
  }
  tip_->Activate(false);
  tip_->DelTool(this, 1);
  tip_->SetMaxTipWidth(300);
  tip_->SetTipBkColor(0xDFDFEF);
  tip_->SetBorderColor(0xC65D21);
  widgets::TipContent content;
  content.AddFontFace("Courier New");
  content.AddFontSize(9);
  content.AddBold(true);
  content.AddFontSize(9);
  content.AddText("Chronivo\n");
  content.AddBold(false);
  content.AddFontSize(9);
  content.AddText(kWelcomeText);
  tip_->AddTool(this, content, rect(), 1);
  tip_->Activate(true);
}

void CChronivoWnd::ShowAt(int x, int y) {
  setGeometry(x, y, picture_.width(), picture_.height());
  // Shown while the user works in another window of the program, it comes
  // up beneath that window.
  yielding_ = widgets::yieldsTo(windowHandle(), QGuiApplication::focusWindow());
  if (!isVisible()) setWindowFlag(Qt::WindowStaysOnTopHint, !yielding_);
  show();
  widgets::keepWindowAbove(windowHandle(), !yielding_);
  if (!yielding_) raise();
}

bool CChronivoWnd::SetNotify(Notify notify) {
  notify_ = std::move(notify);
  return true;
}

bool CChronivoWnd::SetHeadingText(const QString& text) {
  if (heading_ == nullptr) return false;
  heading_->setPlainText(text);
  return true;
}

bool CChronivoWnd::SetBodyText(const QString& text) {
  if (body_ == nullptr) return false;
  body_->setPlainText(text);
  link_.clear();
  return true;
}

bool CChronivoWnd::AddLink(const QString& link) {
  if (body_ == nullptr) return false;
  link_ = QString::fromStdString(CleanLinkText(link.toStdString()));
  QTextCursor cursor(body_->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat plain;
  plain.setForeground(Qt::black);
  cursor.insertText("\n\n", plain);
  QTextCharFormat linkFormat;
  linkFormat.setForeground(widgets::colorRef(0xFF0000));
  linkFormat.setFontUnderline(true);
  linkFormat.setAnchor(true);
  linkFormat.setAnchorHref(link_);
  cursor.insertText(link_, linkFormat);
  body_->moveCursor(QTextCursor::Start);
  return true;
}

QString CChronivoWnd::headingText() const { return heading_ != nullptr ? heading_->toPlainText() : QString(); }

QString CChronivoWnd::bodyText() const { return body_ != nullptr ? body_->toPlainText() : QString(); }

QString CChronivoWnd::linkTarget() const { return QString::fromStdString(LinkToOpen(link_.toStdString())); }

void CChronivoWnd::OnCommand(int command) {
  if (notify_) notify_(command);
}

void CChronivoWnd::openLink() {
  const std::string target = LinkToOpen(link_.toStdString());
  if (target.empty()) return;
  // A network path opens as the share's local file.
  std::string local;
  OpenLink(platform::mapSharePath(target, local) ? "file://" + local : target);
}

bool CChronivoWnd::event(QEvent* event) {
  if (tip_) tip_->RelayEvent(event);
  return QWidget::event(event);
}

bool CChronivoWnd::eventFilter(QObject* watched, QEvent* event) {
  if (tip_) tip_->RelayEvent(event);
  const bool onPane = watched == body_ || watched == heading_ ||
                      (body_ != nullptr && watched == body_->viewport()) ||
                      (heading_ != nullptr && watched == heading_->viewport());
  if (!onPane) return QWidget::eventFilter(watched, event);
  // Over the panes the window behaves as everywhere else on it: the right
  // button gives its menu, the left button drags it; only a double click on
  // the link belongs to the body.
  switch (event->type()) {
    case QEvent::ContextMenu:
      showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::LeftButton) anchor_ = press->globalPosition().toPoint();
      return press->button() == Qt::LeftButton;
    }
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      if (body_ != nullptr && watched == body_->viewport()) {
        const bool overLink = !body_->anchorAt(move->position().toPoint()).isEmpty();
        body_->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
      }
      if ((move->buttons() & Qt::LeftButton) && anchor_.x() > 0 && anchor_.y() > 0) {
        moveBy(move->globalPosition().toPoint());
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* release = static_cast<QMouseEvent*>(event);
      if (release->button() != Qt::LeftButton) return false;
      if (anchor_.x() >= 0 && anchor_.y() >= 0) moveBy(release->globalPosition().toPoint());
      anchor_ = QPoint(-1, -1);
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      auto* click = static_cast<QMouseEvent*>(event);
      if (body_ != nullptr && watched == body_->viewport() && click->button() == Qt::LeftButton &&
          !body_->anchorAt(click->position().toPoint()).isEmpty()) {
        openLink();
      }
      return true;
    }
    default: return false;
  }
}

void CChronivoWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

void CChronivoWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    anchor_ = event->globalPosition().toPoint();
    grabMouse();
  }
  QWidget::mousePressEvent(event);
}

void CChronivoWnd::moveBy(const QPoint& cursor) {
  move(pos() + (cursor - anchor_));
  anchor_ = cursor;
}

void CChronivoWnd::mouseMoveEvent(QMouseEvent* event) {
  // A drag that began at screen x or y 0 does not follow the pointer.
  if (anchor_.x() > 0 && anchor_.y() > 0) moveBy(event->globalPosition().toPoint());
  QWidget::mouseMoveEvent(event);
}

void CChronivoWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (anchor_.x() >= 0 && anchor_.y() >= 0) {
    moveBy(event->globalPosition().toPoint());
    anchor_ = QPoint(-1, -1);
    releaseMouse();
  }
  QWidget::mouseReleaseEvent(event);
}

void CChronivoWnd::focusOutEvent(QFocusEvent* event) {
  anchor_ = QPoint(-1, -1);
  releaseMouse();
  QWidget::focusOutEvent(event);
}

void CChronivoWnd::contextMenuEvent(QContextMenuEvent* event) { showMenu(event->globalPos()); }

void CChronivoWnd::showMenu(const QPoint& at) {
  anchor_ = QPoint(-1, -1);
  releaseMouse();
  widgets::COwnerMenu menu;
  menu.separatorColour = 0x808080;
  menu.disabledTextColour = 0xA8A8A8;
  menu.bitmapColumnWidth = 14;
  const std::uint32_t menuColour = widgets::toColorRef(palette().color(QPalette::Window));
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(kChronivoNext, "Next",
                                                    widgets::mappedBitmap(widgets::IDB_CHRONIVO, 0xFFFFFF, menuColour),
                                                    16, 16, 16));
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(
                         kChronivoClose, "Close",
                         widgets::mappedBitmap(widgets::IDB_BUTTON_CANCEL, 0xC0C0C0, menuColour), 13, 13, 16));
  const unsigned chosen = menu.TrackPopupMenu(at);
  anchor_ = QPoint(-1, -1);
  if (chosen != 0) OnCommand(static_cast<int>(chosen));
}

}  // namespace quorix::client
