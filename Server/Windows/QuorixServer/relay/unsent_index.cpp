#include "Server/Windows/QuorixServer/relay/unsent_index.h"

#include <algorithm>

#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/relay/recipient_lists.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

namespace quorix::server {

namespace {

bool sameState(const platform::FileInfo& a, const platform::FileInfo& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNanos == b.modifiedNanos &&
         a.changedNanos == b.changedNanos;
}

void addWaiting(std::set<std::string>& waiting, const std::string& list) {
  // The failed lists also accept "," between names.
  std::string spaced = list;
  std::replace(spaced.begin(), spaced.end(), ',', ';');
  for (const std::string& name : splitRecipients(spaced)) waiting.insert(LowerCaseName(name));
}

bool expired(const IndexedNote& note, std::int64_t now, std::int64_t maxAge) {
  return now - static_cast<std::int64_t>(note.receiveTime) > maxAge;
}

}  // namespace

IndexedNote indexEntryOf(const MessageRecord& record, const std::string& stream, std::uint64_t recordBytes,
                         std::uint32_t origin) {
  IndexedNote note;
  note.stream = stream;
  note.body = bodyFileName(record.bodyPath);
  note.sender = record.sender;
  note.origin = origin;
  note.receiveTime = record.receiveTime;
  note.bytes = recordBytes + record.bodyLength;
  addWaiting(note.waiting, record.failedTo);
  addWaiting(note.waiting, record.failedCc);
  addWaiting(note.waiting, record.failedThird);
  return note;
}

std::optional<platform::FileInfo> UnsentIndex::stampOf(const std::string& path) {
  platform::FileInfo info;
  if (!platform::pathInfo(path, info).ok()) return std::nullopt;
  return info;
}

bool UnsentIndex::describes(const std::string& path) const {
  const std::optional<platform::FileInfo> now = stampOf(path);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!known_ || path != path_) return false;
  // No file and an empty index agree.
  if (!now) return stamp_.inode == 0 && notes_.empty() && unreadStreams_ == 0;
  return sameState(*now, stamp_);
}

void UnsentIndex::count(std::map<std::uint32_t, Tally>& tallies, std::uint32_t origin, std::uint64_t bytes,
                        bool add) {
  if (origin == 0) return;
  Tally& tally = tallies[origin];
  if (add) {
    tally.bytes += bytes;
    ++tally.notes;
    return;
  }
  tally.bytes -= std::min(bytes, tally.bytes);
  if (tally.notes > 0) --tally.notes;
  if (tally.notes == 0) tallies.erase(origin);
}

void UnsentIndex::putLocked(IndexedNote note) {
  storedBytes_ += note.bytes;
  count(storedByOrigin_, note.origin, note.bytes, true);
  byBody_[note.body] = note.stream;
  std::string stream = note.stream;
  notes_[stream] = std::move(note);
}

void UnsentIndex::eraseLocked(std::map<std::string, IndexedNote>::iterator found) {
  storedBytes_ -= found->second.bytes;
  count(storedByOrigin_, found->second.origin, found->second.bytes, false);
  forgetBodyLocked(found->second);
  notes_.erase(found);
}

void UnsentIndex::replace(const std::string& path, std::vector<IndexedNote> notes, std::uint64_t unreadBytes,
                          std::uint32_t unreadStreams) {
  const std::optional<platform::FileInfo> now = stampOf(path);
  std::lock_guard<std::mutex> lock(mutex_);
  notes_.clear();
  byBody_.clear();
  storedBytes_ = 0;
  storedByOrigin_.clear();
  for (IndexedNote& note : notes) putLocked(std::move(note));
  unreadBytes_ = unreadBytes;
  unreadStreams_ = unreadStreams;
  path_ = path;
  stamp_ = now.value_or(platform::FileInfo{});
  known_ = true;
}

void UnsentIndex::forgetBodyLocked(const IndexedNote& note) {
  // Records that share a body file (never written so, but readable) each
  // keep the name of the last one indexed.
  const auto found = byBody_.find(note.body);
  if (found != byBody_.end() && found->second == note.stream) byBody_.erase(found);
}

void UnsentIndex::put(IndexedNote note) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const auto found = notes_.find(note.stream); found != notes_.end()) eraseLocked(found);
  putLocked(std::move(note));
}

void UnsentIndex::remove(const std::string& stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = notes_.find(stream);
  if (found != notes_.end()) eraseLocked(found);
}

void UnsentIndex::stamp(const std::string& path) {
  const std::optional<platform::FileInfo> now = stampOf(path);
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = path;
  stamp_ = now.value_or(platform::FileInfo{});
}

void UnsentIndex::forget() {
  std::lock_guard<std::mutex> lock(mutex_);
  known_ = false;
}

std::optional<IndexedNote> UnsentIndex::findByBody(const std::string& body) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = byBody_.find(body);
  if (found == byBody_.end()) return std::nullopt;
  return notes_.at(found->second);
}

std::uint32_t UnsentIndex::originOf(const std::string& body) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = byBody_.find(body);
  return found == byBody_.end() ? 0 : notes_.at(found->second).origin;
}

std::vector<IndexedNote> UnsentIndex::notesFor(const std::string& pcName, std::int64_t now, std::int64_t maxAge) {
  const std::string pc = LowerCaseName(pcName);
  std::vector<IndexedNote> found;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [stream, note] : notes_) {
    if (note.waiting.count(pc) == 0 || expired(note, now, maxAge)) continue;
    if (const auto delivering = delivering_.find(note.body); delivering != delivering_.end()) {
      delivering->second.insert(pc);
      continue;
    }
    found.push_back(note);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const IndexedNote& a, const IndexedNote& b) { return a.receiveTime < b.receiveTime; });
  return found;
}

UnsentIndex::Need UnsentIndex::needFor(const std::string& path, const std::string& pcName, std::int64_t now,
                                       std::int64_t maxAge) const {
  if (!describes(path)) return Need::Unknown;
  const std::string pc = LowerCaseName(pcName);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [stream, note] : notes_) {
    if (expired(note, now, maxAge)) return Need::Pass;
    if (note.waiting.count(pc) != 0 && delivering_.count(note.body) == 0) return Need::Pass;
  }
  return Need::Nothing;
}

void UnsentIndex::beginDelivery(const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  delivering_[body];
}

std::set<std::string> UnsentIndex::endDelivery(const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::set<std::string> wanted;
  if (const auto found = delivering_.find(body); found != delivering_.end()) {
    wanted = std::move(found->second);
    delivering_.erase(found);
  }
  return wanted;
}

UnsentIndex::Usage UnsentIndex::usageLocked(std::uint32_t origin) const {
  Usage usage;
  usage.bytes = storedBytes_ + unreadBytes_ + reserved_.bytes;
  usage.notes = notes_.size() + unreadStreams_ + reserved_.notes;
  if (origin == 0) return usage;
  for (const std::map<std::uint32_t, Tally>* tallies : {&storedByOrigin_, &reservedByOrigin_}) {
    if (const auto found = tallies->find(origin); found != tallies->end()) {
      usage.originBytes += found->second.bytes;
      usage.originNotes += found->second.notes;
    }
  }
  return usage;
}

UnsentIndex::Usage UnsentIndex::usage(std::uint32_t origin) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return usageLocked(origin);
}

std::uint64_t UnsentIndex::arrivingLocked() const {
  // What they wrote is gone from the disk's free space already.
  std::uint64_t arriving = 0;
  for (const auto& [other, reservation] : reservations_) {
    arriving += reservation.bytes - std::min(reservation.written, reservation.bytes);
  }
  return arriving;
}

RoomRefusal UnsentIndex::reserve(const ServerSettings& settings, std::uint32_t origin, std::uint64_t bytes,
                                 const std::optional<DiskSpace>& disk, std::uint64_t margin, std::uint64_t& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Usage usage = usageLocked(origin);
  if (usage.notes >= settings.unsentStoreMaxNotes) return RoomRefusal::Notes;
  if (usage.bytes + bytes > settings.unsentStoreMaxBytes) return RoomRefusal::Size;
  if (origin != 0 && (usage.originBytes + bytes > settings.unsentStoreSenderMaxBytes ||
                      usage.originNotes >= unsentSenderNoteShare(settings))) {
    return RoomRefusal::Share;
  }
  if (disk) {
    const std::uint64_t arriving = arrivingLocked();
    if (disk->available < margin || disk->available - margin < arriving + bytes) return RoomRefusal::Disk;
  }
  id = nextReservation_++;
  reservations_[id] = Reservation{origin, bytes};
  reserved_.bytes += bytes;
  ++reserved_.notes;
  count(reservedByOrigin_, origin, bytes, true);
  return RoomRefusal::None;
}

bool UnsentIndex::reserveTransit(std::uint32_t origin, std::uint64_t bytes, const std::optional<DiskSpace>& disk,
                                 std::uint64_t margin, std::uint64_t& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (disk) {
    // Half the store's margin stays free whatever these bodies take.
    const std::uint64_t keep = margin - margin / 2;
    if (disk->available < keep || disk->available - keep < arrivingLocked() + bytes) return false;
  }
  id = nextReservation_++;
  reservations_[id] = Reservation{origin, bytes, 0, true};
  return true;
}

void UnsentIndex::wrote(std::uint64_t id, std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const auto found = reservations_.find(id); found != reservations_.end()) found->second.written += bytes;
}

void UnsentIndex::release(std::uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = reservations_.find(id);
  if (found == reservations_.end()) return;
  const Reservation& reservation = found->second;
  if (!reservation.transit) {
    reserved_.bytes -= reservation.bytes;
    --reserved_.notes;
    count(reservedByOrigin_, reservation.origin, reservation.bytes, false);
  }
  reservations_.erase(found);
}

}  // namespace quorix::server
