#include "Client/Quorix/widgets/window_worked_in.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "Client/Quorix/widgets/focus_return.h"

namespace quorix::widgets {

namespace {

// The follower of the application, made by follow(); it goes with the
// application.
QPointer<CWindowWorkedIn>& follower() {
  static QPointer<CWindowWorkedIn> instance;
  return instance;
}

// More turns than windows a desktop holds: the oldest are forgotten.
constexpr std::size_t kMostTurns = 256;

}  // namespace

CWindowWorkedIn::CWindowWorkedIn() : QObject(qApp) {
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { activeWindowChanged(); });
  activeWindowChanged();
}

void CWindowWorkedIn::follow() {
  if (follower() == nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    follower() = new CWindowWorkedIn();
  }
}

bool CWindowWorkedIn::takesTheKeyboard(const QWidget* window) {
  if (window == nullptr || !window->isWindow()) return false;
  const Qt::WindowType type = window->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
         !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

QWidget* CWindowWorkedIn::last() {
  if (follower() == nullptr) return nullptr;
  const std::vector<Turn>& turns = follower()->turns_;
  for (auto it = turns.rbegin(); it != turns.rend(); ++it) {
    if (it->window != nullptr && it->window->isVisible()) return it->window;
  }
  return nullptr;
}

void CWindowWorkedIn::activeWindowChanged() {
  QWidget* active = QApplication::activeWindow();
  // A menu or a tip of the program leaves the window worked in as it is.
  if (active == nullptr && QApplication::activePopupWidget() != nullptr) return;
  if (active != nullptr && !takesTheKeyboard(active)) return;
  std::erase_if(turns_, [active](const Turn& turn) {
    return turn.window == nullptr ? !turn.elsewhere : turn.window == active;
  });
  if (active == nullptr && !turns_.empty() && turns_.back().elsewhere) return;
  turns_.push_back({active, active == nullptr});
  if (turns_.size() > kMostTurns) turns_.erase(turns_.begin(), turns_.begin() + (turns_.size() - kMostTurns));
}

std::vector<QPointer<QWidget>> CWindowWorkedIn::workedInBefore(const QWidget* closed) const {
  std::vector<QPointer<QWidget>> before;
  auto from = std::find_if(turns_.rbegin(), turns_.rend(), [closed](const Turn& turn) { return turn.window == closed; });
  for (auto it = from == turns_.rend() ? turns_.rbegin() : std::next(from); it != turns_.rend(); ++it) {
    if (it->elsewhere) break;
    if (it->window != nullptr && it->window != closed) before.push_back(it->window);
  }
  return before;
}

void CWindowWorkedIn::returnTo(const std::vector<QPointer<QWidget>>& before, const QPointer<QWidget>& closed) {
  // The window came back (a note made anew is shown again at once).
  if (closed != nullptr && closed->isVisible()) return;
  // A dialog that blocks the program came up meanwhile: it keeps the front.
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) {
    bringToFront(modal);
    return;
  }
  for (const QPointer<QWidget>& window : before) {
    if (window != nullptr && window->isVisible()) {
      bringToFront(window);
      return;
    }
  }
}

bool CWindowWorkedIn::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType()) return false;
  auto* window = static_cast<QWidget*>(watched);
  if (!takesTheKeyboard(window)) return false;
  if (type == QEvent::Show && window->isModal()) {
    // It is brought to the front with the keyboard, whatever the window
    // manager's own rules for new windows decide, when the person works in
    // the program or asked for it.
    if (QApplication::activeWindow() != nullptr || Asked::now()) {
      QMetaObject::invokeMethod(window, [window] { bringToFront(window); }, Qt::QueuedConnection);
    }
  } else if (type == QEvent::Hide && !event->spontaneous() && !turns_.empty() && turns_.back().window == window) {
    // The window manager gives the keyboard to a window of its choice once
    // this one has gone; the window worked in before comes after that.
    QTimer::singleShot(0, this, [this, before = workedInBefore(window), closed = QPointer<QWidget>(window)] {
      returnTo(before, closed);
    });
  }
  return false;
}

}  // namespace quorix::widgets
