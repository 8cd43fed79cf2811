// The one way the client shows a message box. Windows and logic code call
// showMessage(); the program installs a Qt implementation, tests install one
// that records and answers, and with no display the boxes are logged and take
// their default answer.
//
// A box may carry a kind: while a box of that kind is open, another box of the
// same kind is not shown (and takes its default answer at once), so a
// repeating timer whose work keeps failing never stacks boxes.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace quorix::client {

enum class BoxButtons { Ok, YesNo, OkCancel };
enum class BoxIcon { None, Stop, Question, Information, Warning };
enum class BoxAnswer { Ok, Yes, No, Cancel };

struct BoxRequest {
  std::string text;
  std::string caption = "Quorix";
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::None;
  bool systemModal = false;
  std::string kind;  // empty: boxes of this request may stack
};

// The answer a box takes when nobody can answer it: its first button.
BoxAnswer defaultAnswer(BoxButtons buttons);

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box and returns the answer; runs on the UI thread.
  virtual BoxAnswer show(const BoxRequest& request) = 0;
};

// Installs the implementation (not owned); null restores the logging one.
void setMessageBoxes(MessageBoxes* boxes);

// Shows a box through the installed implementation, unless a box of the same
// kind is still open.
BoxAnswer showMessage(const BoxRequest& request);
BoxAnswer showMessage(const std::string& text, BoxButtons buttons = BoxButtons::Ok,
                      BoxIcon icon = BoxIcon::None);

// The implementation used when no display exists: writes the box to standard
// error and returns the default answer.
class LoggedMessageBoxes : public MessageBoxes {
 public:
  BoxAnswer show(const BoxRequest& request) override;
};

}  // namespace quorix::client
