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
//   OpenBrowser/N   opening the browser: the folder list (every folder file
//                   opened), then the Inbox's note list.
//
// The folders are built once per size under $TMPDIR (or /tmp), copied for
// every benchmark and removed at exit. With QX_NOTES_BENCH_FOLDERS set to a
// folder, they are kept there and taken from there by later runs, so that
// two builds can be timed on the very same files. Before the timed work the
// folders are listed once, as the client does at start.
//
// The timed work of each benchmark is one function of its own (fileOneNote,
// moveOneNote, openOneNote, listInbox, openBrowser), so that an instruction
// count can be limited to it:
//   valgrind --tool=callgrind --toggle-collect='*moveOneNote*'
//       notes_bench --benchmark_filter='^MoveNote/100$'
// (one command line).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notes/stream_helpers.h"
#include "Client/Quorix/records/element_names.h"
#include "Platform/compound/compound.h"
#include "Platform/testing/temp_folder.h"

namespace {

using namespace quorix::client;
namespace compound = quorix::compound;
namespace code = notes_code;

std::vector<std::uint8_t> richTextBody() {
  std::string text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20 ";
  while (text.size() < 1190) text += "Lunch is moved to one o'clock, see you in the small room. ";
  text.resize(1190);
  text += "\\par }";
  return {text.begin(), text.end()};
}

NoteRecord receivedNote(std::uint32_t n) {
  NoteRecord record;
  record.subject = "Weekly figures " + std::to_string(n);
  record.sender = "pc" + std::to_string(n % 40);
  record.to = "desk1;desk7";
  record.flags = 0x3;
  record.created = 1'700'000'000 + n;
  record.folder = kInboxFolder;
  return record;
}

// The post office's filing of a received note, step by step. The new id.
std::uint32_t fileNote(CNotesStore& store, const char* folderName, NoteRecord record,
                       const std::vector<std::uint8_t>& body) {
  auto lock = store.Lock();
  compound::Storage folder;
  if (store.OpenFolder(folderName, folder) != code::kFoldersListed) return 0;
  std::uint32_t id = 0;
  if (NextElementId(&folder, &id) != 1 || id > 0xFFFF) return 0;
  record.noteId = static_cast<std::uint16_t>(id);
  std::u16string bodyName;
  compound::Stream bodyStream;
  std::size_t written = 0;
  const bool filed = WriteNoteHeaderStream(folder, record) && MakeBodyElementName(id, bodyName) == 1 &&
                     folder.createStream(bodyName, compound::CreateMode::replace, bodyStream) == compound::Result::ok &&
                     bodyStream.write(body.data(), body.size(), written) == compound::Result::ok &&
                     bodyStream.release() == compound::Result::ok && folder.commit() == compound::Result::ok;
  return filed && folder.release() == compound::Result::ok ? id : 0;
}

bool destroyNote(CNotesStore& store, const char* folderName, std::uint32_t id) {
  auto lock = store.Lock();
  compound::Storage folder;
  std::u16string header;
  std::u16string body;
  return store.OpenFolder(folderName, folder) == code::kFoldersListed && MakeElementName(id, header) == 1 &&
         MakeBodyElementName(id, body) == 1 && folder.destroyElement(header) == compound::Result::ok &&
         folder.destroyElement(body) == compound::Result::ok && folder.commit() == compound::Result::ok &&
         folder.release() == compound::Result::ok;
}

class Workspace {
 public:
  // A base folder with Inbox and Trash of `count` notes each, built on first use.
  const std::string& base(long count) {
    auto found = bases_.find(count);
    if (found != bases_.end()) return found->second;
    const char* kept = std::getenv("QX_NOTES_BENCH_FOLDERS");
    const std::string path = (kept != nullptr && *kept != '\0' ? std::string(kept) : folder_.path()) + "/base" +
                             std::to_string(count);
    if (std::filesystem::exists(path)) return bases_.emplace(count, path).first->second;
    // Built beside its place and renamed into it when whole.
    const std::string building = path + ".building";
    std::filesystem::remove_all(building);
    std::filesystem::create_directories(building);
    CNotesStore store;
    store.SetBasePath(building);
    bool built = store.CreateDefaultFolders() == code::kDone;
    const auto body = richTextBody();
    for (const char* folder : {kInboxFolder, kTrashFolder}) {
      for (long i = 1; built && i <= count; ++i) {
        built = fileNote(store, folder, receivedNote(static_cast<std::uint32_t>(i)), body) != 0;
      }
    }
    if (built) std::filesystem::rename(building, path);
    if (!built) std::fprintf(stderr, "building the folders of %ld notes failed\n", count);
    return bases_.emplace(count, built ? path : std::string()).first->second;
  }
  // A fresh copy of the base of `count` notes, for one benchmark.
  std::string copyOf(long count) {
    const std::string& source = base(count);
    if (source.empty()) return {};
    const std::string copy = folder_ / "work";
    std::filesystem::remove_all(copy);
    std::filesystem::copy(source, copy, std::filesystem::copy_options::recursive);
    return copy;
  }

 private:
  quorix::testing::TempFolder folder_{"qxnotesbench"};
  std::map<long, std::string> bases_;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

// A store over a fresh copy of the folders of N notes; false after reporting.
bool prepare(benchmark::State& state, CNotesStore& store) {
  const std::string base = workspace().copyOf(state.range(0));
  if (base.empty()) {
    state.SkipWithError("cannot build the folders");
    return false;
  }
  store.SetBasePath(base);
  // The client lists its folders at start; each folder file has been opened
  // once before the timed work begins.
  std::vector<std::string> folders;
  store.ListFolders(folders);
  return true;
}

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
