// Watches one X display, through a connection of its own, for a program's
// menus: every window of the program's class mapped without the window
// manager (as menus are) that is at least 60 pixels each way and is no tip.
// The time a menu took is read from the map event itself, not from a
// program that polls the window list.
#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "Platform/network/wake_signal.h"

namespace quorix::testing {

class MenuWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes the connection (and closes it when it goes); programClass is a
  // part of the class the program's windows carry ("Quorix").
  MenuWatch(xcb_connection_t* connection, std::string programClass)
      : connection_(connection), programClass_(std::move(programClass)) {
    if (xcb_connection_has_error(connection_) != 0) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    type_ = atom("_NET_WM_WINDOW_TYPE");
    tooltip_ = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~MenuWatch() { xcb_disconnect(connection_); }
  bool ready() const { return xcb_connection_has_error(connection_) == 0; }

  // Forgets what was mapped before now.
  void clear() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
  }

  // Waits for the next menu to be mapped; how long after `since` it was,
  // or nothing when none came within the limit. The menu's window in *menu.
  std::optional<Clock::duration> waitForMenu(Clock::time_point since, std::chrono::milliseconds limit,
                                             xcb_window_t* menu = nullptr) {
    std::optional<Clock::duration> took;
    waitForEvents(limit, [&](xcb_generic_event_t* event) {
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY || map->override_redirect == 0 || !isMenu(map->window)) {
        return false;
      }
      took = Clock::now() - since;
      if (menu != nullptr) *menu = map->window;
      return true;
    });
    return took;
  }

  // Waits until the window is unmapped (a menu closed); false when it was
  // not within the limit.
  bool waitForUnmap(xcb_window_t window, std::chrono::milliseconds limit) {
    return waitForEvents(limit, [&](xcb_generic_event_t* event) {
      const auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
      return (event->response_type & 0x7F) == XCB_UNMAP_NOTIFY && unmap->window == window;
    });
  }

 private:
  // Hands every event that comes within the limit to `wanted` until it
  // takes one; false when none was taken.
  template <typename Wanted>
  bool waitForEvents(std::chrono::milliseconds limit, Wanted&& wanted) {
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const bool taken = wanted(event);
        std::free(event);
        if (taken) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      (void)platform::waitReadable(xcb_get_file_descriptor(connection_), nullptr,
                                   std::max(left, std::chrono::milliseconds(1)));
    }
    return false;
  }
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  }
  // A property's bytes; empty when the window has none.
  std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, 64), nullptr);
    std::string value;
    if (reply != nullptr) {
      value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return value;
  }
  bool isMenu(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    const bool large = geometry != nullptr && geometry->width >= 60 && geometry->height >= 60;
    std::free(geometry);
    if (!large || property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).find(programClass_) == std::string::npos) {
      return false;
    }
    const std::string types = property(window, type_, XCB_ATOM_ATOM);
    for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= types.size(); at += sizeof(xcb_atom_t)) {
      xcb_atom_t one = 0;
      std::memcpy(&one, types.data() + at, sizeof one);
      if (one == tooltip_) return false;
    }
    return true;
  }

  xcb_connection_t* connection_ = nullptr;
  std::string programClass_;
  xcb_window_t root_ = 0;
  xcb_atom_t type_ = XCB_ATOM_NONE;
  xcb_atom_t tooltip_ = XCB_ATOM_NONE;
};

}  // namespace quorix::testing
