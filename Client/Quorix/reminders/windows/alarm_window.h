// CReminderAlarmWnd: the small topmost pop-up that announces a due
// reminder: its name, the time of the occurrence, its note and an OK
// button. It paints its own frame: a white caption band with a short
// gradient at its right end, the title "Reminder" in Verdana, a 2-pixel blue
// border and a red close glyph. OK, the glyph, or closing the window asks
// the owner (the main frame) to dismiss it; the pop-up never closes itself.
// A press elsewhere on the caption drags the pop-up.
//
// The window is 400 x 170 pixels with the caption metrics of a sizing frame
// (c, fx, fy): the client area starts at (fx, c + fy) and is W - 2·fx by
// H - c - 2·fy; the close glyph's 18 x 17 picture lies at (W - 22, 2).
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "Client/Quorix/reminders/reminder_records.h"
#include "Client/Quorix/widgets/caption_drag.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorix::reminders::windows {

// The fonts and the picture that every open pop-up shares.
struct AlarmResources {
  QFont titleFont;
  QFont labelFont;
  QFont valueFont;
  QPixmap picture;
};

class CReminderAlarmWnd : public QWidget {
  Q_OBJECT
 public:
  // dismiss: posts the dismissal to the owner (UM_ALARM_DISMISSED).
  CReminderAlarmWnd(std::unique_ptr<ReminderRecord> reminder, std::shared_ptr<const AlarmResources> resources,
                    std::function<void(CReminderAlarmWnd*)> dismiss);

  void UpdateTexts();
  void MakeTopmost();
  void OnDismiss();

  const ReminderRecord& reminder() const { return *reminder_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* timeValue() const { return time_; }
  QPlainTextEdit* noteText() const { return note_; }
  QPushButton* okButton() const { return ok_; }
  // The client area, in window coordinates.
  QRect clientRect() const;
  // True when the point (window coordinates) lies on the close glyph's
  // shape; false also when the shape cannot be built.
  bool closeGlyphHit(QPoint pointInWindow) const;
  // Repaints the frame (after activation changes and new texts).
  void RepaintFrame();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  widgets::CaptionDrag drag_;
  // Places the client area and the children in it.
  void LayoutChildren();
  // The pixels the title's wrapped lines take below its first one, for a
  // client area `clientWidth` wide (at most kMostTitleLines lines): 0 for
  // a title of one line.
  int titleExtraHeight(int clientWidth) const;

  std::unique_ptr<ReminderRecord> reminder_;
  std::shared_ptr<const AlarmResources> resources_;
  std::function<void(CReminderAlarmWnd*)> dismiss_;
  QWidget* client_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* timeLabel_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* noteLabel_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Paints the pop-up's frame in window coordinates for a window of `window`
// size: caption band, border, inner white lines, gradient, title and close
// glyph.
void PaintAlarmFrame(QPainter& dc, QSize window, const QString& title);

}  // namespace quorix::reminders::windows
