#include "Client/Quorix/notes/browser_manager.h"

#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"

namespace quorix::client {

namespace {
constexpr const char* kBrowserShowState = "NoteBrowser-showCmd";
constexpr int kShowMaximised = 3;
}  // namespace

CNotesBrowserManager::~CNotesBrowserManager() {
  if (window_ != nullptr) window_->destroy();
}

int CNotesBrowserManager::ShowBrowser(std::function<void()> notifyClosed) {
  const int stored = readSettingInt(kSectionWindowPos, kBrowserShowState);
  if (window_ != nullptr) {
    window_->restoreAndActivate();
    return 0;
  }
  if (!maker_) return 0;
  window_ = maker_(stored == kShowMaximised, std::move(notifyClosed));
  return window_ != nullptr ? 1 : 0;
}

int CNotesBrowserManager::OnBrowserClosed() {
  if (window_ != nullptr) {
    int state = window_->showState();
    if (state == 0 || state == 2) state = 1;
    if (Profile* profile = applicationProfile()) profile->WriteProfileInt(kSectionWindowPos, kBrowserShowState, state);
    window_->destroy();
    window_ = nullptr;
  }
  return 1;
}

int CNotesBrowserManager::NoteSaved(const NoteRecord* record) {
  if (record == nullptr) return 0;
  if (window_ != nullptr) window_->AddNote(*record);
  return 1;
}

int CNotesBrowserManager::NoteDeleted(const NoteRecord* record) {
  if (record == nullptr) return 0;
  if (window_ != nullptr) window_->RemoveNote(*record);
  return 1;
}

}  // namespace quorix::client
