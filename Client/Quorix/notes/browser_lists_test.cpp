#include "Client/Quorix/notes/browser_lists.h"

#include <gtest/gtest.h>

namespace quorix::client {
namespace {

std::vector<std::string> texts(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> out;
  for (const FolderEntry& e : entries) out.push_back(e.text + ":" + std::to_string(e.image));
  return out;
}

TEST(FolderTree, FixedFoldersFirstInTheirOrderAndSpelling) {
  EXPECT_EQ(texts(folderTreeEntries({"Projects", "trash", "INBOX", "Sent", "Archive"})),
            (std::vector<std::string>{"Inbox:1", "Sent:3", "Trash:4", "Projects:0", "Archive:0"}));
  EXPECT_TRUE(isFixedFolder("iNbOx"));
  EXPECT_FALSE(isFixedFolder("Inboxes"));
}

TEST(FolderTree, CopyAndMoveNeverOfferTheCurrentFolder) {
  EXPECT_EQ(texts(copyMoveTargets({"Inbox", "Draft", "Sent", "Trash", "Plans"}, "draft")),
            (std::vector<std::string>{"Inbox:1", "Sent:3", "Trash:4", "Plans:0"}));
  EXPECT_EQ(texts(copyMoveTargets({"Inbox", "Plans"}, "Plans")), (std::vector<std::string>{"Inbox:1"}));
}

TEST(FolderTree, DeleteQuestions) {
  EXPECT_EQ(deleteFolderQuestion("Plans", false), "Do you want to delete folder 'Plans' ?");
  EXPECT_EQ(deleteFolderQuestion("Plans", true),
            "Folder 'Plans' contains one or more notes.\nAll the notes under this folder will also be deleted.\n"
            "Do you want to continue delete?");
}

NoteRecord note(std::uint16_t id, const char* folder, std::uint32_t flags = 0) {
  NoteRecord r;
  r.noteId = id;
  r.folder = folder;
  r.flags = flags;
  r.sender = "pc7";
  r.sentTo = "pc2;pc3;";
  r.subject = "S" + std::to_string(id);
  return r;
}

struct RowCase {
  const char* name;
  std::uint32_t flags;
  bool sent;
  std::uint32_t priority;
  const char* who;
  const char* shownPriority;
};

class Rows : public ::testing::TestWithParam<RowCase> {};

TEST_P(Rows, ShowSenderOrRecipientsAndPriority) {
  NoteRecord r = note(4, "Inbox", GetParam().flags);
  r.priority = GetParam().priority;
  const NoteListRow row = noteListRow(r, GetParam().sent);
  EXPECT_EQ(row.who, GetParam().who);
  EXPECT_EQ(row.priority, GetParam().shownPriority);
  EXPECT_EQ(row.noteId, 4u);
}

INSTANTIATE_TEST_SUITE_P(Notes, Rows,
                         ::testing::Values(RowCase{"Received", kNoteFlagsReceivedNote, false, 1, "Pc7", "Normal"},
                                           RowCase{"DraftHasNoSender", 0, false, 2, "", "High"},
                                           RowCase{"SentShowsRecipients", kNoteFlagsSentNote, true, 0, "Pc2;pc3;", "Low"},
                                           RowCase{"UnsentInSentShowsNothing", 0, true, 7, "", "Low"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteListRows, AddAndRemoveKeepOneBlankRowAtLeast) {
  NoteListRows rows;
  ASSERT_EQ(rows.rows().size(), 1u);
  EXPECT_FALSE(rows.add(note(3, "Draft"), "Inbox", false));  // another folder
  EXPECT_FALSE(rows.add(note(0, "Inbox"), "Inbox", false));  // no id
  EXPECT_TRUE(rows.add(note(3, "Inbox"), "Inbox", false));   // fills the blank row
  EXPECT_EQ(rows.rows().size(), 1u);
  EXPECT_FALSE(rows.add(note(3, "Inbox"), "Inbox", false));  // already listed
  EXPECT_TRUE(rows.add(note(5, "Inbox"), "Inbox", false));
  EXPECT_EQ(rows.rows().size(), 2u);
  EXPECT_TRUE(rows.remove(3));
  EXPECT_FALSE(rows.remove(3));
  EXPECT_TRUE(rows.remove(5));  // the last row is blanked
  ASSERT_EQ(rows.rows().size(), 1u);
  EXPECT_EQ(rows.rows()[0].noteId, 0u);
}

TEST(NoteListRows, SelectionInEitherDirectionSkipsBlankRows) {
  NoteListRows rows;
  std::vector<NoteRecord> notes;
  for (std::uint16_t id = 1; id <= 6; ++id) notes.push_back(note(static_cast<std::uint16_t>(id * 10), "Inbox"));
  rows.load(notes, false);
  EXPECT_EQ(rows.selectedIds(5, 2), (std::vector<std::uint32_t>{20, 30, 40, 50}));
  EXPECT_EQ(rows.selectedIds(2, 5), (std::vector<std::uint32_t>{20, 30, 40, 50}));
  EXPECT_EQ(rows.selectedIds(0, 0), (std::vector<std::uint32_t>{}));
  rows.load({}, false);
  EXPECT_TRUE(rows.selectedIds(1, 1).empty());
}

TEST(NoteListColumns, WidthsAddUpToTheGridPlusOnePixel) {
  const std::vector<int> widths = noteListColumnWidths(400, 96);  // 6000 twips, u = 150
  EXPECT_EQ(widths, (std::vector<int>{1950, 1050, 1950, 1065}));
}

}  // namespace
}  // namespace quorix::client
