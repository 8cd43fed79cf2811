// One note window as the post office sees it: the note's record and
// recipients, the marks that decide saving (stored, modified), the send
// state and what a reply, a forward and a send outcome do to the note. The
// on-screen window (the Qt note window, or a fake in tests) supplies the
// drawing and the body through the virtual operations.
//
// Marks: a new note, a reply and a forward start not stored and modified; a
// note opened from the store starts stored and not modified. The body's own
// modified state joins the window's when the post office saves.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Client/Quorix/notes/note_address_record.h"
#include "Client/Quorix/notes/note_record.h"
#include "Platform/compound/compound.h"

namespace quorix::client {

class CNoteManager;

// A position the window system chooses (the system's default place).
inline constexpr int kDefaultPosition = INT_MIN;

struct NoteRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Send states: idle, the two frames of the animation, delivered, failed.
enum SendState : int { kSendIdle = 0, kSending1 = 1, kSending2 = 2, kDelivered = 3, kSendFailed = 4 };
// Compose modes: a reply or a forward being written.
inline constexpr int kComposeReply = 1;
inline constexpr int kComposeForward = 2;

// The animation's next frame: 0 or 2 go to 1, 1 goes to 2, anything else to 0.
int nextSendFrame(int state);
// Steps of 200 ms, counted from the moment the server has the whole note,
// after which a send without a report counts as failed.
inline constexpr int kSendAnimationSteps = 600;
inline constexpr int kSendAnimationStepMs = 200;

// "pc7" -> "Pc7": the sender's name as notes show it.
std::string capitalisedName(const std::string& name);

class NoteWindow {
 public:
  explicit NoteWindow(CNoteManager* manager) : manager_(manager) {}
  virtual ~NoteWindow() = default;
  NoteWindow(const NoteWindow&) = delete;
  NoteWindow& operator=(const NoteWindow&) = delete;

  // --- supplied by the on-screen window ---
  // Creates the window (x, y may be kDefaultPosition); false when it cannot.
  virtual bool Create(int x, int y, int width, int height) = 0;
  virtual bool windowCreated() const = 0;
  virtual NoteRect windowRect() const = 0;
  virtual bool visible() const = 0;
  // Brings the window above others without keeping it there.
  virtual void RaiseNote() = 0;
  // The note the user just asked for: in front of every other note, those
  // that stay on top included, active, ready to type in.
  virtual void BringToFront() { RaiseNote(); }
  // Closes the window; the object frees itself afterwards (never at once,
  // so a window may ask for its own end from one of its handlers).
  virtual void DestroyWindow() = 0;
  // Replaces the body with the rich text (the body stream's bytes, which
  // the window keeps while it reads them rather than copying them); false
  // when it cannot. A long body may go on being read after this returns.
  virtual bool LoadBody(std::vector<std::uint8_t> body) = 0;
  // Writes the body's rich text at the stream's position.
  virtual bool WriteBody(compound::Stream& body) = 0;
  virtual bool hasBody() const = 0;
  virtual bool bodyModified() const = 0;
  virtual void setBodyModified(bool modified) = 0;
  // Inserts text at the very start of the body (read-only lifted first).
  virtual void insertAtBodyStart(const std::string& text) = 0;
  virtual void setBodyReadOnly(bool readOnly) = 0;
  // Look, caption and placing follow the record (after SetRecord).
  virtual void applyRecord() = 0;
  // The send state or the failed lists changed: redraw what shows them.
  virtual void sendStateChanged() = 0;
  virtual void startAnimation() = 0;
  // The note moved to another folder or id under the window.
  virtual void placeChanged() {}
  virtual void stopAnimation() = 0;

  // --- the note's logic ---
  // Takes a copy of the record and applies it.
  void SetRecord(const NoteRecord& record);
  // Streams the body out when the note or the body is modified; true when
  // nothing had to be written or all was written.
  bool SaveBody(compound::Stream& body);
  // Adds the body's modified state to the window's.
  void CollectModified();
  // Reply and forward drafts (the window holds a copy of the source note).
  void Reply(bool toAll);
  void Forward();
  void StartSendAnimation();
  // The note's bytes are on their way: the body can no longer change and
  // the animation shows it, however long the bytes take.
  void SendStarted();
  // One animation step (every 200 ms while sending).
  void animationStep();
  // The delivery report's outcome; hides the note when it was to be hidden
  // after a send without failures.
  void ShowSendResult(const std::string& failedTo, const std::string& failedCc, const std::string& failedThird);
  // The note did not reach the server: failed for everyone ("All"), and
  // open for changes and another send again.
  void SendFailed();
  // The server has the whole note; the report is awaited from now on.
  void MarkSent();
  // A receipt says the note has reached the PC after all: the PC leaves the
  // failed lists, and a note that failed for nobody else shows delivered.
  void DeliveredTo(const std::string& recipient);
  // Tells the person why the note did not go (a message box).
  virtual void tellSendFailed(const std::string& text);

  NoteRecord record;
  NoteAddressRecord address;
  bool modified = true;
  bool stored = false;
  int sendState = kSendIdle;
  // The note's bytes are on their way to the server.
  bool sending = false;
  bool hideAfterSuccess = false;
  int composeMode = 0;
  int animationSteps = 0;

 protected:
  CNoteManager* manager() const { return manager_; }

 private:
  CNoteManager* manager_;
};

// Makes the post office's windows.
class NoteWindowFactory {
 public:
  virtual ~NoteWindowFactory() = default;
  virtual NoteWindow* CreateNoteWindow(CNoteManager& manager) = 0;
};

}  // namespace quorix::client
