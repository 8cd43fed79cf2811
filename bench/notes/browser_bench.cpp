// The notes browser over an Inbox of N notes, on Qt's offscreen platform.
//
//   OpenBrowserWindow/N   the browser window made and shown until its list
//                         holds the Inbox's N notes and the preview shows
//                         the first one: the folder tree, the headers read,
//                         the grid filled and its columns fitted.
//   MoveInBrowser/N       the first 100 notes selected in the list and moved to Trash
//                         as Move To does: the store's move and the rows
//                         leaving the list. (They are moved back and the
//                         list loaded again outside the timing.)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <set>

#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"
#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "bench/notes/notes_application.h"
#include "bench/notes/notes_workspace.h"

namespace {

using namespace quorix::bench_notes;
using quorix::client::notesbrowser::CBrowserFrameWnd;

// Runs the event loop until `done` holds, for at most a minute.
template <typename Condition>
bool processEventsUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

PostOfficeServices servicesOver(CNotesStore& store) {
  PostOfficeServices services;
  services.store = &store;
  return services;
}

// The browser shown with its list loaded; false when it did not load.
[[gnu::noinline]] bool openBrowserWindow(CNotesStore& store, CNoteManager& postOffice, long notes) {
  CBrowserFrameWnd browser(store, postOffice, [](const std::string&, std::uint32_t) {});
  browser.resize(860, 560);
  browser.show();
  return processEventsUntil([&] {
    return browser.listView()->grid()->GetRows() == notes + 1 &&
           !browser.previewView()->body()->document()->isEmpty();
  });
}

void OpenBrowserWindow(benchmark::State& state) {
  notesApplication();
  CNotesStore store;
  if (!prepare(state, store)) return;
  CNoteManager postOffice(servicesOver(store));
  for (auto _ : state) {
    if (!openBrowserWindow(store, postOffice, state.range(0))) {
      state.SkipWithError("the list did not load");
      break;
    }
  }
}

[[gnu::noinline]] void moveSelectedNotes(CBrowserFrameWnd& browser) {
  browser.listView()->CopyOrMove(kTrashFolder, false);
}

void MoveInBrowser(benchmark::State& state) {
  notesApplication();
  CNotesStore store;
  if (!prepare(state, store)) return;
  CNoteManager postOffice(servicesOver(store));
  CBrowserFrameWnd browser(store, postOffice, [](const std::string&, std::uint32_t) {});
  browser.resize(860, 560);
  browser.show();
  const long notes = state.range(0);
  quorix::widgets::CMSFlexGrid* grid = browser.listView()->grid();
  if (!processEventsUntil([&] {
        return grid->GetRows() == notes + 1 && !browser.previewView()->body()->document()->isEmpty();
      })) {
    state.SkipWithError("the list did not load");
    return;
  }
  const auto trashIds = [&store] {
    std::vector<NoteRecord> trash;
    std::set<std::uint32_t> ids;
    if (store.ReadFolderHeaders(kTrashFolder, trash, true) == code::kHeadersRead) {
      for (const NoteRecord& note : trash) ids.insert(note.noteId);
    }
    return ids;
  };
  for (auto _ : state) {
    state.PauseTiming();
    const std::set<std::uint32_t> before = trashIds();
    // Rows 1 to 100 selected, as a click and Shift+Down select them.
    grid->SetRow(1);
    grid->SetRowSel(100);
    state.ResumeTiming();
    moveSelectedNotes(browser);
    state.PauseTiming();
    // The preview follows the new current row (through the frame) before
    // the notes come back.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const bool moved = grid->GetRows() == notes + 1 - 100;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id : trashIds()) {
      if (before.count(id) == 0) ids.push_back(id);
    }
    if (!moved || ids.size() != 100 ||
        store.CopyNotes(kTrashFolder, ids, kInboxFolder, true, false) != code::kNotesCopied) {
      state.SkipWithError("moving failed");
      break;
    }
    browser.listView()->ReloadList();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    state.ResumeTiming();
  }
}

BENCHMARK(OpenBrowserWindow)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveInBrowser)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
