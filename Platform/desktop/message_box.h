// Message boxes go through this one interface so that tests answer them and
// a program without a display still runs: the headless presenter writes the
// box to the standard error stream and takes its default answer.
#pragma once

#include <string>
#include <string_view>

namespace quorix::platform {

enum class MessageBoxButtons { Ok, YesNo, OkCancel };
enum class MessageBoxIcon { None, Stop, Information, Question, Warning };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No };

struct MessageBoxStyle {
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::None;
  bool secondButtonIsDefault = false;
  bool systemModal = false;
};

// The answer a box gives when nobody presses a button: its default button.
MessageBoxAnswer defaultAnswer(const MessageBoxStyle& style);

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  virtual MessageBoxAnswer show(std::string_view text, std::string_view caption, const MessageBoxStyle& style) = 0;
};

// Writes "<caption>: <text>" to stderr and returns the default answer.
class HeadlessMessageBoxes final : public MessageBoxPresenter {
 public:
  MessageBoxAnswer show(std::string_view text, std::string_view caption, const MessageBoxStyle& style) override;
};

}  // namespace quorix::platform
