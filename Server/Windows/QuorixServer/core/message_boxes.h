// The server's message boxes, all captioned "QuorixServer". They go to the
// context's presenter (headless unless replaced) and, once the log folder is
// known, also into server.log, so a box that nobody sees still leaves a
// trace.
#pragma once

#include <string>
#include <string_view>

#include "Platform/desktop/message_box.h"

namespace quorix::server {

struct ServerContext;

inline constexpr const char* kServerCaption = "QuorixServer";

// An error: stop icon, system modal.
platform::MessageBoxStyle stopBox();

// A box's text with the reason of a failed call: "text (reason)", the
// system's words for errorNumber; the text alone for 0.
std::string textWithReason(std::string_view text, int errorNumber);

// Shows a box and returns the pressed (or default) button.
platform::MessageBoxAnswer ShowMessageBox(ServerContext& context, std::string_view text, std::string_view caption,
                                          const platform::MessageBoxStyle& style);

}  // namespace quorix::server
