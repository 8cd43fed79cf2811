// Which of the display's raw events carry a person's input: the keys and
// clicks of the core protocol and of the input extension, the focus
// changes, and the extensions' own events (the keyboard's state among
// them). The window manager's changes, exposures and pointer movements do
// not. A program that stops following its display (at its end, say) still
// takes these, so nothing typed before is lost.
#pragma once

namespace quorix::platform {

// event: the toolkit's native X event (an xcb_generic_event_t).
bool isPersonsInputEvent(const void* event);

}  // namespace quorix::platform
