// The notes browser: a painted frame (CBrowserFrameWnd) whose flat splitters
// hold the folder tree at the left, the note list at the top right and a
// read-only preview of the current note at the bottom right. The panes talk
// through the frame, which keeps the one piece of state they share: the
// current folder. Messages between the panes are posted, never sent.
#pragma once

#include <QSize>
#include <QString>
#include <cstdint>

#include "Client/Quorix/notes/browser_manager.h"
#include "Client/Quorix/widgets/flat_splitter_wnd.h"
#include "Client/Quorix/widgets/owner_frame_wnd.h"

namespace quorix::client {
class CNoteManager;
class CNotesStore;
}  // namespace quorix::client

namespace quorix::client::notesbrowser {

class CBrowserLeftView;
class CBrowserRightTopView;
class CBrowserRightBottomView;

// The browser's private messages.
inline constexpr int UM_BROWSER_RELAY = 0x8E3;
inline constexpr int UM_BROWSER_RELOAD_LIST = 0x8E4;
inline constexpr int UM_BROWSER_SHOW_PREVIEW = 0x8E5;
inline constexpr int UM_BROWSER_SELECTION_CHANGED = 0x8E6;
inline constexpr int UM_BROWSER_OPEN_NOTE = 0x8E7;
inline constexpr int UM_BROWSER_CONTEXT_MENU = 0x8E8;

// Colours of the panes.
inline constexpr std::uint32_t kBrowserBorder = 0xE19373;
inline constexpr std::uint32_t kBrowserInnerLine = 0xF7DFD6;
inline constexpr std::uint32_t kBrowserPaper = 0xFFF0EF;

// The frame's size when it first opens (less on a smaller screen).
inline constexpr int kFirstWidth = 860;
inline constexpr int kFirstHeight = 560;

// The first width of the folder tree and height of the note list, for a
// screen's available size and the size the frame's panes share.
struct BrowserPaneSizes {
  int treeWidth = 0;
  int listHeight = 0;
};
BrowserPaneSizes firstPaneSizes(QSize screen, QSize panes);

class CBrowserSplitterWnd : public widgets::CFlatSplitterWnd {
  Q_OBJECT
 public:
  using CFlatSplitterWnd::CFlatSplitterWnd;
};

class CBrowserFrameWnd : public widgets::COwnerFrameWnd, public NotesBrowserWindow {
  Q_OBJECT
 public:
  // The browser over the post office's store; opening, replying and
  // forwarding go through the post office, showing a note through
  // showNote (UM_SHOW_NOTE to the main frame).
  CBrowserFrameWnd(CNotesStore& store, CNoteManager& postOffice,
                   std::function<void(const std::string& folder, std::uint32_t id)> showNote);
  ~CBrowserFrameWnd() override;

  // NotesBrowserWindow.
  int showState() const override;
  void restoreAndActivate() override;
  void destroy() override;
  void AddNote(const NoteRecord& record) override;
  void RemoveNote(const NoteRecord& record) override;

  const QString& currentFolder() const { return currentFolder_; }
  void setCurrentFolder(const QString& folder) { currentFolder_ = folder; }
  // UM_BROWSER_RELAY: passes a message on to the list or the preview.
  int relay(int message, std::intptr_t value);

  CNotesStore& store() { return store_; }
  CNoteManager& postOffice() { return postOffice_; }
  void showNote(const std::string& folder, std::uint32_t id) { showNote_(folder, id); }
  CBrowserLeftView* leftView() const { return left_; }
  CBrowserRightTopView* listView() const { return list_; }
  CBrowserRightBottomView* previewView() const { return preview_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  CNotesStore& store_;
  CNoteManager& postOffice_;
  std::function<void(const std::string&, std::uint32_t)> showNote_;
  QString currentFolder_;
  CBrowserSplitterWnd* splitter_ = nullptr;
  CBrowserSplitterWnd* right_ = nullptr;
  CBrowserLeftView* left_ = nullptr;
  CBrowserRightTopView* list_ = nullptr;
  CBrowserRightBottomView* preview_ = nullptr;
  bool laidOut_ = false;
};

}  // namespace quorix::client::notesbrowser
