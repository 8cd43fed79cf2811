// Message boxes that a test records instead of showing: each box's text,
// caption and style, answered with the answer the test chose (OK unless
// told), or, when told to fail, by an exception as a presenter that cannot
// show a box would. Boxes may come from any thread.
#pragma once

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/desktop/message_box.h"

namespace quorix::testing {

struct RecordedBox {
  std::string text;
  std::string caption;
  platform::MessageBoxStyle style;
};

class RecordedMessageBoxes final : public platform::MessageBoxPresenter {
 public:
  platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                  const platform::MessageBoxStyle& style) override {
    std::lock_guard lock(mutex_);
    if (failing_) throw std::runtime_error("the box cannot be shown");
    boxes_.push_back({std::string(text), std::string(caption), style});
    return answer_;
  }

  void answerWith(platform::MessageBoxAnswer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  void failEveryBox() {
    std::lock_guard lock(mutex_);
    failing_ = true;
  }
  std::vector<RecordedBox> boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

 private:
  mutable std::mutex mutex_;
  platform::MessageBoxAnswer answer_ = platform::MessageBoxAnswer::Ok;
  bool failing_ = false;
  std::vector<RecordedBox> boxes_;
};

}  // namespace quorix::testing
