// CNoteManager, the post office: owner of every open note window, in the
// order the windows were opened. It opens windows for new, stored, restored,
// replied and forwarded notes, files their contents into the notes store
// when they are saved, hidden or deleted, raises them, sends notes to the
// server (MESSAGE on TCP 6501), files the notes that the server pushes to
// the message socket in the Inbox, and applies delivery reports.
//
// Threads: everything runs on the UI thread except ReceiveNote, which runs
// on a message-socket handler thread; it reads the whole note from the
// network first and only then takes the store's lock to file it, and hands
// the note to the UI thread through the posted show request. Every use of a
// folder file happens under the store's lock.
//
// Results: 1 done, 0 not done, as the windows expect; failures that a person
// must see go through the client's message boxes, network failures to the
// client log.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Client/Quorix/link/message_socket.h"
#include "Client/Quorix/notes/note_window.h"
#include "Client/Quorix/notes/notes_store.h"

namespace quorix::client {

class CNotesBrowserManager;

inline constexpr const char* kUnableToSave = "Unable to save.";

// What the post office reaches outside itself.
struct PostOfficeServices {
  CNotesStore* store = nullptr;
  NoteWindowFactory* windows = nullptr;
  CNotesBrowserManager* browser = nullptr;
  // Posts UM_SHOW_NOTE {folder, id} with kind 1 to the main frame; called
  // from the receiving thread.
  std::function<void(const std::string& folder, std::uint32_t noteId)> postShowNote;
  // The server's address (host order), 0 while none is known.
  std::function<std::uint32_t()> serverAddress;
  std::uint16_t serverPort = 6501;
  // This PC's name as notes carry it (lower-cased on use); read on every send.
  std::function<std::string()> computerName;
  // False while the program has no main window: the operations then do nothing.
  std::function<bool()> hasMainWindow;
  std::chrono::milliseconds networkTimeout{30'000};
};

class CNoteManager : public NoteReceiver {
 public:
  explicit CNoteManager(PostOfficeServices services);
  // Saves every note, then closes every window.
  ~CNoteManager() override;
  CNoteManager(const CNoteManager&) = delete;
  CNoteManager& operator=(const CNoteManager&) = delete;

  // --- windows and filing ---
  int NewNote();
  // kind 1: a received note.
  int ShowNote(const std::string& folder, std::uint32_t noteId, int kind);
  int RestoreShownNotes(int displayState);
  int ReplyOrForward(const std::string& folder, std::uint32_t noteId, bool reply, bool toAll);
  int SaveNote(NoteWindow* window);
  int HideNote(NoteWindow* window);
  int HideAllNotes();
  // Tries every note; each note that cannot be saved is raised and reported.
  int SaveAllNotes();
  int DeleteNote(NoteWindow* window);
  void BringNotesToFront();
  int FindOpenNote(std::uint32_t noteId, const std::string& folder);

  // --- the network ---
  int SendNote(NoteWindow* window);
  bool ReceiveNote(const platform::Socket& socket, std::chrono::milliseconds timeout) override;
  bool ReceiveLibraryNote(const platform::Socket& socket, std::chrono::milliseconds timeout) override;
  void OnSendReport(const std::vector<std::uint8_t>& report);

  const std::vector<NoteWindow*>& windows() const { return windows_; }
  bool isListed(const NoteWindow* window) const;
  CNotesStore& store() { return *services_.store; }

  // The steps, open for tests.
  // The envelope in the sender's form for the window's address record.
  bool BuildEnvelope(NoteWindow* window, std::vector<std::uint8_t>& envelope, bool withSender);
  int StoreFailedLists(std::uint32_t noteId, const std::string& failedTo, const std::string& failedCc,
                       const std::string& failedThird);
  int SetNoteFlags(const std::string& folder, std::uint32_t noteId, std::uint32_t flags);
  static int GetShowReceivedOnTop();

 private:
  bool mainWindow() const;
  NoteWindow* createWindow(int x, int y, int width, int height);
  void forget(NoteWindow* window);
  // Writes the window's header into its stored note with the display state.
  bool writeBackHeader(NoteWindow* window, std::uint16_t displayState);
  void onNotesChanged(const NotesChange& change);
  bool saveNoteUnlocked(NoteWindow* window);
  // Reads a whole frame (with the closing word when the sender wrote one)
  // and files it in the Inbox.
  bool receiveFrame(const platform::Socket& socket, std::chrono::milliseconds timeout, bool libraryForm);

  PostOfficeServices services_;
  std::vector<NoteWindow*> windows_;
};

// Reads a header stream whole and parses it (the post office's reader);
// false when the stream is missing, empty, too large or does not parse.
bool ReadNoteHeaderStream(compound::Storage& storage, std::uint32_t noteId, NoteRecord& record);
// Writes the header as the note's header stream (created afresh) without
// committing the folder; false on any failure.
bool WriteNoteHeaderStream(compound::Storage& storage, const NoteRecord& record);

}  // namespace quorix::client
