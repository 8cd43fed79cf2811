// CNotesBrowserManager: opens, restores and closes the one notes browser
// window and passes it the note changes it shows. The window itself is made
// by a factory, so this bookkeeping runs without a display in tests.
#pragma once

#include <functional>
#include <memory>

#include "Client/Quorix/notes/note_record.h"

namespace quorix::client {

// What the manager needs of the browser window.
class NotesBrowserWindow {
 public:
  virtual ~NotesBrowserWindow() = default;
  // The window's show state: 1 normal, 2 minimised, 3 maximised.
  virtual int showState() const = 0;
  // Shows the window again as it was (maximised when it was) and activates it.
  virtual void restoreAndActivate() = 0;
  // Closes the window and frees it.
  virtual void destroy() = 0;
  virtual void AddNote(const NoteRecord& record) = 0;
  virtual void RemoveNote(const NoteRecord& record) = 0;
};

class CNotesBrowserManager {
 public:
  // Makes the browser window: visible, maximised when asked; null when it
  // cannot be made. notifyClosed is called when its close button is pressed.
  using WindowMaker = std::function<NotesBrowserWindow*(bool maximised, std::function<void()> notifyClosed)>;

  CNotesBrowserManager() = default;
  ~CNotesBrowserManager();
  CNotesBrowserManager(const CNotesBrowserManager&) = delete;
  CNotesBrowserManager& operator=(const CNotesBrowserManager&) = delete;

  void setWindowMaker(WindowMaker maker) { maker_ = std::move(maker); }
  // notifyClosed: what the window's close button posts (UM_BROWSER_CLOSED).
  // 1 when a window was made; 0 when one existed already (it is restored and
  // activated) or none can be made.
  int ShowBrowser(std::function<void()> notifyClosed = {});
  // Stores the window's show state (a minimised one as 1) and destroys it. 1.
  int OnBrowserClosed();
  int NoteSaved(const NoteRecord* record);
  int NoteDeleted(const NoteRecord* record);
  bool browserOpen() const { return window_ != nullptr; }

 private:
  WindowMaker maker_;
  NotesBrowserWindow* window_ = nullptr;
};

}  // namespace quorix::client
