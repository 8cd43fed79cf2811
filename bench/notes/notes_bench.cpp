// Notes store timings against the size of a folder. Inbox and Trash hold N
// notes each (a header and a 1,200-byte rich-text body per note), grown one
// committed note at a time as the post office grows them.
//
//   FileNote/N      one received note filed into the Inbox as the post office
//                   files it: under the store's lock the folder is opened,
//                   the next id taken, header and body written, one commit.
//                   (The note is destroyed again outside the timing.)
//   MoveNote/N      one note moved between Inbox and Trash (CopyNotes without
//                   keep, as the browser's Move To and Delete do), back and
//                   forth so both folders keep N notes.
//   OpenNote/N      one note opened as a note window opens it: header read,
//                   body read whole, folder released.
//   ListFolder/N    the browser's note list of the Inbox: every header read.
//   OpenBrowser/N   opening the browser's store work: the folder list (every
//                   folder file opened), then the Inbox's note list.
//
// browser_bench.cpp times the browser's window itself (OpenBrowserWindow/N,
// MoveInBrowser/N) and note_window_bench.cpp a large note shown in its
// window (ShowLargeNote/0..2); both run on Qt's offscreen platform.
//
// The folders are built once per size under $TMPDIR (or /tmp), copied for
// every benchmark and removed at exit. With QX_NOTES_BENCH_FOLDERS set to a
// folder, they are kept there and taken from there by later runs, so that
// two builds can be timed on the very same files. Before the timed work the
// folders are listed once, as the client does at start.
//
// The timed work of each benchmark is one function of its own (fileOneNote,
// moveOneNote, openOneNote, listInbox, openBrowser, openBrowserWindow,
// moveSelectedNotes, showNote), so that an instruction count can be limited
// to it:
//   valgrind --tool=callgrind --toggle-collect='*moveOneNote*'
//       notes_bench --benchmark_filter='^MoveNote/100$'
// (one command line).
#include <benchmark/benchmark.h>

#include "bench/notes/notes_workspace.h"

namespace {

using namespace quorix::bench_notes;

// The timed steps, kept out of line so that an instruction count can be
// limited to them.
[[gnu::noinline]] std::uint32_t fileOneNote(CNotesStore& store, const NoteRecord& record,
                                            const std::vector<std::uint8_t>& body) {
  return fileNote(store, kInboxFolder, record, body);
}

// Moves the note `id` of `from` into `to`; its new id, 0 on failure.
[[gnu::noinline]] std::uint32_t moveOneNote(CNotesStore& store, const char* from, std::uint32_t id, const char* to) {
  std::vector<std::uint32_t> ids{id};
  return store.CopyNotes(from, ids, to, true, false) == code::kNotesCopied ? ids[0] : 0;
}

[[gnu::noinline]] bool openOneNote(CNotesStore& store, std::uint32_t id, std::vector<std::uint8_t>& body) {
  auto lock = store.Lock();
  NoteRecord record;
  compound::Storage folder;
  compound::Stream stream;
  std::size_t got = 0;
  return store.OpenNote(kInboxFolder, id, record, folder, stream) == code::kNoteOpened &&
         stream.read(body.data(), body.size(), got) == compound::Result::ok && got > 0;
}

[[gnu::noinline]] std::size_t listInbox(CNotesStore& store) {
  std::vector<NoteRecord> notes;
  if (store.ReadFolderHeaders(kInboxFolder, notes, true) != code::kHeadersRead) return 0;
  const std::size_t count = notes.size();
  store.FreeHeaderList(notes);
  return count;
}

[[gnu::noinline]] std::size_t openBrowser(CNotesStore& store) {
  std::vector<std::string> folders;
  if (store.ListFolders(folders) != code::kFoldersListed || folders.size() != 4) return 0;
  return listInbox(store);
}

void FileNote(benchmark::State& state) {
  CNotesStore store;
  if (!prepare(state, store)) return;
  const auto body = richTextBody();
  const NoteRecord record = receivedNote(99'999);
  for (auto _ : state) {
    const std::uint32_t id = fileOneNote(store, record, body);
    state.PauseTiming();
    if (id == 0 || !destroyNote(store, kInboxFolder, id)) {
      state.SkipWithError("filing failed");
      break;
    }
    state.ResumeTiming();
  }
}

void MoveNote(benchmark::State& state) {
  CNotesStore store;
  if (!prepare(state, store)) return;
  // A note from the middle of the Inbox goes to Trash and back, so both
  // folders keep N notes.
  std::uint32_t inInbox = static_cast<std::uint32_t>(state.range(0) / 2);
  std::uint32_t inTrash = 0;
  for (auto _ : state) {
    if (inTrash == 0) {
      inTrash = moveOneNote(store, kInboxFolder, inInbox, kTrashFolder);
      inInbox = 0;
    } else {
      inInbox = moveOneNote(store, kTrashFolder, inTrash, kInboxFolder);
      inTrash = 0;
    }
    if (inInbox == 0 && inTrash == 0) {
      state.SkipWithError("moving failed");
      break;
    }
  }
}

void OpenNote(benchmark::State& state) {
  CNotesStore store;
  if (!prepare(state, store)) return;
  const auto id = static_cast<std::uint32_t>(state.range(0) / 2);
  std::vector<std::uint8_t> body(4096);
  for (auto _ : state) {
    if (!openOneNote(store, id, body)) {
      state.SkipWithError("opening failed");
      break;
    }
  }
}

void ListFolder(benchmark::State& state) {
  CNotesStore store;
  if (!prepare(state, store)) return;
  for (auto _ : state) {
    if (listInbox(store) != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError("listing failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void OpenBrowser(benchmark::State& state) {
  CNotesStore store;
  if (!prepare(state, store)) return;
  for (auto _ : state) {
    if (openBrowser(store) != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError("opening the browser failed");
      break;
    }
  }
}

BENCHMARK(FileNote)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveNote)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenNote)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListFolder)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBrowser)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
