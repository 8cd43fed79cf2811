// What the notes benchmarks share: folders of N received notes built once
// per size (kept in QX_NOTES_BENCH_FOLDERS when it is set), a fresh copy of
// them for every benchmark, and filing a note as the post office files it.
#pragma once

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

namespace quorix::bench_notes {

using namespace quorix::client;
namespace compound = quorix::compound;
namespace code = notes_code;


using namespace quorix::client;
namespace compound = quorix::compound;
namespace code = notes_code;

inline std::vector<std::uint8_t> richTextBody() {
  std::string text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20 ";
  while (text.size() < 1190) text += "Lunch is moved to one o'clock, see you in the small room. ";
  text.resize(1190);
  text += "\\par }";
  return {text.begin(), text.end()};
}

inline NoteRecord receivedNote(std::uint32_t n) {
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
inline std::uint32_t fileNote(CNotesStore& store, const char* folderName, NoteRecord record,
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

inline bool destroyNote(CNotesStore& store, const char* folderName, std::uint32_t id) {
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
  // Where a file the benchmarks keep between runs (like the folders) goes.
  std::string keptPath(const std::string& name) const {
    const char* kept = std::getenv("QX_NOTES_BENCH_FOLDERS");
    return (kept != nullptr && *kept != '\0' ? std::string(kept) : folder_.path()) + "/" + name;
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

inline Workspace& workspace() {
  static Workspace instance;
  return instance;
}

// A store over a fresh copy of the folders of N notes; false after reporting.
inline bool prepare(benchmark::State& state, CNotesStore& store) {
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

}  // namespace quorix::bench_notes
