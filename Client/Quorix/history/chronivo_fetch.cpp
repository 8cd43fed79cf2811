#include "Client/Quorix/history/chronivo_fetch.h"

#include <system_error>

#include "Client/Quorix/vocabulary/frame_timers.h"
#include "Client/history/chronivo.h"
#include "Client/history/daybook_abi.h"
#include "Platform/files/components.h"

namespace quorix::client {

ChronivoFetch::ChronivoFetch(ChronivoHost& host, ChronivoLibraryCall library, ChronivoReadyPost post)
    : host_(host), library_(std::move(library)), post_(std::move(post)) {}

ChronivoFetch::~ChronivoFetch() { joinWorker(); }

void ChronivoFetch::joinWorker() {
  if (worker_.joinable()) worker_.join();
}

bool ChronivoFetch::fetchAllowed() { return host_.IsChronivoServerRegistered() && host_.DisplayChronivo(); }

void ChronivoFetch::Start() {
  if (fetchAllowed()) host_.SetFetchTimer(kChronivoFirstFetchMs);
}

void ChronivoFetch::OnFetchTimer() {
  host_.KillFetchTimer();
  if (firstDisplayPending_) {
    StartChronivoFetch(false);
  } else if (manualPending_) {
    StartChronivoFetch(true);
  }
  // Until an item has been shown the automatic fetch is retried.
  if (fetchAllowed()) host_.SetFetchTimer(kChronivoFetchMs);
}

void ChronivoFetch::OnChronivoCommand() {
  if (!host_.IsChronivoServerRegistered()) {
    host_.ShowBox(kNoChronivoServer, {});
    return;
  }
  manualPending_ = true;
  StartChronivoFetch(true);
}

void ChronivoFetch::StartChronivoFetch(bool manual) {
  if (running_) {
    host_.ShowBox(kChronivoInProgress, "chronivo-in-progress");
    return;
  }
  // The last worker has posted its result (running_ was cleared by it).
  joinWorker();
  try {
    worker_ = std::thread([this, manual] {
      ChronivoItem item;
      if (!library_(item)) item = ChronivoItem{};
      post_(manual, std::move(item));
    });
  } catch (const std::system_error&) {
    host_.ShowBox(kUnableToCreateThread, {});
    return;
  }
  running_ = true;
}

void ChronivoFetch::OnChronivoReady(bool manual, const ChronivoItem& item) {
  running_ = false;
  if (!item.empty()) {
    ShowChronivoItem(manual, item);
  } else if (manual && manualPending_) {
    host_.ShowBox(kNoChronivoServerAfterFetch, {});
    manualPending_ = false;
  }
}

void ChronivoFetch::ShowChronivoItem(bool manual, const ChronivoItem& item) {
  if (!manualPending_ && !host_.DisplayChronivo()) return;
  manualPending_ = false;
  const std::time_t now = host_.Now();
  if (firstDisplayPending_) {
    firstDisplayPending_ = false;
  } else if (!manual && !host_.IsDueToday(now)) {
    return;
  }
  // An automatic item never replaces what an open window shows.
  if (!manual && host_.WindowOpen()) return;
  if (host_.ShowInWindow(ComposeChronivoItem(item, host_.Today()))) host_.SetLastDisplayDate(now);
}

void ChronivoFetch::OnWindowCommand(int command) {
  if (command == kChronivoClose) {
    host_.CloseWindow();
    manualPending_ = false;
  } else if (command == kChronivoNext) {
    StartChronivoFetch(true);
    manualPending_ = true;
  }
}

bool CallChronivoLibrary(ChronivoItem& item) {
  char* texts[4] = {nullptr, nullptr, nullptr, nullptr};
  if (GetTodayChronivo(&texts[0], &texts[1], &texts[2], &texts[3], CHRONIVO_PORT, CHRONIVO_DATABASE, CHRONIVO_USER,
                       CHRONIVO_PASSWORD) == 0) {
    return false;
  }
  item.text1 = texts[0];
  item.text2 = texts[1];
  item.text3 = texts[2];
  item.text4 = texts[3];
  FreeTodayChronivo(&texts[0], &texts[1], &texts[2], &texts[3]);
  return true;
}

bool ChronivoComponentRegistered() { return platform::isComponentRegistered(DAYBOOK_PROG_ID); }

}  // namespace quorix::client
