#include "Platform/desktop/message_box.h"

#include <cstdio>
#include <string>

namespace quorix::platform {

MessageBoxAnswer defaultAnswer(const MessageBoxStyle& style) {
  switch (style.buttons) {
    case MessageBoxButtons::Ok: return MessageBoxAnswer::Ok;
    case MessageBoxButtons::YesNo:
      return style.secondButtonIsDefault ? MessageBoxAnswer::No : MessageBoxAnswer::Yes;
    case MessageBoxButtons::OkCancel:
      return style.secondButtonIsDefault ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
  }
  return MessageBoxAnswer::Ok;
}

MessageBoxAnswer HeadlessMessageBoxes::show(std::string_view text, std::string_view caption,
                                            const MessageBoxStyle& style) {
  const std::string line = std::string(caption) + ": " + std::string(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return defaultAnswer(style);
}

}  // namespace quorix::platform
