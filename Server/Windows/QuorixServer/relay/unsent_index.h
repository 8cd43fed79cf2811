// What the undelivered-note store holds, in memory: one entry per stored
// note (its stream, its body file, its sender, the address it came from,
// its size with its body, and the PCs still waiting for it), the notes
// being delivered right now, and the room set aside for notes still
// arriving. Announcements ask it whether a PC has notes waiting without
// reading the store; the bounds of the store are checked against it.
//
// The index describes the store file as this process last wrote or read
// it: it keeps the file's stamp (which file it is and when it last changed)
// and counts as stale when the file on disk has another one, for instance
// one that another program or a restored copy put there. A stale index is
// built again from the store, under the store's busy mark, before it is
// used for a change of the store.
//
// Entries change only under the store's busy mark; the queries and the
// reservations may be made from any thread (the index has a lock of its
// own, held only for a moment).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/files/file_io.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/relay/message_record.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"

namespace quorix::server {

struct IndexedNote {
  std::string stream;             // the stream's name in the store
  std::string body;               // the body file's name
  std::string sender;
  std::uint32_t origin = 0;       // the peer address it came from (host order); 0 when not known
  std::uint32_t receiveTime = 0;
  std::uint64_t bytes = 0;        // its record and its body
  std::set<std::string> waiting;  // the PCs of its failed lists, lower case
};

// The entry of a note stored under this stream name.
IndexedNote indexEntryOf(const MessageRecord& record, const std::string& stream, std::uint64_t recordBytes,
                         std::uint32_t origin);

// Why a note cannot have room in the store; InFlight: nor among the notes
// on their way through the server (notes_in_flight.h).
enum class RoomRefusal { None, Notes, Size, Share, Disk, InFlight };

class UnsentIndex {
 public:
  // --- Under the store's busy mark.
  // Whether the index describes the store file at path as it is now.
  bool describes(const std::string& path) const;
  // Replaces every entry: the store at path was read whole; unread streams
  // (records that cannot be decoded) count with their own sizes.
  void replace(const std::string& path, std::vector<IndexedNote> notes, std::uint64_t unreadBytes,
               std::uint32_t unreadStreams);
  void put(IndexedNote note);
  void remove(const std::string& stream);
  // The store at path was written by this process: the index matches it.
  void stamp(const std::string& path);
  // The index no longer knows what the store holds (a write that failed
  // part-way): it is built again before its next use.
  void forget();
  std::optional<IndexedNote> findByBody(const std::string& body) const;
  // The stored notes for the PC, oldest first: not expired at now, not in
  // delivery (each of those is marked as wanted by the PC instead).
  std::vector<IndexedNote> notesFor(const std::string& pcName, std::int64_t now, std::int64_t maxAge);
  // The origin known for a body file, 0 when none.
  std::uint32_t originOf(const std::string& body) const;

  // --- From any thread.
  enum class Need { Nothing, Pass, Unknown };
  // Whether an announcement of the PC calls for a forwarding pass: a note
  // waits for it, or a note has expired; Unknown while the index does not
  // describe the store file at path.
  Need needFor(const std::string& path, const std::string& pcName, std::int64_t now, std::int64_t maxAge) const;

  // A note being delivered right now: forwarding passes leave it alone.
  void beginDelivery(const std::string& body);
  // Its delivery ended: the PCs whose passes left it alone meanwhile.
  std::set<std::string> endDelivery(const std::string& body);

  // Sets room aside for a note of bytes (its record and its body) from the
  // origin, when the bounds of settings and the disk (keeping margin free)
  // allow it. The reservation id, or the refusal.
  // The bounds of the store count a note's room whole until it is stored
  // or dropped; the disk, whose free space already lacks what a note has
  // written of its body, counts only the part of the room not yet written.
  RoomRefusal reserve(const ServerSettings& settings, std::uint32_t origin, std::uint64_t bytes,
                      const std::optional<DiskSpace>& disk, std::uint64_t margin, std::uint64_t& id);
  // Sets room aside for the body of bytes of a note the store has no room
  // for, read all the same for the PCs that run: its body stays in the
  // store folder only until its deliveries end. Such bodies take on the
  // disk at most half of the margin the store keeps free, and count against
  // none of the store's own bounds (the notes on their way bound them,
  // notes_in_flight.h). True and the reservation id; false when the disk
  // has no room for it.
  bool reserveTransit(std::uint32_t origin, std::uint64_t bytes, const std::optional<DiskSpace>& disk,
                      std::uint64_t margin, std::uint64_t& id);
  // bytes more of the note with this room are on the disk.
  void wrote(std::uint64_t id, std::uint64_t bytes);
  void release(std::uint64_t id);

  struct Usage {
    std::uint64_t bytes = 0;  // stored and set aside
    std::uint64_t notes = 0;
    std::uint64_t originBytes = 0;
    std::uint64_t originNotes = 0;
  };
  Usage usage(std::uint32_t origin) const;

 private:
  struct Reservation {
    std::uint32_t origin = 0;
    std::uint64_t bytes = 0;
    std::uint64_t written = 0;  // of bytes, on the disk already
    bool transit = false;       // a body read without room in the store
  };
  // Bytes and notes, counted as they come and go, so that a bound is
  // checked without a walk over the store.
  struct Tally {
    std::uint64_t bytes = 0;
    std::uint64_t notes = 0;
  };
  static void count(std::map<std::uint32_t, Tally>& tallies, std::uint32_t origin, std::uint64_t bytes, bool add);

  static std::optional<platform::FileInfo> stampOf(const std::string& path);
  Usage usageLocked(std::uint32_t origin) const;
  void putLocked(IndexedNote note);
  void eraseLocked(std::map<std::string, IndexedNote>::iterator found);
  // What the notes still arriving will take of the disk and have not written yet.
  std::uint64_t arrivingLocked() const;
  void forgetBodyLocked(const IndexedNote& note);

  mutable std::mutex mutex_;
  bool known_ = false;
  std::string path_;
  platform::FileInfo stamp_;
  std::map<std::string, IndexedNote> notes_;  // by stream name
  std::map<std::string, std::string> byBody_;  // body file name -> stream name
  std::uint64_t storedBytes_ = 0;
  std::uint64_t unreadBytes_ = 0;
  std::uint32_t unreadStreams_ = 0;
  std::map<std::string, std::set<std::string>> delivering_;  // body -> PCs that wanted it meanwhile
  std::map<std::uint64_t, Reservation> reservations_;
  std::uint64_t nextReservation_ = 1;
  // Of the stored notes, per origin (none for origin 0); of the room set
  // aside in the store (not for bodies outside it), in all and per origin.
  std::map<std::uint32_t, Tally> storedByOrigin_;
  Tally reserved_;
  std::map<std::uint32_t, Tally> reservedByOrigin_;
};

// The room one arriving note holds until it is stored or dropped: room in
// the store, or, for a note the store has no room for, room for its body
// while it is delivered. Released when this goes out of scope. It also
// tells why the store had no room, when it had none.
class StoreRoom {
 public:
  enum class Kind { Store, Transit };

  StoreRoom() = default;
  StoreRoom(UnsentIndex& index, std::uint64_t id, Kind kind = Kind::Store) : index_(&index), id_(id), kind_(kind) {}
  ~StoreRoom() { release(); }
  StoreRoom(StoreRoom&& other) noexcept
      : index_(other.index_), id_(other.id_), kind_(other.kind_), refusal_(other.refusal_) {
    other.index_ = nullptr;
  }
  StoreRoom& operator=(StoreRoom&& other) noexcept {
    if (this != &other) {
      release();
      index_ = other.index_;
      id_ = other.id_;
      kind_ = other.kind_;
      refusal_ = other.refusal_;
      other.index_ = nullptr;
    }
    return *this;
  }
  StoreRoom(const StoreRoom&) = delete;
  StoreRoom& operator=(const StoreRoom&) = delete;

  void release() {
    if (index_) index_->release(id_);
    index_ = nullptr;
  }
  // Whether room is set aside in the store.
  bool held() const { return index_ != nullptr && kind_ == Kind::Store; }
  // Whether room is set aside for the body of a note the store has no room for.
  bool inTransit() const { return index_ != nullptr && kind_ == Kind::Transit; }
  // Why the store had no room for the note; None when it had, or was not asked.
  RoomRefusal refusal() const { return refusal_; }
  void setRefusal(RoomRefusal refusal) { refusal_ = refusal; }
  // bytes more of the note are on the disk.
  void wrote(std::uint64_t bytes) {
    if (index_) index_->wrote(id_, bytes);
  }

 private:
  UnsentIndex* index_ = nullptr;
  std::uint64_t id_ = 0;
  Kind kind_ = Kind::Store;
  RoomRefusal refusal_ = RoomRefusal::None;
};

}  // namespace quorix::server
