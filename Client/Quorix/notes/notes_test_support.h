// Helpers for the notes store's tests: a store over a temporary base
// directory, and saving a note the way the post office files one (under the
// store's lock: next id, header stream, body stream, commit).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/records/element_names.h"
#include "Client/Quorix/notes/stream_helpers.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client::testing {

inline std::vector<std::uint8_t> bodyBytes(std::size_t size, std::uint8_t seed = 7) {
  std::vector<std::uint8_t> body(size);
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<std::uint8_t>((i * 31 + seed) & 0xFF);
  return body;
}

inline NoteRecord noteWith(const std::string& subject, std::uint32_t flags = 0) {
  NoteRecord record;
  record.subject = subject;
  record.flags = flags;
  record.to = "pc-one";
  record.created = 1'700'000'000;
  return record;
}

// Saves a new note into the folder and returns its id (0 on failure).
inline std::uint32_t saveNote(CNotesStore& store, const std::string& folder, NoteRecord record,
                              const std::vector<std::uint8_t>& body) {
  auto lock = store.Lock();
  compound::Storage storage;
  if (store.OpenFolder(folder, storage) != notes_code::kFoldersListed) return 0;
  std::uint32_t id = 0;
  if (NextElementId(&storage, &id) != 1) return 0;
  record.noteId = static_cast<std::uint16_t>(id);
  std::u16string headerName;
  std::u16string bodyName;
  MakeElementName(id, headerName);
  MakeBodyElementName(id, bodyName);
  compound::Stream header;
  if (storage.createStream(headerName, compound::CreateMode::replace, header) != compound::Result::ok) return 0;
  if (WriteNoteRecord(&record, &header) != 1) return 0;
  header.release();
  compound::Stream bodyStream;
  if (storage.createStream(bodyName, compound::CreateMode::replace, bodyStream) != compound::Result::ok) return 0;
  std::size_t written = 0;
  if (bodyStream.write(body.data(), body.size(), written) != compound::Result::ok || written != body.size()) return 0;
  bodyStream.release();
  if (storage.commit() != compound::Result::ok || storage.release() != compound::Result::ok) return 0;
  return id;
}

// Saves many new notes into the folder with one commit (as quick for ten
// thousand as for one); their ids in order, empty on failure.
inline std::vector<std::uint32_t> saveNotes(CNotesStore& store, const std::string& folder,
                                            const std::vector<NoteRecord>& records,
                                            const std::vector<std::uint8_t>& body) {
  auto lock = store.Lock();
  compound::Storage storage;
  if (store.OpenFolder(folder, storage) != notes_code::kFoldersListed) return {};
  std::uint32_t id = 0;
  if (NextElementId(&storage, &id) != 1) return {};
  std::vector<std::uint32_t> ids;
  for (NoteRecord record : records) {
    record.noteId = static_cast<std::uint16_t>(id);
    std::u16string headerName;
    std::u16string bodyName;
    MakeElementName(id, headerName);
    MakeBodyElementName(id, bodyName);
    compound::Stream header;
    compound::Stream bodyStream;
    std::size_t written = 0;
    if (storage.createStream(headerName, compound::CreateMode::replace, header) != compound::Result::ok ||
        WriteNoteRecord(&record, &header) != 1 || header.release() != compound::Result::ok ||
        storage.createStream(bodyName, compound::CreateMode::replace, bodyStream) != compound::Result::ok ||
        bodyStream.write(body.data(), body.size(), written) != compound::Result::ok || written != body.size() ||
        bodyStream.release() != compound::Result::ok) {
      return {};
    }
    ids.push_back(id++);
  }
  if (storage.commit() != compound::Result::ok || storage.release() != compound::Result::ok) return {};
  return ids;
}

// Reads a note's header and whole body through OpenNote; the code of OpenNote.
inline int readNote(CNotesStore& store, const std::string& folder, std::uint32_t id, NoteRecord& record,
                    std::vector<std::uint8_t>& body) {
  compound::Storage storage;
  compound::Stream stream;
  const int result = store.OpenNote(folder, id, record, storage, stream);
  if (result != notes_code::kNoteOpened) return result;
  body.clear();
  std::uint8_t piece[4096];
  for (;;) {
    std::size_t got = 0;
    if (stream.read(piece, sizeof piece, got) != compound::Result::ok) return -1;
    if (got == 0) break;
    body.insert(body.end(), piece, piece + got);
  }
  return result;
}

inline std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A store whose base directory is a fresh temporary folder with the fixed
// folders created.
class NotesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    store_.SetBasePath(dir_.path());
    ASSERT_EQ(store_.CreateDefaultFolders(), notes_code::kDone);
  }
  std::string notesPath(const std::string& name) const { return dir_.path() + "/Notes/" + name; }
  std::vector<std::string> folders() {
    std::vector<std::string> names;
    EXPECT_EQ(store_.ListFolders(names), notes_code::kFoldersListed);
    return names;
  }

  quorix::testing::TempFolder dir_{"qx_notes"};
  CNotesStore store_;
};

// Runs the steps waiting to run later one at a time until none is left
// (10,000 at most): the windows each step opened.
template <typename Manager>
std::vector<std::size_t> runWaitingSteps(std::deque<std::function<void()>>& steps, const Manager& manager) {
  std::vector<std::size_t> opened;
  for (int guard = 0; guard < 10'000 && !steps.empty(); ++guard) {
    const std::size_t before = manager.windows().size();
    std::function<void()> step = std::move(steps.front());
    steps.pop_front();
    step();
    opened.push_back(manager.windows().size() - before);
  }
  return opened;
}

}  // namespace quorix::client::testing
