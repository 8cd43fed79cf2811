#include "Platform/desktop/display_input_events.h"

#include <xcb/xcb.h>

#include <cstdint>

namespace quorix::platform {

namespace {

// The input extension's events that carry a person's input (its key and
// button presses and releases), by their number within the extension.
constexpr std::uint16_t kInputKeyPress = 2;
constexpr std::uint16_t kInputButtonRelease = 5;
// The first number of the extensions' own events; below it are the core
// protocol's.
constexpr std::uint8_t kFirstExtensionEvent = 64;

}  // namespace

bool isPersonsInputEvent(const void* message) {
  const auto& event = *static_cast<const xcb_generic_event_t*>(message);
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
      const auto& generic = *static_cast<const xcb_ge_generic_event_t*>(message);
      return generic.event_type >= kInputKeyPress && generic.event_type <= kInputButtonRelease;
    }
    default:
      return type >= kFirstExtensionEvent;
  }
}

}  // namespace quorix::platform
