// The window a person works in among the program's windows, and the
// keyboard's way back to it. The window manager hands the keyboard about by
// rules of its own: a dialog that comes up may be left without it (and
// under the windows that stay on top), and when the window with the
// keyboard closes it gives the keyboard to a window of its choice (the
// dialog's parent, or the last window it focused that still shows), which
// is not always the window the person worked in before. So:
//
// - a dialog that blocks the program comes up in front with the keyboard
//   when the person works in the program or asked for it (from the tray);
//   one that comes up on its own while the person works in another program
//   is left to the window manager's rules, so it takes no keys meant for
//   that program;
// - when the window with the keyboard closes (a dialog answered, a note
//   hidden), the window the person worked in before it is in front with the
//   keyboard again, unless the person had come from another program, whose
//   window the window manager gives the keyboard back to.
//
// Menus, tips and windows that never take the keyboard
// (Qt::WindowDoesNotAcceptFocus, such as the history window) are passed
// over. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace quorix::widgets {

class CWindowWorkedIn : public QObject {
 public:
  // Follows the program's windows from now on; later calls do nothing.
  // Called once the application exists.
  static void follow();
  // The window worked in last that still shows (a window of the program,
  // even when the person has turned to another program since); null when
  // there is none or the windows are not followed.
  static QWidget* last();
  // True for a window of the program a person types in: not a menu, a tip
  // or a window that never takes the keyboard.
  static bool takesTheKeyboard(const QWidget* window);

  // While one lives, the dialogs that come up were asked for by the person
  // (a command of the tray, whose menu leaves no window of the program
  // active): they take the keyboard from another program's window too.
  class Asked {
   public:
    Asked() { ++depth(); }
    ~Asked() { --depth(); }
    Asked(const Asked&) = delete;
    Asked& operator=(const Asked&) = delete;
    static bool now() { return depth() > 0; }

   private:
    static int& depth() {
      static int asked = 0;
      return asked;
    }
  };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CWindowWorkedIn();
  // The program's active window changed (none: another program's is).
  void activeWindowChanged();
  // The windows worked in before the one that closed, the latest first, as
  // far back as the person came from another program.
  std::vector<QPointer<QWidget>> workedInBefore(const QWidget* closed) const;
  // Brings the first of them that still shows to the front with the
  // keyboard, unless the closed window shows again or a dialog that blocks
  // the program has come up meanwhile (that one is brought to the front).
  void returnTo(const std::vector<QPointer<QWidget>>& before, const QPointer<QWidget>& closed);

  // The windows in the order they were last worked in, the latest last; an
  // entry without a window stands for another program.
  struct Turn {
    QPointer<QWidget> window;
    bool elsewhere = false;
  };
  std::vector<Turn> turns_;
};

}  // namespace quorix::widgets
