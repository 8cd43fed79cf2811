// The server's message boxes, all captioned "QuorixServer". They go through
// the layer's presenter (a real one once the tray exists; headless until
// then) and, once the log folder is known, also into server.log, so a box
// that nobody sees still leaves a trace.
#pragma once

#include <string_view>

#include "Platform/message_box.h"

namespace quorix::server {

inline constexpr const char* kServerCaption = "QuorixServer";

platform::MessageBoxStyle stopBox();         // error: stop icon, system modal
platform::MessageBoxStyle informationBox();  // success: information icon, system modal
platform::MessageBoxStyle yesNoQuestionBox();

// Sets the presenter boxes go to (null: the headless one).
void setMessageBoxPresenter(platform::MessageBoxPresenter* presenter);

// Shows a box and returns the pressed (or default) button.
platform::MessageBoxAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                          const platform::MessageBoxStyle& style);

}  // namespace quorix::server
