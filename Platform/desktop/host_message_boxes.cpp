#include "Platform/desktop/host_message_boxes.h"

#include <dlfcn.h>

#include <string>

namespace quorix::platform {
namespace {

int optionsOf(const MessageBoxStyle& style) {
  return (style.secondButtonIsDefault ? kHostBoxSecondButtonIsDefault : 0) |
         (style.systemModal ? kHostBoxSystemModal : 0);
}

MessageBoxStyle styleOf(int buttons, int icon, int options) {
  MessageBoxStyle style;
  if (buttons >= static_cast<int>(MessageBoxButtons::Ok) && buttons <= static_cast<int>(MessageBoxButtons::OkCancel)) {
    style.buttons = static_cast<MessageBoxButtons>(buttons);
  }
  if (icon >= static_cast<int>(MessageBoxIcon::None) && icon <= static_cast<int>(MessageBoxIcon::Warning)) {
    style.icon = static_cast<MessageBoxIcon>(icon);
  }
  style.secondButtonIsDefault = (options & kHostBoxSecondButtonIsDefault) != 0;
  style.systemModal = (options & kHostBoxSystemModal) != 0;
  return style;
}

// An answer the box's buttons can give; anything else is its default.
MessageBoxAnswer answerOf(int value, const MessageBoxStyle& style) {
  const MessageBoxAnswer fallback = defaultAnswer(style);
  if (value < static_cast<int>(MessageBoxAnswer::Ok) || value > static_cast<int>(MessageBoxAnswer::No)) return fallback;
  const auto answer = static_cast<MessageBoxAnswer>(value);
  switch (style.buttons) {
    case MessageBoxButtons::Ok: return answer == MessageBoxAnswer::Ok ? answer : fallback;
    case MessageBoxButtons::YesNo:
      return answer == MessageBoxAnswer::Yes || answer == MessageBoxAnswer::No ? answer : fallback;
    case MessageBoxButtons::OkCancel:
      return answer == MessageBoxAnswer::Ok || answer == MessageBoxAnswer::Cancel ? answer : fallback;
  }
  return fallback;
}

}  // namespace

HostMessageBoxEntry* findHostMessageBoxEntry() {
  // RTLD_DEFAULT searches the program and the objects loaded globally with
  // it, never a library's own hidden symbols.
  return reinterpret_cast<HostMessageBoxEntry*>(::dlsym(RTLD_DEFAULT, kHostMessageBoxEntryName));
}

MessageBoxAnswer HostMessageBoxes::show(std::string_view text, std::string_view caption,
                                        const MessageBoxStyle& style) {
  HostMessageBoxEntry* entry = findHostMessageBoxEntry();
  if (entry == nullptr) return HeadlessMessageBoxes().show(text, caption, style);
  const std::string textCopy(text), captionCopy(caption);
  const int answer = entry(textCopy.c_str(), captionCopy.c_str(), static_cast<int>(style.buttons),
                           static_cast<int>(style.icon), optionsOf(style));
  return answerOf(answer, style);
}

int answerHostMessageBox(MessageBoxPresenter& presenter, const char* text, const char* caption, int buttons,
                         int icon, int options) {
  const MessageBoxStyle style = styleOf(buttons, icon, options);
  try {
    return static_cast<int>(presenter.show(text != nullptr ? text : "", caption != nullptr ? caption : "", style));
  } catch (...) {
    // The caller is C code in another object: the box counts as unanswered.
    return static_cast<int>(defaultAnswer(style));
  }
}

}  // namespace quorix::platform
