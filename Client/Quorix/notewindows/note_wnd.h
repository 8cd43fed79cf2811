// CNoteWnd: one note on the desktop, like a sticky note. It paints its own
// caption band in the note's colours (send-state icon, the caption text,
// priority and close icons) and borders, holds the rich-text body, an
// optional formatting toolbar at the bottom and a subject field over the
// top, shows the note's header when the pointer rests on the caption, and
// carries out the note's commands. The post office creates and lists it;
// everything it stores goes through the post office.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "Client/Quorix/notes/note_window.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"

namespace quorix::widgets {
class CInPlaceEdit;
class CTipWnd;
}  // namespace quorix::widgets

namespace quorix::client::notewindows {

class CNoteToolbar;

// Frame metrics of a note window (the small-caption tool window's).
inline constexpr int kFrameWidth = 4;       // borders at the sides, top and bottom
inline constexpr int kSmallCaption = 17;    // caption height inside the top border
inline constexpr int kCaptionBand = kSmallCaption + kFrameWidth;
inline constexpr int kIconWidth = 16;
inline constexpr int kSubjectEditHeight = 18;
inline constexpr int kToolbarBand = 22 + kFrameWidth;
inline constexpr int kMinimumNoteSize = 60;
inline constexpr int ID_SHOW_TOOLS_COMMAND = 32788;

class CNoteWnd : public QWidget, public NoteWindow {
  Q_OBJECT
 public:
  explicit CNoteWnd(CNoteManager* manager);
  ~CNoteWnd() override;

  // NoteWindow.
  bool Create(int x, int y, int width, int height) override;
  bool windowCreated() const override { return created_; }
  NoteRect windowRect() const override;
  bool visible() const override { return isVisible(); }
  void RaiseNote() override;
  void BringToFront() override;
  void DestroyWindow() override;
  bool LoadBody(std::vector<std::uint8_t> body) override;
  bool WriteBody(compound::Stream& body) override;
  bool hasBody() const override { return body_ != nullptr; }
  bool bodyModified() const override;
  void setBodyModified(bool modified) override;
  void insertAtBodyStart(const std::string& text) override;
  void setBodyReadOnly(bool readOnly) override;
  void applyRecord() override;
  void sendStateChanged() override;
  void startAnimation() override;
  void stopAnimation() override;
  void placeChanged() override { renewHeaderPopup(); }
  void tellSendFailed(const std::string& text) override;

  // Shown again after it was hidden, the window is made anew first: see
  // the definition.
  void setVisible(bool visible) override;

  // Runs a command as the body's menu, the caption or the toolbar would.
  void runCommand(int id);
  // Turns the window into the no-clutter sample of the preferences; its
  // close icon reports the window's rectangle first.
  void SetNoClutterSample(std::function<void(const NoteRect&)> report);

  CNoteRichEdit* body() const { return body_; }
  CNoteToolbar* toolbar() const { return toolbar_; }
  widgets::CInPlaceEdit* subjectEdit() const { return subject_; }
  widgets::CTipWnd* headerPopup() const { return header_; }
  bool toolsShown() const { return toolsShown_; }
  // Where the caption text is cut ("..." follows); -1 when it fits.
  int captionCut() const { return captionCut_; }
  QString shownCaption() const;
  // What the send-state icon's tip says: how far a note on its way has
  // gone, or what became of it; empty for a note never sent from here.
  QString sendStateTip() const;
  // Renews the header popup after the look, the subject, the size, the
  // note's place or the send outcome changed.
  void renewHeaderPopup();
  QRect closeIconRect() const;
  QRect priorityIconRect() const;
  QRect stateIconRect() const;
  // Ends editing the subject (the field reported UM_INPLACE_EDIT_DONE).
  void finishSubjectEdit();
  void beginSubjectEdit();
  void layoutChildren();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Puts the window in the layer of the notes that stay on top, or back to
  // where the note's own setting puts it. The hold lasts while the note, or
  // a dialog or box it opened, is active.
  void keepAboveUntilDeactivated(bool above);
  // A note kept above other windows steps down among them while another
  // window of the program is active, so that the window the user works in
  // is not hidden under it; it is above them again once that window is no
  // longer active (another program's is, or the note itself).
  void yieldTo(QWindow* active);
  // Sets the window's own stay-on-top flag from the note's setting, the
  // hold of a note just brought to the front, and the yield.
  void applyTopLayer();
  // Makes every note follow the window that is active now (once for all).
  static void followActiveWindows();
  void computeCaptionCut();
  void showPriorityMenu(const QPoint& globalPos);
  void showSmileyMenu();
  void storeRectangle();
  void updateStayOnTop();
  void onSendTo();
  // Sends to the address record, its lists written into the note first.
  void sendToAddress(bool hideAfter);
  void onSettings();
  void onDestroy();
  void onHide();
  void onAttach();
  void onTextColour();
  void toggleTools();
  void followCaret();
  int borderAt(const QPoint& pos) const;

  CNoteRichEdit* body_ = nullptr;
  widgets::CInPlaceEdit* subject_ = nullptr;
  widgets::CTipWnd* header_ = nullptr;
  CNoteToolbar* toolbar_ = nullptr;
  QTimer animation_;
  bool created_ = false;
  bool toolsShown_ = false;
  bool subjectShown_ = false;
  int captionCut_ = -1;
  bool sample_ = false;
  std::function<void(const NoteRect&)> sampleReport_;
  // Moving and sizing by the caption and the borders.
  int dragEdges_ = 0;
  QPoint dragStart_;
  QRect dragGeometry_;
  bool dragging_ = false;
  bool applying_ = false;
  bool aboveUntilDeactivated_ = false;
  // The note (or a dialog of its own) has been active since it was held
  // above: the hold ends when the user turns to another window.
  bool activeWhileHeld_ = false;
  bool yielding_ = false;
};

class CNoteWindowFactory : public NoteWindowFactory {
 public:
  NoteWindow* CreateNoteWindow(CNoteManager& manager) override { return new CNoteWnd(&manager); }
};

}  // namespace quorix::client::notewindows
