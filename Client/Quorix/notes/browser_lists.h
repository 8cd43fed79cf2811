// What the notes browser shows, apart from its windows: the folder tree's
// entries (the fixed folders first, in their fixed order and spelling), the
// note list's rows with the rules for adding and removing a note, the
// selected notes, the grid's column widths, and the folders offered by the
// list's Copy To and Move To menus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Client/Quorix/notes/note_record.h"

namespace quorix::client {

// Pictures of the folders: a user folder (also the tree's root), Inbox,
// Draft, Sent, Trash.
enum FolderImage : int { kFolderImageUser = 0, kFolderImageInbox, kFolderImageDraft, kFolderImageSent, kFolderImageTrash };

struct FolderEntry {
  std::string text;  // "Inbox", "Draft", "Sent", "Trash" as written here; others as stored
  int image = kFolderImageUser;
};

// Inbox, Draft, Sent and Trash (each when present, compared ignoring case),
// then every other folder in the store's order.
std::vector<FolderEntry> folderTreeEntries(const std::vector<std::string>& storedNames);
// One of the four fixed folders, whatever the letter case.
bool isFixedFolder(std::string_view name);
// The question before a folder is deleted.
std::string deleteFolderQuestion(const std::string& name, bool hasNotes);
// The folders a note can be copied or moved to from the current folder:
// the fixed ones first, then the others in the store's order; never the
// current folder.
std::vector<FolderEntry> copyMoveTargets(const std::vector<std::string>& storedNames, const std::string& currentFolder);

// One row of the note list.
struct NoteListRow {
  std::uint32_t noteId = 0;  // 0: a blank row
  std::string subject;
  std::string who;       // the sender, or in Sent the recipients it was sent to; first letter upper-cased
  std::string date;      // local time, "%a, %b %d, %Y %I:%M %p"
  std::string priority;  // "Low", "Normal" or "High"
  bool greyed = false;   // Low: light grey text
  bool red = false;      // High: red text
};
NoteListRow noteListRow(const NoteRecord& record, bool sentFolder);
bool isSentFolder(std::string_view name);

// The list's rows below its header: one blank row when it has no note.
class NoteListRows {
 public:
  // Neighbouring rows that left the list: the first one's index (0 for the
  // row under the header) and how many.
  struct Run {
    int first = 0;
    int count = 0;
  };
  // What a removal did: the runs of rows that left, from the last to the
  // first, and whether the one row left was then blanked (every note of
  // the list went).
  struct Removal {
    std::vector<Run> runs;
    bool blanked = false;
    bool any() const { return blanked || !runs.empty(); }
  };

  NoteListRows() { clear(); }
  void clear();
  void load(const std::vector<NoteRecord>& notes, bool sentFolder);
  // Adds a note of the shown folder (exact folder name, id not 0, not yet
  // listed): a blank row takes it, else it is appended. False when nothing
  // changed.
  bool add(const NoteRecord& record, const std::string& shownFolder, bool sentFolder);
  // Removes the note's row; the last row is blanked rather than removed.
  // False when no row holds the note.
  bool remove(std::uint32_t noteId);
  // Removes the rows of these notes (notes not listed are passed over), in
  // one pass however many there are; the last row is blanked rather than
  // removed.
  Removal removeNotes(const std::vector<std::uint32_t>& noteIds);
  // The notes of rows first..last (1-based, in either order), blank rows left out.
  std::vector<std::uint32_t> selectedIds(int row, int rowSel) const;
  const std::vector<NoteListRow>& rows() const { return rows_; }

 private:
  std::vector<NoteListRow> rows_;
};

// The four column widths in twips for a grid client width in pixels and the
// screen's dots per inch: 13, 7 and 13 fortieths, the last taking the rest
// plus one pixel.
std::vector<int> noteListColumnWidths(int clientWidthPixels, int logPixelsX);

}  // namespace quorix::client
