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
// the note to the UI thread through the posted show request. The notes that
// arrive are shown from the event loop a few at a time, as the notes left
// on the screen are reopened, so that a flood of them leaves the program
// answering input meanwhile. A note being
// sent goes over the network on a worker of its own (note_sending.h), which
// hands its outcome back through postToWindowThread; the UI thread never
// waits for it. Every use of a folder file happens under the store's lock.
//
// Results: 1 done, 0 not done, as the windows expect; failures that a person
// must see go through the client's message boxes, network failures to the
// client log.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Client/Quorix/link/message_socket.h"
#include "Client/Quorix/notes/note_sending.h"
#include "Client/Quorix/notes/note_window.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/receipt_text.h"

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
  // How many received notes wait in the Inbox without a window changed
  // (waitingNotes); called on the UI thread.
  std::function<void(std::size_t waiting)> waitingChanged;
  // The server's address (host order), 0 while none is known.
  std::function<std::uint32_t()> serverAddress;
  std::uint16_t serverPort = 6501;
  // This PC's name as notes carry it (lower-cased on use); read on every send.
  std::function<std::string()> computerName;
  // False while the program has no main window: the operations then do nothing.
  std::function<bool()> hasMainWindow;
  // Runs `step` later from the UI thread's event loop. The post office
  // reopens the notes left on the screen a step at a time through it, so
  // that input and a request to quit get through between the steps;
  // without it every step runs at once.
  std::function<void(std::function<void()> step)> runLater;
  // Runs `call` on the UI thread's event loop; may be called from any
  // thread. A note's send hands its outcome back through it; without it a
  // send runs to its end before SendNote returns.
  std::function<void(std::function<void()> call)> postToWindowThread;
  // The time-out of a connection to the server.
  std::chrono::milliseconds networkTimeout{30'000};
  // A note being sent is given up after this long without a byte moving.
  std::chrono::milliseconds sendSilence{30'000};
};

class CNoteManager : public NoteReceiver {
 public:
  explicit CNoteManager(PostOfficeServices services);
  // Saves every note, then closes every window.
  ~CNoteManager() override;
  CNoteManager(const CNoteManager&) = delete;
  CNoteManager& operator=(const CNoteManager&) = delete;

  // --- windows and filing ---
  // Notes are shown by themselves only while fewer than this many windows
  // are open. The notes left on the screen beyond it at a restore stay in
  // their folders, still marked shown, and the client log says how many;
  // the notes that arrive beyond it wait in the Inbox as they were filed,
  // counted by waitingNotes (the tray's tip says how many), and the client
  // log says how many wait once the notes that came have been seen to.
  static constexpr std::size_t kMostOpenWindows = 100;

  int NewNote();
  // kind 1: a received note, or one the person opened from the browser. A
  // note that has just arrived (ReceiveNote) is shown from the event loop
  // with the others that came (see PostOfficeServices::runLater; without
  // it at once), or left waiting in the Inbox while kMostOpenWindows are
  // open.
  int ShowNote(const std::string& folder, std::uint32_t noteId, int kind);
  // The received notes that wait in the Inbox without a window: they came
  // while as many windows were open as are shown by themselves. A note
  // stops waiting when a window shows it or it leaves the Inbox.
  std::size_t waitingNotes() const { return waiting_.size(); }
  // Arrivals still to be shown or left waiting.
  bool showingArrivals() const { return !arrivalsToShow_.empty(); }
  // Reopens the stored notes whose display state is `displayState`, in
  // steps from the event loop (see PostOfficeServices::runLater), after any
  // restore asked for before. 1 when it was started (or, without steps,
  // done); 0 without a main window, when the folders cannot be listed or,
  // without steps, when it stopped at a failure.
  int RestoreShownNotes(int displayState);
  // A restore asked for has not ended yet.
  bool restoring() const { return !restores_.empty(); }
  int ReplyOrForward(const std::string& folder, std::uint32_t noteId, bool reply, bool toAll);
  int SaveNote(NoteWindow* window);
  int HideNote(NoteWindow* window);
  int HideAllNotes();
  // Tries every note; each note that cannot be saved is raised and reported.
  int SaveAllNotes();
  // At the end of the process: every note saved, the windows are let go
  // without being closed one by one (closing a window asks the display for
  // the pointer and hands the keyboard on, a round trip each); the display
  // drops them with the program's connection.
  void LetWindowsGoAtProcessEnd();
  int DeleteNote(NoteWindow* window);
  // The folder was deleted with its notes: the windows of its notes close
  // (their notes are gone).
  void FolderDeleted(const std::string& folder);
  void BringNotesToFront();
  int FindOpenNote(std::uint32_t noteId, const std::string& folder);

  // --- the network ---
  // Saves the note, dates it and sends it to the window's recipients. 1
  // when it is on its way (without postToWindowThread: when it was sent),
  // 0 when it did not start (or failed). The outcome comes later: the
  // window is marked sent, or shows the failure and is told why.
  int SendNote(NoteWindow* window);
  // The server's request port the notes are sent to (tests name another).
  void setServerPort(std::uint16_t port) { services_.serverPort = port; }
  // While the window's note is on its way: how many of its bytes the server
  // has acknowledged, out of how many.
  bool sendProgress(const NoteWindow* window, std::uint64_t& acknowledged, std::uint64_t& total) const;
  // How many notes are on their way (their outcome not yet applied).
  std::size_t notesOnTheirWay() const { return sends_.size(); }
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
  // The stored note's header and body (empty when it cannot be read), read
  // under the store's lock; false when the note cannot be opened.
  bool readNote(const std::string& folder, std::uint32_t noteId, NoteRecord& record, std::vector<std::uint8_t>& body);
  // The stored note's header alone; false when the note cannot be opened.
  bool readNoteHeader(const std::string& folder, std::uint32_t noteId, NoteRecord& record);
  // Opens a window on the stored note (ShowNote without the arrivals).
  int openStoredNote(const std::string& folder, std::uint32_t noteId, int kind);

  // The notes that arrived (shown_notes_arrivals.cpp). A note filed on the
  // receiving thread is marked as arrived before its show request is
  // posted; the request then queues it, and the steps show the queue.
  void markArrived(std::uint32_t noteId);
  bool takeArrived(const std::string& folder, std::uint32_t noteId);
  void queueArrival(std::uint32_t noteId);
  void scheduleArrivalStep();
  // One bounded step over the queue: windows opened while fewer than
  // kMostOpenWindows are open, the others left waiting.
  void showArrivalsStep();
  void leaveWaiting(std::uint32_t noteId);
  // The note no longer waits (shown, or gone from the Inbox).
  void stopWaiting(const std::string& folder, std::uint32_t noteId);
  void tellWaitingChanged();
  NoteWindow* createWindow(int x, int y, int width, int height);
  void forget(NoteWindow* window);
  // Writes the window's header into its stored note with the display state.
  bool writeBackHeader(NoteWindow* window, std::uint16_t displayState);
  // Follows notes moved under open windows; the windows of notes put into
  // the Trash or destroyed close (closeDeletedNote).
  void onNotesChanged(const NotesChange& change);
  // A note put into the Trash is saved there hidden (unless that fails)
  // and its window closed; a window whose note was destroyed closes
  // without a save.
  void closeDeletedNote(NoteWindow* window);
  bool saveNoteUnlocked(NoteWindow* window);
  // Reads a whole frame (with the closing word when the sender wrote one)
  // and files it in the Inbox.
  bool receiveFrame(const platform::Socket& socket, std::chrono::milliseconds timeout, bool libraryForm);

  // A note on its way, and what the post office keeps of it meanwhile: its
  // window (null once the window has left the list), where it is stored
  // and a delivery report that came before the outcome.
  struct InFlightSend {
    std::shared_ptr<NoteSendJob> job;
    NoteWindow* window = nullptr;
    std::string folder;
    std::uint32_t noteId = 0;
    std::uint32_t created = 0;
    std::string subject;
    std::uint64_t total = 0;
    std::vector<std::uint8_t> report;
    bool reported = false;
    bool cancelled = false;
  };
  // Where workers hand their outcomes back; closed when the post office goes.
  struct SendMailbox {
    std::mutex mutex;
    CNoteManager* owner = nullptr;
    std::function<void(std::function<void()>)> post;
  };
  // Runs the job on a worker, or here without postToWindowThread; false
  // when it ended here without the note being sent.
  bool startSend(const std::shared_ptr<NoteSendJob>& job);
  void finishSend(const std::shared_ptr<NoteSendJob>& job, const SendOutcome& outcome);
  // The stored note is marked sent, when it is still the one that was sent.
  void markStoredSent(const std::string& folder, std::uint32_t noteId, std::uint32_t created);

  // A receipt filed on the receiving thread: finds the sender's copy it
  // speaks of and hands it to deliveredLate on the window thread.
  void applyReceipt(const ReceiptFacts& facts);
  // The copy (folder, id, creation time) has reached the PC after all.
  void deliveredLate(const std::string& folder, std::uint32_t noteId, std::uint32_t created,
                     const std::string& recipient);

  // One restore: the folders listed when it started and how far it went.
  struct RestoreJob {
    int displayState = kNoteShown;
    std::vector<std::string> folders;
    std::size_t folder = 0;
    bool folderListed = false;
    std::vector<std::uint32_t> ids;  // the current folder's notes, in id order
    std::size_t next = 0;
    std::size_t leftClosed = 0;
  };
  enum class RestoreStep { More, Done, Stopped };
  // A window a restore step opened and the body it takes once the step has
  // let go of the store.
  struct ReopenedBody {
    NoteWindow* window;
    std::vector<std::uint8_t> body;
  };
  // One bounded step of the first restore asked for; the windows it opened
  // take their bodies after it.
  RestoreStep restoreStep();
  RestoreStep restoreStepLocked(std::vector<ReopenedBody>& reopened);
  // Reopens one stored note for a restore; false when the restore must stop.
  bool reopenNote(compound::Storage& folder, const std::string& folderName, const NoteRecord& record,
                  std::vector<ReopenedBody>& reopened);
  void finishRestore(bool stopped);
  void scheduleRestoreStep();

  PostOfficeServices services_;
  std::vector<NoteWindow*> windows_;
  std::deque<RestoreJob> restores_;
  // Inbox ids of notes filed by the receiving threads whose show request
  // has not been handled yet.
  std::mutex arrivedMutex_;
  std::set<std::uint32_t> arrived_;
  std::deque<std::uint32_t> arrivalsToShow_;
  bool arrivalStepScheduled_ = false;
  // Inbox ids of the received notes that wait without a window, and how
  // many were left waiting since the queue was last seen to.
  std::set<std::uint32_t> waiting_;
  std::size_t leftWaiting_ = 0;
  std::vector<InFlightSend> sends_;
  std::shared_ptr<SendMailbox> mailbox_ = std::make_shared<SendMailbox>();
  bool restoreStepScheduled_ = false;
  // Expires with the post office: a step still waiting in the event loop
  // then does nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Reads a header stream whole and parses it (the post office's reader);
// false when the stream is missing, empty, too large or does not parse.
bool ReadNoteHeaderStream(compound::Storage& storage, std::uint32_t noteId, NoteRecord& record);
// Writes the header as the note's header stream (created afresh) without
// committing the folder; false on any failure.
bool WriteNoteHeaderStream(compound::Storage& storage, const NoteRecord& record);

}  // namespace quorix::client
