#include "Client/Quorix/app/display_events_at_end.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QEvent>

namespace quorix::client {

namespace {

// The input extension's events that carry a person's input (its key and
// button presses and releases), by their number within the extension.
constexpr std::uint16_t kInputKeyPress = 2;
constexpr std::uint16_t kInputButtonRelease = 5;
// The first number of the extensions' own events; below it are the core
// protocol's.
constexpr std::uint8_t kFirstExtensionEvent = 64;

// Whether a display event still counts at the end: what a person typed or
// clicked before it, where the keyboard's focus went, and the extensions'
// own events (the keyboard's state among them). The window manager's
// changes, exposures, pointer movements and the like do not.
bool takenAtEnd(const xcb_generic_event_t& event) {
  const std::uint8_t type = event.response_type & 0x7F;
  switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
      return true;
    case XCB_GE_GENERIC: {
      const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
      return generic.event_type >= kInputKeyPress && generic.event_type <= kInputButtonRelease;
    }
    default:
      return type >= kFirstExtensionEvent;
  }
}

}  // namespace

void CDisplayEventsAtEnd::install() {
  if (installed_ || QCoreApplication::instance() == nullptr) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  QCoreApplication::instance()->installEventFilter(this);
  installed_ = true;
}

bool CDisplayEventsAtEnd::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!ending() || message == nullptr) return false;
  if (eventType != "xcb_generic_event_t") return true;
  return !takenAtEnd(*static_cast<const xcb_generic_event_t*>(message));
}

bool CDisplayEventsAtEnd::eventFilter(QObject*, QEvent* event) {
  if (!ending()) return false;
  switch (event->type()) {
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Paint:
    case QEvent::Timer:
      return true;
    default:
      return false;
  }
}

}  // namespace quorix::client
