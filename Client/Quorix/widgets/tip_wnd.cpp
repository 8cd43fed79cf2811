#include "Client/Quorix/widgets/tip_wnd.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/numbered_timers.h"
#include "Client/Quorix/widgets/tip_rich_edit.h"

namespace quorix::widgets {

CTipWnd::CTipWnd() : QWidget(nullptr) {
  timers_ = new NumberedTimers([this](int id) { OnTimer(id); }, this);
  cursorPos_ = [] { return QCursor::pos(); };
  foreground_ = [] { return QApplication::activeWindow(); };
}

CTipWnd::~CTipWnd() { RemoveAllTools(); }

bool CTipWnd::Create(QWidget* owner, std::uint32_t style) {
  if (owner == nullptr) return false;
  setParent(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(0, 0, 10, 10);
  owner_ = owner;
  frame_.style = style;
  richEdit_ = new CTipRichEdit(this);
  richEdit_->setGeometry(0, 0, 100, 100);
  richEdit_->setFocusPolicy(Qt::NoFocus);
  richEdit_->setReadOnly(true);
  richEdit_->show();
  return true;
}

QRect CTipWnd::toOwner(QWidget* host, const QRect& rect) const {
  if (host == nullptr || owner_ == nullptr) return rect;
  return QRect(owner_->mapFromGlobal(host->mapToGlobal(rect.topLeft())), rect.size());
}

bool CTipWnd::AddTool(QWidget* host, TipContent& content, const QRect& rect, int toolId) {
  if (host == nullptr) return false;
  auto tool = std::make_unique<TipContent>();
  tool->toolId = toolId;
  tool->host = host;
  tool->rich = true;
  tool->rect = toOwner(host, rect);
  tool->elements = std::move(content.elements);
  content.elements.clear();
  tool->cachedWidth = -1;
  tools_.push_back(std::move(tool));
  return true;
}

void CTipWnd::DelTool(QWidget* host, int toolId) {
  for (int i = GetToolCount() - 1; i >= 0; --i) {
    TipContent& tool = *tools_[static_cast<std::size_t>(i)];
    if (tool.host == host && tool.toolId == toolId) {
      tool.RemoveAll();
      tools_.erase(tools_.begin() + i);
      return;
    }
  }
}

void CTipWnd::RemoveAllTools() {
  while (!tools_.empty()) {
    tools_.back()->RemoveAll();
    tools_.pop_back();
  }
}

const TipContent* CTipWnd::tool(int index) const {
  return index >= 0 && index < GetToolCount() ? tools_[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CTipWnd::GetToolSize(int index, QRect& out) const {
  const TipContent* t = tool(index);
  if (t == nullptr) return false;
  out = QRect(0, 0, t->cachedWidth, t->cachedHeight);
  return true;
}

bool CTipWnd::SetToolSize(int index, const QRect& size) {
  if (tool(index) == nullptr) return false;
  TipContent& t = *tools_[static_cast<std::size_t>(index)];
  t.cachedWidth = size.left() + size.width();
  t.cachedHeight = size.top() + size.height();
  return true;
}

void CTipWnd::RecalcToolSize(int index) {
  if (tool(index) == nullptr) return;
  tools_[static_cast<std::size_t>(index)]->cachedWidth = -1;
  CalcToolSize(index);
}

void CTipWnd::SetToolRect(QWidget* host, int toolId, const QRect& rect) {
  for (auto& t : tools_) {
    if (t->host == host && t->toolId == toolId) {
      t->rect = toOwner(host, rect);
      return;
    }
  }
}

int CTipWnd::SetMaxTipWidth(int width) {
  const int previous = maxWidth_;
  maxWidth_ = width;
  return previous;
}

QPoint CTipWnd::cursorPos() const { return cursorPos_(); }

QRect CTipWnd::desktopRect() const {
  if (desktop_.isValid()) return desktop_;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry();
  return QRect(0, 0, 800, 600);
}

QRect CTipWnd::availableDesktopRect(QPoint at) const {
  if (desktop_.isValid()) return desktop_;
  const QScreen* screen = QGuiApplication::screenAt(at);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

int CTipWnd::ToolFromPoint(QPoint screenPoint) const {
  const QPoint point = freeMode || owner_ == nullptr ? screenPoint : owner_->mapFromGlobal(screenPoint);
  for (int i = 0; i < GetToolCount(); ++i) {
    const TipContent& t = *tools_[static_cast<std::size_t>(i)];
    if (!t.rect.contains(point)) continue;
    if (!freeMode && (t.host == nullptr || !t.host->isVisible())) continue;
    return i;
  }
  return -1;
}

bool CTipWnd::timerRunning(int id) const { return timers_->isRunning(id); }

int CTipWnd::timerPeriod(int id) const { return timers_->period(id); }

void CTipWnd::StartInitialDelay() { timers_->SetTimer(kInitialDelayTimer, initialDelay_); }

void CTipWnd::RelayEvent(const TipMessage& message) {
  const int m = message.message;
  if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
    const int t = ToolFromPoint(message.point);
    if (t == -1) {
      suppressedTool_ = -1;
      Hide();
    } else if (freeMode || t != suppressedTool_) {
      // Every move over a tool restarts the delay: the tip shows only once
      // the pointer rests.
      StartInitialDelay();
    }
    return;
  }
  if (m == WM_LBUTTONDOWN) {
    const int t = ToolFromPoint(message.point);
    if (t != -1) suppressedTool_ = t;
    Hide();
    return;
  }
  const bool dismisses = (m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN ||
                         m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDOWN || m == WM_MBUTTONDBLCLK ||
                         m == WM_NCLBUTTONDOWN || m == WM_NCLBUTTONDBLCLK || m == WM_NCRBUTTONDOWN ||
                         m == WM_NCRBUTTONDBLCLK || m == WM_NCMBUTTONDOWN || m == WM_NCMBUTTONDBLCLK;
  if (dismisses) {
    if (shownTool_ != -1) suppressedTool_ = shownTool_;
    Hide();
  }
}

void CTipWnd::RelayEvent(const QEvent* event) {
  if (event == nullptr) return;
  TipMessage message;
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      message.point = mouse->globalPosition().toPoint();
      const bool dbl = event->type() == QEvent::MouseButtonDblClick;
      if (event->type() == QEvent::MouseMove) {
        message.message = WM_MOUSEMOVE;
      } else if (mouse->button() == Qt::LeftButton) {
        message.message = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
      } else if (mouse->button() == Qt::RightButton) {
        message.message = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
      } else if (mouse->button() == Qt::MiddleButton) {
        message.message = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
      }
      break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      message.message = event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
      message.point = cursorPos();
      break;
    default: return;
  }
  if (message.message != 0) RelayEvent(message);
}

void CTipWnd::OnTimer(int id) {
  switch (id) {
    case kInitialDelayTimer:
      timers_->KillTimer(kInitialDelayTimer);
      Show();
      break;
    case kAutoHideTimer:
      timers_->KillTimer(kAutoHideTimer);
      suppressedTool_ = shownTool_;
      Hide();
      break;
    case kPointerCheckTimer: {
      timers_->KillTimer(kPointerCheckTimer);
      const int t = ToolFromPoint(cursorPos());
      if (shownTool_ != -1) {
        if (t == -1) {
          Hide();
        } else {
          timers_->SetTimer(kPointerCheckTimer, 500);
        }
      }
      break;
    }
    default: break;
  }
}

void CTipWnd::Show() {
  if (!active_) return;
  const QPoint cursor = cursorPos();
  const int t = ToolFromPoint(cursor);
  if (!freeMode && suppressedTool_ != -1) {
    if (t == suppressedTool_) return;
    suppressedTool_ = -1;
  }
  if (t == shownTool_ || tool(t) == nullptr) return;
  TipContent& content = *tools_[static_cast<std::size_t>(t)];
  QPoint anchor = cursor;
  if (!freeMode) {
    QWidget* host = content.host;
    QWidget* foreground = foreground_();
    if (host == nullptr || !host->isVisible()) return;
    if (!showOverInactiveWindows &&
        (foreground == nullptr || !(foreground->isAncestorOf(host) || foreground == owner_))) {
      return;
    }
    const QPoint toolOnScreen = owner_->mapToGlobal(content.rect.topLeft());
    anchor = toolOnScreen + host->mapFromGlobal(cursor);
  }

  const QRect contentSize = CalcToolSize(t);
  const QSize windowSize = tipWindowSize(contentSize.size(), frame_);
  const QPoint position = freeMode && keepClear_.isValid()
                             ? placeTipClearOf(anchor, windowSize, keepClear_, availableDesktopRect(anchor))
                             : fitTipToDesktop(anchor + QPoint(3, 32), windowSize, desktopRect());
  setGeometry(QRect(position, windowSize));
  if (richEdit_ != nullptr) {
    richEdit_->setGeometry(tipTextRect(contentSize.size(), frame_));
    RenderTool(t);
    richEdit_->show();
  }
  show();
  raise();
  shownTool_ = t;
  timers_->SetTimer(kAutoHideTimer, (frame_.style & TIPS_NOAUTOHIDE) ? kNoAutoHidePeriod : autoHideDelay_);
  timers_->SetTimer(kPointerCheckTimer, 500);
}

void CTipWnd::Hide() {
  hide();
  shownTool_ = -1;
  timers_->KillTimer(kInitialDelayTimer);
  timers_->KillTimer(kAutoHideTimer);
  timers_->KillTimer(kPointerCheckTimer);
}

void CTipWnd::RenderTool(int index) {
  const TipContent* t = tool(index);
  if (t == nullptr || richEdit_ == nullptr) return;
  CTipRichEdit& edit = *richEdit_;
  edit.SetSel(0, edit.GetTextLength());
  edit.ReplaceSel(QString());
  // Every rendering starts from a plain paragraph, so that a tool shows the
  // same however often it was rendered (measuring renders it many times).
  edit.ResetParagraphFormat();
  QPalette palette = edit.palette();
  palette.setColor(QPalette::Base, colorRef(background_));
  edit.setPalette(palette);
  edit.ResetCharFormat();
  if (!t->rich) {
    edit.SetTextColor(plainTextColour_);
    edit.SetSel(edit.GetTextLength(), edit.GetTextLength());
    edit.ReplaceSel(t->text);
    return;
  }
  for (const auto& element : t->elements) {
    if (element == nullptr) break;
    edit.SetSel(edit.GetTextLength(), edit.GetTextLength());
    switch (element->kind) {
      case TipElement::Text: edit.ReplaceSel(element->text); break;
      case TipElement::Bitmap:
      case TipElement::Icon: break;
      case TipElement::Bold: edit.SetBold(element->value != 0); break;
      case TipElement::Italic: edit.SetItalic(element->value != 0); break;
      case TipElement::Underline: edit.SetUnderline(element->value != 0); break;
      case TipElement::TextColor: edit.SetTextColor(element->colour); break;
      case TipElement::FontFace: edit.SetFontFace(element->text); break;
      case TipElement::FontSize: edit.SetFontSize(element->value); break;
      case TipElement::Bullet: edit.SetBullet(element->value != 0); break;
      case TipElement::Alignment: edit.SetAlignment(element->value); break;
      case TipElement::Indent:
        if (element->value != 0) {
          edit.Indent();
        } else {
          edit.Outdent();
        }
        break;
    }
  }
}

QRect CTipWnd::MeasureTool(int index, int width) {
  if (tool(index) == nullptr || richEdit_ == nullptr) return {};
  RenderTool(index);
  QTextDocument* document = richEdit_->document();
  const qreal previous = document->textWidth();
  document->setTextWidth(width);
  const int height = static_cast<int>(std::ceil(document->size().height()));
  document->setTextWidth(previous);
  return QRect(0, 0, width, height);
}

QRect CTipWnd::CalcToolSize(int index) {
  if (tool(index) == nullptr) return {};
  TipContent& t = *tools_[static_cast<std::size_t>(index)];
  if (t.cachedWidth != -1) {
    MeasureTool(index, t.cachedWidth);  // renders the tool, whose content may have changed
    return QRect(0, 0, t.cachedWidth, t.cachedHeight);
  }
  QSize result(100, 100);
  if (richEdit_ != nullptr) {
    result = searchTipContentSize(desktopRect().width(), maxWidth_,
                                  [&](int width) { return MeasureTool(index, width).height(); });
  }
  t.cachedWidth = result.width();
  t.cachedHeight = result.height();
  return QRect(QPoint(0, 0), result);
}

void CTipWnd::updateShape() {
  QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    QPainter painter(&shape);
    PaintTipWindow(painter, size(), frame_, borderColour_, background_);
  }
  setMask(QBitmap::fromImage(shape.createAlphaMask()));
}

void CTipWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateShape();
}

void CTipWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintTipWindow(painter, size(), frame_, borderColour_, background_);
}

}  // namespace quorix::widgets
