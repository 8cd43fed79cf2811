#include "Client/Quorix/notes/browser_lists.h"

#include <algorithm>

#include <cctype>
#include <ctime>
#include <unordered_set>

#include "Client/Quorix/notes/folder_names.h"
#include "Platform/time/local_calendar.h"

namespace quorix::client {

namespace {

struct FixedFolder {
  const char* text;
  int image;
};
constexpr FixedFolder kFixed[] = {{"Inbox", kFolderImageInbox},
                                  {"Draft", kFolderImageDraft},
                                  {"Sent", kFolderImageSent},
                                  {"Trash", kFolderImageTrash}};

std::string capitalFirst(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// The fixed folders present, then the others, leaving out `skip` (lower-cased).
std::vector<FolderEntry> orderedFolders(const std::vector<std::string>& stored, const std::string& skip) {
  std::vector<FolderEntry> entries;
  for (const FixedFolder& fixed : kFixed) {
    const std::string lower = LowerFolderName(fixed.text);
    if (lower == skip) continue;
    for (const std::string& name : stored) {
      if (LowerFolderName(name) == lower) {
        entries.push_back({fixed.text, fixed.image});
        break;
      }
    }
  }
  for (const std::string& name : stored) {
    const std::string lower = LowerFolderName(name);
    if (!isFixedFolder(name) && lower != skip) entries.push_back({name, kFolderImageUser});
  }
  return entries;
}

}  // namespace

bool isFixedFolder(std::string_view name) {
  const std::string lower = LowerFolderName(name);
  return lower == "inbox" || lower == "draft" || lower == "sent" || lower == "trash";
}

std::vector<FolderEntry> folderTreeEntries(const std::vector<std::string>& storedNames) {
  return orderedFolders(storedNames, std::string());
}

std::vector<FolderEntry> copyMoveTargets(const std::vector<std::string>& storedNames, const std::string& currentFolder) {
  return orderedFolders(storedNames, LowerFolderName(currentFolder));
}

std::string deleteFolderQuestion(const std::string& name, bool hasNotes) {
  if (!hasNotes) return "Do you want to delete folder '" + name + "' ?";
  return "Folder '" + name +
         "' contains one or more notes.\nAll the notes under this folder will also be deleted.\nDo you want to "
         "continue delete?";
}

bool isSentFolder(std::string_view name) { return LowerFolderName(name) == "sent"; }

NoteListRow noteListRow(const NoteRecord& record, bool sentFolder) {
  NoteListRow row;
  row.noteId = record.noteId;
  row.subject = record.subject;
  if (sentFolder) {
    if ((record.flags & kNoteFlagSent) != 0) row.who = capitalFirst(record.sentTo);
  } else if ((record.flags & kNoteFlagReceived) != 0) {
    row.who = capitalFirst(record.sender);
  }
  std::tm local{};
  char text[64] = "";
  if (platform::toLocalCalendar(static_cast<std::time_t>(record.created), local)) {
    std::strftime(text, sizeof text, "%a, %b %d, %Y %I:%M %p", &local);
  }
  row.date = text;
  switch (record.priority) {
    case kNotePriorityNormal: row.priority = "Normal"; break;
    case kNotePriorityHigh:
      row.priority = "High";
      row.red = true;
      break;
    default:
      row.priority = "Low";
      row.greyed = true;
      break;
  }
  return row;
}

void NoteListRows::clear() { rows_.assign(1, NoteListRow{}); }

void NoteListRows::load(const std::vector<NoteRecord>& notes, bool sentFolder) {
  rows_.clear();
  for (const NoteRecord& note : notes) rows_.push_back(noteListRow(note, sentFolder));
  if (rows_.empty()) clear();
}

bool NoteListRows::add(const NoteRecord& record, const std::string& shownFolder, bool sentFolder) {
  if (record.folder != shownFolder || record.noteId == 0) return false;
  for (const NoteListRow& row : rows_) {
    if (row.noteId == record.noteId) return false;
  }
  if (rows_.size() == 1 && rows_[0].noteId == 0) {
    rows_[0] = noteListRow(record, sentFolder);
  } else {
    rows_.push_back(noteListRow(record, sentFolder));
  }
  return true;
}

bool NoteListRows::remove(std::uint32_t noteId) { return removeNotes({noteId}).any(); }

NoteListRows::Removal NoteListRows::removeNotes(const std::vector<std::uint32_t>& noteIds) {
  const std::unordered_set<std::uint32_t> leaving(noteIds.begin(), noteIds.end());
  std::vector<NoteListRow> kept;
  kept.reserve(rows_.size());
  Removal removal;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::uint32_t id = rows_[i].noteId;
    if (id == 0 || leaving.count(id) == 0) {
      kept.push_back(std::move(rows_[i]));
      continue;
    }
    const int index = static_cast<int>(i);
    if (!removal.runs.empty() && removal.runs.back().first + removal.runs.back().count == index) {
      ++removal.runs.back().count;
    } else {
      removal.runs.push_back({index, 1});
    }
  }
  if (kept.empty() && !removal.runs.empty()) {
    // The first row stays, blank.
    kept.push_back(NoteListRow{});
    removal.blanked = true;
    if (--removal.runs.front().count == 0) {
      removal.runs.erase(removal.runs.begin());
    } else {
      ++removal.runs.front().first;
    }
  }
  rows_ = std::move(kept);
  std::reverse(removal.runs.begin(), removal.runs.end());
  return removal;
}

std::vector<std::uint32_t> NoteListRows::selectedIds(int row, int rowSel) const {
  std::vector<std::uint32_t> ids;
  const int first = std::max(1, std::min(row, rowSel));
  const int last = std::min(static_cast<int>(rows_.size()), std::max(row, rowSel));
  for (int r = first; r <= last; ++r) {
    const std::uint32_t id = rows_[static_cast<std::size_t>(r - 1)].noteId;
    if (id > 0) ids.push_back(id);
  }
  return ids;
}

std::vector<int> noteListColumnWidths(int clientWidthPixels, int logPixelsX) {
  const double twipsPerPixel = 1440.0 / (logPixelsX > 0 ? logPixelsX : 96);
  const double width = clientWidthPixels * twipsPerPixel;
  const int u = static_cast<int>(width) / 40;
  return {13 * u, 7 * u, 13 * u, static_cast<int>(width - 33 * u + twipsPerPixel)};
}

}  // namespace quorix::client
