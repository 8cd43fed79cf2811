// Message boxes for tests: every box is recorded, and a question (Yes and
// No) gets the answer the test chose; other boxes answer OK.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Platform/desktop/message_box.h"

namespace quorix::server::testing {

struct ShownBox {
  std::string text;
  std::string caption;
  platform::MessageBoxStyle style;
};

class AnsweringBoxes final : public platform::MessageBoxPresenter {
 public:
  explicit AnsweringBoxes(platform::MessageBoxAnswer questionAnswer = platform::MessageBoxAnswer::Yes)
      : answer_(questionAnswer) {}

  platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                  const platform::MessageBoxStyle& style) override {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.push_back({std::string(text), std::string(caption), style});
    return style.buttons == platform::MessageBoxButtons::YesNo ? answer_ : platform::MessageBoxAnswer::Ok;
  }

  void answerQuestionsWith(platform::MessageBoxAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = answer;
  }
  std::vector<ShownBox> shown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const ShownBox& box : shown()) out.push_back(box.text);
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.clear();
  }

 private:
  mutable std::mutex mutex_;
  platform::MessageBoxAnswer answer_;
  std::vector<ShownBox> shown_;
};

}  // namespace quorix::server::testing
