#include "Client/Quorix/reminders/reminder_store.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Client/Quorix/records/element_names.h"
#include "Platform/files/file_io.h"

namespace quorix::reminders {

namespace compound = quorix::compound;
using compound::Access;
using compound::CreateMode;
using compound::Result;
using compound::Storage;
using compound::Stream;
using quorix::client::AnsiToWide;
using quorix::client::WideToAnsi;
using store_code::kOpened, store_code::kClosed, store_code::kTypeAdded, store_code::kTypeModified,
    store_code::kTypeDeleted, store_code::kTypesListed, store_code::kReminderAdded, store_code::kReminderModified,
    store_code::kReminderDeleted, store_code::kRemindersRead, store_code::kListFreed, store_code::kTypeFound,
    store_code::kTypeStorageDeleted, store_code::kOutOfMemory, store_code::kAlreadyOpen, store_code::kCannotOpen,
    store_code::kNotOpen, store_code::kTypeExists, store_code::kAddTypeFailed, store_code::kModifyTypeFailed,
    store_code::kDeleteTypeFailed, store_code::kNoSuchType, store_code::kListTypesFailed,
    store_code::kAddReminderFailed, store_code::kModifyReminderFailed, store_code::kDeleteReminderFailed,
    store_code::kReadRemindersFailed, store_code::kNoSuchReminder, store_code::kFindTypeFailed,
    store_code::kDeleteTypeStorageFailed;

namespace {

const std::u16string kTypesStorage = u"ReminderTypes";
const std::u16string kDataStorage = u"RemindersData";

// Names compare after lower-casing each byte (the C locale's lower-casing,
// so letters outside ASCII compare as they are).
std::string lowerCased(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Result openOrCreateStorage(Storage& parent, const std::u16string& name, Storage& out) {
  Result result = parent.openStorage(name, Access::readWrite, out);
  if (result == Result::notFound) result = parent.createStorage(name, CreateMode::failIfExists, out);
  return result;
}

// Reads the record at the start of a stream. A stream may be longer than its
// record (a rewrite does not shorten it); a record never passes 65,535 bytes,
// so no more than that is read whatever size the stream announces.
Result readRecordBytes(Storage& storage, const std::u16string& name, std::vector<std::uint8_t>& out) {
  Stream stream;
  Result result = storage.openStream(name, Access::read, stream);
  if (result != Result::ok) return result;
  compound::ElementInfo info;
  result = stream.stat(info);
  if (result != Result::ok) return result;
  const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(info.size, kMaxPackedRecordBytes));
  out.assign(size, 0);
  std::size_t done = 0;
  result = stream.read(out.data(), size, done);
  if (result != Result::ok) return result;
  if (done != size) return Result::corrupt;
  return Result::ok;
}

// Writes the packed record from the stream's first byte. The stream is not
// shortened: bytes past the record stay and are ignored by the reader.
Result writeRecordBytes(Stream& stream, const std::vector<std::uint8_t>& bytes) {
  Result result = stream.seek(0, compound::SeekOrigin::begin);
  if (result != Result::ok) return result;
  std::size_t done = 0;
  result = stream.write(bytes.data(), bytes.size(), done);
  if (result != Result::ok) return result;
  return done == bytes.size() ? Result::ok : Result::ioError;
}

bool validFileName(const char* name) {
  if (name == nullptr) return false;
  const std::string text(name);
  if (text.empty() || text.size() > kMaxReminderFileName) return false;
  if (text == "." || text == "..") return false;
  return text.find_first_of("/\\") == std::string::npos;
}

compound::FileOptions storeOptions() {
  compound::FileOptions options;
  // Transacted, so that an operation that fails half-way can drop what it
  // changed; each successful operation commits, which writes the file at
  // once as direct mode would.
  options.transacted = true;
  return options;
}

}  // namespace

CReminderStore::CReminderStore(std::string workingDirectory, const platform::Clock& clock)
    : workingDirectory_(std::move(workingDirectory)), clock_(clock) {}

CReminderStore::~CReminderStore() = default;

int CReminderStore::Open(const char* fileName) {
  if (root_) return kAlreadyOpen;
  if (!validFileName(fileName)) return kCannotOpen;
  std::string path = workingDirectory_.empty() ? std::string(fileName) : workingDirectory_ + "/" + fileName;
  Storage root;
  Result result = compound::openFile(path, Access::readWrite, root, storeOptions());
  // A damaged file is kept, whole, under another name and an empty store
  // starts; one open elsewhere is reported and left alone.
  if (result == Result::corrupt) {
    if (!moveAside(path)) return kCannotOpen;
    result = Result::fileNotFound;
  }
  if (result == Result::fileNotFound) {
    result = compound::createFile(path, CreateMode::failIfExists, root, storeOptions());
  }
  if (result != Result::ok) return kCannotOpen;
  for (const std::u16string& name : {kTypesStorage, kDataStorage}) {
    Storage storage;
    if (openOrCreateStorage(root, name, storage) != Result::ok) return kCannotOpen;
  }
  if (root.commit() != Result::ok) return kCannotOpen;
  root_ = std::move(root);
  path_ = std::move(path);
  return kOpened;
}

bool CReminderStore::moveAside(const std::string& path) {
  for (int n = 1; n <= 99; ++n) {
    const std::string aside = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
    const platform::FileStatus moved = platform::renameWithoutReplacing(path, aside);
    if (moved.ok()) {
      damagedNote_ = aside;
      return true;
    }
    if (moved.code != platform::FileCode::AlreadyExists) return false;
  }
  return false;
}

std::string CReminderStore::TakeDamagedFileNote() { return std::exchange(damagedNote_, std::string()); }

std::vector<UnreadableRecord> CReminderStore::TakeUnreadableRecords() {
  return std::exchange(unreadableToReport_, std::vector<UnreadableRecord>());
}

void CReminderStore::noteUnreadable(const std::u16string& typeElement, const std::u16string& reminderElement,
                                    UnreadableRecord record) {
  if (!unreadableNoted_.emplace(typeElement, reminderElement).second) return;
  const auto numberOf = [](const std::u16string& element, auto parse) {
    std::string name;
    WideToAnsi(element, name);
    std::uint32_t number = 0;
    return parse(name, &number) == 1 ? number : 0u;
  };
  record.typeNumber = numberOf(typeElement, quorix::client::ParseElementId);
  record.reminderNumber =
      reminderElement.empty() ? 0u : numberOf(reminderElement, quorix::client::ParseReminderElementId);
  unreadableToReport_.push_back(std::move(record));
}

int CReminderStore::Compact(const char* fileName) {
  if (root_) return kAlreadyOpen;
  if (!validFileName(fileName)) return 0;
  const auto inWorkingDirectory = [this](const std::string& name) {
    return workingDirectory_.empty() ? name : workingDirectory_ + "/" + name;
  };
  const std::string path = inWorkingDirectory(fileName);
  const std::string temporary = inWorkingDirectory(kCompactionFileName);
  {
    Storage source;
    if (compound::openFile(path, Access::read, source) != Result::ok) return 0;
    std::uint64_t room = 0;
    platform::FileInfo file;
    if (source.freeRoom(room) != Result::ok || !platform::pathInfo(path, file).ok()) return 0;
    if (room < kCompactionMinimumRoom || room < file.size / 4) return kOpened;
    Storage copy;
    if (compound::createFile(temporary, CreateMode::replace, copy) != Result::ok) return 0;
    if (source.copyTo(copy) != Result::ok || copy.commit() != Result::ok) {
      copy.release();
      (void)platform::removeFile(temporary);
      return 0;
    }
  }
  // The copy is written and synced; one rename puts it in the file's place,
  // so a failure at any point leaves one whole file under the name.
  if (!platform::renameFile(temporary, path).ok()) {
    (void)platform::removeFile(temporary);
    return 0;
  }
  return kOpened;
}

int CReminderStore::Close() {
  if (!root_) return kNotOpen;
  root_.commit();  // every operation has committed already; nothing is pending
  root_.release();
  path_.clear();
  return kClosed;
}

void CReminderStore::reopenAfterFailure() {
  // Releasing a transacted root without a commit drops its changes; the file
  // on disk still holds the last committed state.
  root_.release();
  Storage root;
  if (compound::openFile(path_, Access::readWrite, root, storeOptions()) == Result::ok) {
    root_ = std::move(root);
  } else {
    path_.clear();  // the store is closed; operations answer "no file open"
  }
}

template <typename Body>
int CReminderStore::guarded(Body&& body) {
  int code = body();  // the body's handles are released when it returns
  if (!root_) return code;
  if (code < 0 || commitFailed_) {
    if (commitFailed_ || root_.revert() != Result::ok) reopenAfterFailure();
  }
  commitFailed_ = false;
  return code;
}

bool CReminderStore::commitChanges() {
  if (root_.commit() == Result::ok) return true;
  commitFailed_ = true;
  return false;
}

CReminderStore::Walk CReminderStore::findTypeIn(Storage& types, const std::string& lowerName, TypeMatch& match,
                                                TypeList* all) {
  std::vector<compound::ElementInfo> elements;
  if (types.enumerate(elements) != Result::ok) return Walk::failed;
  for (const compound::ElementInfo& element : elements) {
    // A type that cannot be read is passed over: the others stay usable.
    std::vector<std::uint8_t> bytes;
    ReminderTypeRecord record;
    std::size_t offset = 0;
    if (element.type != compound::ElementType::stream || readRecordBytes(types, element.name, bytes) != Result::ok ||
        ReadTypeRecord(bytes, record, offset) != RecordCodecResult::Ok) {
      noteUnreadable(element.name, {}, {});
      continue;
    }
    if (all != nullptr) {
      all->push_back(std::make_unique<ReminderTypeRecord>(record));
      continue;
    }
    if (lowerCased(record.name) == lowerName) {
      match.elementName = element.name;
      match.record = std::move(record);
      return Walk::found;
    }
  }
  return Walk::notFound;
}

int CReminderStore::findType(const ReminderTypeRecord* type, std::string& elementName, std::string* storedName) {
  if (type == nullptr || !root_) return kFindTypeFailed;
  Storage types;
  if (root_.openStorage(kTypesStorage, Access::readWrite, types) != Result::ok) return kFindTypeFailed;
  TypeMatch match;
  switch (findTypeIn(types, lowerCased(type->name), match, nullptr)) {
    case Walk::found:
      WideToAnsi(match.elementName, elementName);
      if (storedName != nullptr) *storedName = match.record.name;
      return kTypeFound;
    case Walk::notFound:
      return kNoSuchType;
    case Walk::failed:
      break;
  }
  return kFindTypeFailed;
}

int CReminderStore::FindTypeId(const ReminderTypeRecord* type, std::string* elementName) {
  if (elementName == nullptr) return kFindTypeFailed;
  return guarded([&] { return findType(type, *elementName); });
}

int CReminderStore::AddType(const ReminderTypeRecord* type) {
  if (type == nullptr) return kAddTypeFailed;
  if (!root_) return kNotOpen;
  return guarded([&] {
    Storage types;
    if (openOrCreateStorage(root_, kTypesStorage, types) != Result::ok) return kAddTypeFailed;
    TypeMatch match;
    Walk walk = findTypeIn(types, lowerCased(type->name), match, nullptr);
    if (walk == Walk::failed) return kAddTypeFailed;
    if (walk == Walk::found) return kTypeExists;
    std::uint32_t number = 0;
    if (quorix::client::NextElementId(&types, &number) != 1 || number > 0xFFFF) return kAddTypeFailed;
    ReminderTypeRecord record;
    record.id = static_cast<std::uint16_t>(number);
    record.reserved1 = 1;
    record.reserved2 = 0;
    record.reserved3 = 0;
    record.name = type->name;
    std::vector<std::uint8_t> bytes;
    if (WriteTypeRecord(record, bytes) != RecordCodecResult::Ok) return kAddTypeFailed;
    std::u16string name;
    if (quorix::client::MakeElementName(number, name) != 1) return kAddTypeFailed;
    Stream stream;
    if (types.createStream(name, CreateMode::replace, stream) != Result::ok) return kAddTypeFailed;
    if (writeRecordBytes(stream, bytes) != Result::ok) return kAddTypeFailed;
    stream.release();
    types.release();
    return commitChanges() ? kTypeAdded : kAddTypeFailed;
  });
}

int CReminderStore::ModifyType(const ReminderTypeRecord* oldType, const ReminderTypeRecord* newType) {
  if (oldType == nullptr || newType == nullptr) return kModifyTypeFailed;
  if (!root_) return kNotOpen;
  return guarded([&] {
    Storage types;
    if (root_.openStorage(kTypesStorage, Access::readWrite, types) != Result::ok) return kModifyTypeFailed;
    TypeMatch match;
    Walk walk = findTypeIn(types, lowerCased(oldType->name), match, nullptr);
    if (walk == Walk::failed) return kModifyTypeFailed;
    if (walk == Walk::notFound) return kNoSuchType;
    const std::string oldName = match.record.name;
    // A rename onto another type's name would hide one of the two types (and
    // its reminders) behind the other: refused like a duplicate AddType.
    TypeMatch other;
    Walk clash = findTypeIn(types, lowerCased(newType->name), other, nullptr);
    if (clash == Walk::failed) return kModifyTypeFailed;
    if (clash == Walk::found && other.elementName != match.elementName) return kTypeExists;
    match.record.name = newType->name;
    std::vector<std::uint8_t> bytes;
    if (WriteTypeRecord(match.record, bytes) != RecordCodecResult::Ok) return kModifyTypeFailed;
    Stream stream;
    if (types.openStream(match.elementName, Access::readWrite, stream) != Result::ok) return kModifyTypeFailed;
    if (writeRecordBytes(stream, bytes) != Result::ok) return kModifyTypeFailed;
    stream.release();
    types.release();
    if (!commitChanges()) return kModifyTypeFailed;
    // Queued copies follow the new name, so their count finds the type.
    renamePendingType(oldName, newType->name);
    return kTypeModified;
  });
}

int CReminderStore::DeleteType(const ReminderTypeRecord* type) {
  if (type == nullptr) return kDeleteTypeFailed;
  return guarded([&] {
    std::string elementName;
    std::string storedName;
    int found = findType(type, elementName, &storedName);
    if (found == kNoSuchType) return kNoSuchType;
    if (found != kTypeFound) return kDeleteTypeFailed;
    std::u16string name;
    AnsiToWide(elementName, name);
    // The type's stream and its storage of reminders go in one commit, so a
    // failure leaves both, never a type without reminders or the reverse.
    Storage types;
    if (root_.openStorage(kTypesStorage, Access::readWrite, types) != Result::ok) return kDeleteTypeFailed;
    if (types.destroyElement(name) != Result::ok) return kDeleteTypeFailed;
    types.release();
    Storage data;
    if (openOrCreateStorage(root_, kDataStorage, data) != Result::ok) return kDeleteTypeFailed;
    Result destroyed = data.destroyElement(name);
    // A type under which no reminder was ever stored has no storage.
    if (destroyed != Result::ok && destroyed != Result::notFound) return kDeleteTypeFailed;
    data.release();
    if (!commitChanges()) return kDeleteTypeFailed;
    // Its reminders are gone: none of them may still go off.
    dropPendingOfType(storedName);
    return kTypeDeleted;
  });
}

int CReminderStore::DeleteTypeStorage(const std::string& elementName) {
  if (!root_) return kDeleteTypeStorageFailed;
  return guarded([&] {
    std::u16string name;
    AnsiToWide(elementName, name);
    Storage data;
    if (openOrCreateStorage(root_, kDataStorage, data) != Result::ok) return kDeleteTypeStorageFailed;
    if (data.destroyElement(name) != Result::ok) return kDeleteTypeStorageFailed;
    data.release();
    return commitChanges() ? kTypeStorageDeleted : kDeleteTypeStorageFailed;
  });
}

int CReminderStore::ListTypes(TypeList* list) {
  if (list == nullptr) return kListTypesFailed;
  if (!root_) return kNotOpen;
  return guarded([&] {
    Storage types;
    if (openOrCreateStorage(root_, kTypesStorage, types) != Result::ok) return kListTypesFailed;
    TypeMatch unused;
    try {
      if (findTypeIn(types, {}, unused, list) == Walk::failed) return kListTypesFailed;
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
    types.release();
    return commitChanges() ? kTypesListed : kListTypesFailed;
  });
}

int CReminderStore::FreeTypeList(TypeList* list) {
  if (list == nullptr) return kListFreed;
  while (!list->empty()) list->pop_back();
  return kListFreed;
}

int CReminderStore::FreeReminderList(ReminderList* list) {
  if (list == nullptr) return kListFreed;
  while (!list->empty()) list->pop_back();
  return kListFreed;
}

Result CReminderStore::openTypeStorage(const std::string& typeElement, bool createData, Storage& data,
                                       Storage& typeStorage) {
  std::uint32_t number = 0;
  if (quorix::client::ParseElementId(typeElement, &number) != 1) return Result::corrupt;
  std::u16string name;
  if (quorix::client::MakeTypeStorageName(number, name) != 1) return Result::corrupt;
  Result result = createData ? openOrCreateStorage(root_, kDataStorage, data)
                             : root_.openStorage(kDataStorage, Access::readWrite, data);
  if (result != Result::ok) return result;
  return openOrCreateStorage(data, name, typeStorage);
}

template <typename Body, typename Saved>
int CReminderStore::withTypeStorage(const ReminderTypeRecord* type, bool createData, int failed, Body&& body,
                                    Saved&& saved) {
  return guarded([&] {
    std::string typeElement;
    std::string storedName;
    const int found = findType(type, typeElement, &storedName);
    if (found == kNoSuchType) return kNoSuchType;
    if (found != kTypeFound) return failed;
    int code = failed;
    {
      Storage data;
      Storage typeStorage;
      if (openTypeStorage(typeElement, createData, data, typeStorage) != Result::ok) return failed;
      FoundType asFound;
      AnsiToWide(typeElement, asFound.element);
      asFound.name = storedName;
      code = body(typeStorage, asFound);
      if (code < 0) return code;
    }  // the type's storage, then "RemindersData", released before the save
    if (!commitChanges()) return failed;
    return saved(storedName, code);
  });
}

int CReminderStore::AddReminder(const ReminderTypeRecord* type, ReminderRecord* reminder) {
  if (type == nullptr || reminder == nullptr) return kAddReminderFailed;
  if (!root_) return kNotOpen;
  std::uint32_t number = 0;
  return withTypeStorage(
      type, true, kAddReminderFailed,
      [&](Storage& typeStorage, const FoundType&) {
        if (quorix::client::NextReminderElementId(&typeStorage, &number) != 1) return kAddReminderFailed;
        std::u16string name;
        if (quorix::client::MakeReminderElementName(number, name) != 1) return kAddReminderFailed;
        ReminderRecord stored = *reminder;
        stored.id = number;
        std::vector<std::uint8_t> bytes;
        if (WriteReminderRecord(stored, bytes) != RecordCodecResult::Ok) return kAddReminderFailed;
        Stream stream;
        if (typeStorage.createStream(name, CreateMode::replace, stream) != Result::ok) return kAddReminderFailed;
        if (writeRecordBytes(stream, bytes) != Result::ok) return kAddReminderFailed;
        return kReminderAdded;
      },
      [&](const std::string& typeName, int code) {
        reminder->id = number;  // only once the reminder is stored
        ReminderTypeRecord stored;
        stored.name = typeName;
        return AddPending(&stored, reminder) == kOutOfMemory ? kOutOfMemory : code;
      });
}

int CReminderStore::ModifyReminder(const ReminderTypeRecord* type, const ReminderRecord* reminder) {
  if (type == nullptr || reminder == nullptr) return kModifyReminderFailed;
  if (!root_) return kNotOpen;
  if (reminder->id == 0) return kNoSuchReminder;
  return withTypeStorage(
      type, true, kModifyReminderFailed,
      [&](Storage& typeStorage, const FoundType&) {
        std::u16string name;
        if (quorix::client::MakeReminderElementName(reminder->id, name) != 1) return kNoSuchReminder;
        Stream stream;
        if (typeStorage.openStream(name, Access::readWrite, stream) != Result::ok) return kNoSuchReminder;
        std::vector<std::uint8_t> bytes;
        if (WriteReminderRecord(*reminder, bytes) != RecordCodecResult::Ok) return kModifyReminderFailed;
        if (writeRecordBytes(stream, bytes) != Result::ok) return kModifyReminderFailed;
        return kReminderModified;
      },
      [&](const std::string& typeName, int code) {
        ReminderTypeRecord stored;
        stored.name = typeName;
        return UpdatePending(&stored, reminder) == kOutOfMemory ? kOutOfMemory : code;
      });
}

int CReminderStore::DeleteReminder(const ReminderTypeRecord* type, const ReminderRecord* reminder) {
  if (type == nullptr || reminder == nullptr) return kDeleteReminderFailed;
  if (!root_) return kNotOpen;
  if (reminder->id == 0) return kNoSuchReminder;
  return withTypeStorage(
      type, true, kDeleteReminderFailed,
      [&](Storage& typeStorage, const FoundType&) {
        std::u16string name;
        if (quorix::client::MakeReminderElementName(reminder->id, name) != 1) return kNoSuchReminder;
        if (typeStorage.destroyElement(name) != Result::ok) return kNoSuchReminder;
        return kReminderDeleted;
      },
      [&](const std::string& typeName, int code) {
        ReminderTypeRecord stored;
        stored.name = typeName;
        DropPending(&stored, reminder);
        return code;
      });
}

int CReminderStore::ListReminders(const ReminderTypeRecord* type, ReminderList* list) {
  if (type == nullptr || list == nullptr) return kReadRemindersFailed;
  if (!root_) return kNotOpen;
  return withTypeStorage(
      type, false, kReadRemindersFailed,
      [&](Storage& typeStorage, const FoundType& found) {
        std::vector<compound::ElementInfo> elements;
        if (typeStorage.enumerate(elements) != Result::ok) return kReadRemindersFailed;
        try {
          for (const compound::ElementInfo& element : elements) {
            // A reminder that cannot be read is passed over, named by what
            // can still be read of it; the others are listed.
            std::vector<std::uint8_t> bytes;
            auto record = std::make_unique<ReminderRecord>();
            std::size_t offset = 0;
            if (element.type != compound::ElementType::stream ||
                readRecordBytes(typeStorage, element.name, bytes) != Result::ok ||
                ReadReminderRecord(bytes, *record, offset) != RecordCodecResult::Ok) {
              UnreadableRecord unreadable;
              unreadable.typeName = found.name;
              (void)ReadReminderName(bytes, unreadable.reminderName);
              noteUnreadable(found.element, element.name, std::move(unreadable));
              continue;
            }
            list->push_back(std::move(record));
          }
        } catch (const std::bad_alloc&) {
          return kReadRemindersFailed;
        }
        return kRemindersRead;
      },
      [](const std::string&, int code) { return code; });
}

int CReminderStore::CountReminders(const ReminderTypeRecord* type, int* count) {
  if (type == nullptr || count == nullptr) return kReadRemindersFailed;
  if (!root_) return kNotOpen;
  int counted = 0;
  return withTypeStorage(
      type, false, kReadRemindersFailed,
      [&](Storage& typeStorage, const FoundType&) {
        std::vector<compound::ElementInfo> elements;
        if (typeStorage.enumerate(elements) != Result::ok) return kReadRemindersFailed;
        for (const compound::ElementInfo& element : elements) {
          std::string name;
          WideToAnsi(element.name, name);
          if (quorix::client::IsReminderElementName(name) == 1) ++counted;
        }
        return kRemindersRead;
      },
      [&](const std::string&, int code) {
        *count = counted;
        return code;
      });
}

int CReminderStore::GetReminder(const ReminderTypeRecord* type, std::uint32_t id, ReminderRecord* reminder) {
  if (type == nullptr || reminder == nullptr) return kReadRemindersFailed;
  if (id == 0) return kNoSuchReminder;
  if (!root_) return kNotOpen;
  ReminderRecord record = *reminder;  // keeps the in-memory fields
  return withTypeStorage(
      type, true, kReadRemindersFailed,
      [&](Storage& typeStorage, const FoundType&) {
        std::u16string name;
        if (quorix::client::MakeReminderElementName(id, name) != 1) return kReadRemindersFailed;
        std::vector<std::uint8_t> bytes;
        if (readRecordBytes(typeStorage, name, bytes) != Result::ok) return kReadRemindersFailed;
        std::size_t offset = 0;
        if (ReadReminderRecord(bytes, record, offset) != RecordCodecResult::Ok) return kReadRemindersFailed;
        return kRemindersRead;
      },
      [&](const std::string&, int code) {
        *reminder = std::move(record);
        return code;
      });
}

}  // namespace quorix::reminders
