// Message boxes that a program offers to the shared libraries loaded into
// it. A program with a desktop exports one C function from its executable,
// QuorixHostMessageBox; a library finds it at run time through the dynamic
// linker and shows its boxes there, so they reach the person at the desktop.
// In a program that offers no such function (a service, a test, a tool) the
// boxes go to the headless presenter.
//
// Only C crosses between a library and its host: NUL-terminated texts, the
// style as small integers (the values of MessageBoxButtons and
// MessageBoxIcon, and the HostMessageBoxOption bits) and the answer as the
// value of MessageBoxAnswer. A value out of range on either side is read as
// the box's default.
#pragma once

#include "Platform/desktop/message_box.h"

extern "C" {
// Defined only by a program that offers its boxes. Shows one box and
// returns its answer; it may be called on any thread.
int QuorixHostMessageBox(const char* text, const char* caption, int buttons, int icon, int options);
}

namespace quorix::platform {

using HostMessageBoxEntry = decltype(QuorixHostMessageBox);
inline constexpr const char* kHostMessageBoxEntryName = "QuorixHostMessageBox";

enum HostMessageBoxOption : int {
  kHostBoxSecondButtonIsDefault = 1,
  kHostBoxSystemModal = 2,
};

// The program's entry, or null when the program exports none.
HostMessageBoxEntry* findHostMessageBoxEntry();

// Shows each box through the program's entry when there is one, else on
// the headless presenter.
class HostMessageBoxes final : public MessageBoxPresenter {
 public:
  MessageBoxAnswer show(std::string_view text, std::string_view caption, const MessageBoxStyle& style) override;
};

// The program's side of the entry: reads the arguments (a null text is
// empty), shows the box on presenter and returns its answer's value. No
// exception leaves it: a box that fails to show gives its default answer.
int answerHostMessageBox(MessageBoxPresenter& presenter, const char* text, const char* caption, int buttons,
                         int icon, int options);

}  // namespace quorix::platform
