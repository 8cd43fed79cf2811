// CTipWnd: the client's balloon tip. A topmost popup that never takes the
// focus and shows formatted content for "tools", areas of host windows. The
// tip shows when the pointer has rested over a tool for the initial delay,
// near the pointer, and hides when the pointer leaves every tool, on a click
// or a key, or when the auto-hide time runs out (unless the style says
// TIPS_NOAUTOHIDE). A tool that was clicked, or that timed out, is not shown
// again until the pointer has left it.
//
// Owners create the tip, add one tool at a time (the tip takes over the
// content's elements) and relay their mouse and keyboard messages to it
// (RelayEvent). A tool's rectangle is kept in the owner's coordinates and
// the tip shows only while the host is visible in the active window; in free
// mode the owner is its tools' host and gives their rectangles in screen
// coordinates, and neither the host nor the active window is looked at.
// With showOverInactiveWindows the active window is not looked at either.
//
// Timers: 1 the initial delay (500 ms), 2 the auto-hide delay (8000 ms, or
// 999,999,999 ms with TIPS_NOAUTOHIDE), 3 the 500 ms check that the pointer
// is still over a tool.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Client/Quorix/widgets/tip_content.h"
#include "Client/Quorix/widgets/tip_geometry.h"

namespace quorix::widgets {

class CTipRichEdit;
class NumberedTimers;

// The messages a tip reacts to.
enum TipRelayedMessage : int {
  WM_NCMOUSEMOVE = 0x00A0,
  WM_NCLBUTTONDOWN = 0x00A1,
  WM_NCLBUTTONDBLCLK = 0x00A3,
  WM_NCRBUTTONDOWN = 0x00A4,
  WM_NCRBUTTONDBLCLK = 0x00A6,
  WM_NCMBUTTONDOWN = 0x00A7,
  WM_NCMBUTTONDBLCLK = 0x00A9,
  WM_KEYFIRST = 0x0100,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_KEYLAST = 0x0108,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONDBLCLK = 0x0209,
};

// A relayed message: its number and the pointer's screen position.
struct TipMessage {
  int message = 0;
  QPoint point;
};

class CTipWnd : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kInitialDelayTimer = 1;
  static constexpr int kAutoHideTimer = 2;
  static constexpr int kPointerCheckTimer = 3;
  static constexpr int kNoAutoHidePeriod = 999'999'999;

  CTipWnd();
  ~CTipWnd() override;

  // Makes the tip the owner's; false (and nothing done) without an owner.
  bool Create(QWidget* owner, std::uint32_t style);
  void Activate(bool active) { active_ = active; }
  bool isActive() const { return active_; }

  // Appends a tool showing the content's elements (the tip takes them over;
  // `content` is left without elements). The rectangle is in the host's
  // coordinates. False without a host.
  bool AddTool(QWidget* host, TipContent& content, const QRect& rect, int toolId);
  // Removes the last tool with this host and id; nothing when none matches.
  void DelTool(QWidget* host, int toolId);
  void RemoveAllTools();
  int GetToolCount() const { return static_cast<int>(tools_.size()); }
  const TipContent* tool(int index) const;
  // The tool's cached content size as (0, 0, width, height); false outside
  // the list.
  bool GetToolSize(int index, QRect& out) const;
  bool SetToolSize(int index, const QRect& size);
  void RecalcToolSize(int index);
  // Moves the first matching tool's rectangle (host coordinates).
  void SetToolRect(QWidget* host, int toolId, const QRect& rect);

  void RelayEvent(const TipMessage& message);
  // A Qt event of a host window, as the message it stands for; other events
  // are ignored.
  void RelayEvent(const QEvent* event);
  void Hide();

  int SetMaxTipWidth(int width);
  int GetMaxTipWidth() const { return maxWidth_; }
  void SetTipBkColor(std::uint32_t colour) { background_ = colour; }
  std::uint32_t GetTipBkColor() const { return background_; }
  void SetBorderWidth(int width) { frame_.borderWidth = width; }
  int GetBorderWidth() const { return frame_.borderWidth; }
  void SetBorderColor(std::uint32_t colour) { borderColour_ = colour; }
  std::uint32_t GetBorderColor() const { return borderColour_; }

  // Free mode: tools are screen areas with the owner as host.
  bool freeMode = false;
  // The tip shows over its host whether or not the host's window is the
  // active one (the header of each note on the desktop).
  bool showOverInactiveWindows = false;
  // In free mode, a screen area the tip never covers (the tray icon the
  // tip tells about); the tip then keeps to the desktop's free area, off
  // the panels. An empty rectangle: none.
  void SetKeepClear(const QRect& screenArea) { keepClear_ = screenArea; }
  QRect keepClear() const { return keepClear_; }

  // The index of the first tool under a screen point (in free mode a
  // screen area), or -1.
  int ToolFromPoint(QPoint screenPoint) const;
  // The tool's content size (measured once, then cached).
  QRect CalcToolSize(int index);

  int shownTool() const { return shownTool_; }
  int suppressedTool() const { return suppressedTool_; }
  bool timerRunning(int id) const;
  int timerPeriod(int id) const;
  void OnTimer(int id);
  CTipRichEdit* richEdit() const { return richEdit_; }
  std::uint32_t style() const { return frame_.style; }

  // Where the pointer is, the desktop's rectangle and the active window;
  // tests replace them.
  void setCursorSource(std::function<QPoint()> source) { cursorPos_ = std::move(source); }
  void setDesktopRect(const QRect& desktop) { desktop_ = desktop; }
  void setForegroundSource(std::function<QWidget*()> source) { foreground_ = std::move(source); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Show();
  void StartInitialDelay();
  void RenderTool(int index);
  QRect MeasureTool(int index, int width);
  QRect desktopRect() const;
  // The desktop without its panels at a screen point.
  QRect availableDesktopRect(QPoint at) const;
  QPoint cursorPos() const;
  QRect toOwner(QWidget* host, const QRect& rect) const;
  void updateShape();

  QPointer<QWidget> owner_;
  QRect keepClear_;
  TipFrame frame_;
  int initialDelay_ = 500;
  int autoHideDelay_ = 8000;
  int reshowDelay_ = 0;
  int maxWidth_ = 100;
  std::uint32_t background_ = 0xDFFFFF;
  std::uint32_t plainTextColour_ = 0x000000;
  std::uint32_t borderColour_ = 0x000000;
  bool active_ = false;
  std::vector<std::unique_ptr<TipContent>> tools_;
  CTipRichEdit* richEdit_ = nullptr;
  int suppressedTool_ = -1;
  int shownTool_ = -1;
  NumberedTimers* timers_ = nullptr;
  std::function<QPoint()> cursorPos_;
  std::function<QWidget*()> foreground_;
  QRect desktop_;
};

}  // namespace quorix::widgets
