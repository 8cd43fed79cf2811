// CChronivoWnd: the history window. A popup that stays above other windows
// (stepping down while the user works in another window of the program, and
// never taking the keyboard when it comes up), cut to the shape of the
// newspaper picture NewsPaper.bmp (read from the working directory; pure
// blue is outside), with a heading pane (13 points, bold) and a body pane
// (11 points) printed on it; wherever it is taken, the panes included, it
// follows the left button when dragged, and the right button gives its menu,
// whose "Next" and "Close" go to the notify window as UM_CHRONIVO_COMMAND
// with 32825 or 32824. A double click on the body's link opens it.
//
// Without the picture the window has no shape and a size of 0 x 0, so
// nothing is seen.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

#include "Client/Quorix/widgets/tip_wnd.h"

class QTextEdit;

namespace quorix::client {

class CChronivoWnd : public QWidget {
  Q_OBJECT
 public:
  // Where Next and Close go: the frame's handler of UM_CHRONIVO_COMMAND.
  using Notify = std::function<void(int command)>;

  explicit CChronivoWnd(QWidget* owner = nullptr);
  ~CChronivoWnd() override;

  // Loads the picture (from pictureFile) and makes the window; x and y as
  // given, the picture's size.
  bool Create(const QString& pictureFile, int x, int y);
  void ShowAt(int x, int y);
  bool SetNotify(Notify notify);
  bool SetHeadingText(const QString& text);
  bool SetBodyText(const QString& text);
  // Appends "\n\n" and the cleaned link, underlined in blue, to the body.
  bool AddLink(const QString& link);

  // The chosen menu command, as the menu would send it (tests).
  void OnCommand(int command);
  QString headingText() const;
  QString bodyText() const;
  QString linkText() const { return link_; }
  // What a double click on the link opens (tests).
  QString linkTarget() const;
  // The welcome tip over the whole window; null without one.
  widgets::CTipWnd* tip() const { return tip_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Steps down while another window of the program is active, and is
  // above the others again once none is (or it is itself).
  void followActiveWindow(QWindow* active);
  void moveBy(const QPoint& cursor);
  // The "Next" / "Close" menu at a screen point.
  void showMenu(const QPoint& at);
  void openLink();
  void makeWelcomeTip();

  QPixmap picture_;
  QPoint anchor_{-1, -1};
  bool yielding_ = false;
  QTextEdit* body_ = nullptr;
  QTextEdit* heading_ = nullptr;
  QString link_;
  Notify notify_;
  std::unique_ptr<widgets::CTipWnd> tip_;
};

}  // namespace quorix::client
