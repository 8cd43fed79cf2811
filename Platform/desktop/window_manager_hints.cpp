#include "Platform/desktop/window_manager_hints.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorix::platform {

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
  return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<xcb_atom_t> stateAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t state) {
  const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (reply == nullptr || reply->format != 32 || reply->type != XCB_ATOM_ATOM) return {};
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t));
  return std::vector<xcb_atom_t>(atoms, atoms + std::max(0, count));
}

}  // namespace

bool keepWindowOffTaskbar(void* connection, std::uint32_t window) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  if (c == nullptr || xcb_connection_has_error(c) != 0 || window == XCB_WINDOW_NONE) return false;
  const xcb_atom_t state = atomNamed(c, "_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = atomNamed(c, "_NET_WM_STATE_SKIP_TASKBAR");
  const xcb_atom_t skipPager = atomNamed(c, "_NET_WM_STATE_SKIP_PAGER");
  if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE) return false;

  const Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (attributes == nullptr || geometry == nullptr) return false;

  if (attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
    std::vector<xcb_atom_t> atoms = stateAtoms(c, window, state);
    for (const xcb_atom_t wanted : {skipTaskbar, skipPager}) {
      if (std::find(atoms.begin(), atoms.end(), wanted) == atoms.end()) atoms.push_back(wanted);
    }
    const xcb_void_cookie_t cookie =
        xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                                    static_cast<std::uint32_t>(atoms.size()), atoms.data());
    const Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return error == nullptr;
  }

  // A mapped window's state belongs to the window manager: it is asked to
  // add both states (action 1), the request coming from an application (1).
  xcb_client_message_event_t request;
  std::memset(&request, 0, sizeof request);
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = window;
  request.type = state;
  request.data.data32[0] = 1;
  request.data.data32[1] = skipTaskbar;
  request.data.data32[2] = skipPager;
  request.data.data32[3] = 1;
  const xcb_void_cookie_t cookie = xcb_send_event_checked(
      c, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
      reinterpret_cast<const char*>(&request));
  const Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
  return error == nullptr;
}

std::vector<std::string> windowStateNames(void* connection, std::uint32_t window) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  if (c == nullptr || xcb_connection_has_error(c) != 0) return {};
  std::vector<std::string> names;
  for (const xcb_atom_t atom : stateAtoms(c, window, atomNamed(c, "_NET_WM_STATE"))) {
    const Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (name == nullptr) continue;
    names.emplace_back(xcb_get_atom_name_name(name.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
  }
  return names;
}

std::vector<std::uint32_t> managedWindowsFromTheBottom(void* connection) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  if (c == nullptr || xcb_connection_has_error(c) != 0) return {};
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  if (screens.rem == 0) return {};
  const xcb_atom_t stacking = atomNamed(c, "_NET_CLIENT_LIST_STACKING");
  if (stacking == XCB_ATOM_NONE) return {};
  // At most 64 Ki windows are read: far more than any desktop shows.
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(c, 0, screens.data->root, stacking, XCB_ATOM_WINDOW, 0, 65'536);
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (reply == nullptr || reply->format != 32 || reply->type != XCB_ATOM_WINDOW) return {};
  const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_window_t));
  return std::vector<std::uint32_t>(windows, windows + std::max(0, count));
}

}  // namespace quorix::platform
