// The notes browser's note list: the current folder's notes in a grid with
// its buttons and its menu.
#include <QKeyEvent>
#include <QPainter>

#include "Client/Quorix/notes/folder_names.h"
#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"
#include "Client/Quorix/notesbrowser/browser_pictures.h"
#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/notewindows/note_pictures.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/frame_drawing.h"
#include "Client/Quorix/widgets/grid_columns.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/shaped_button.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::client::notesbrowser {

namespace code = notes_code;
using widgets::colorRef;

namespace {

constexpr int ID_OPEN = 32832;
constexpr int ID_DELETE_NOTES = 32834;
constexpr int ID_REPLY = 32810;
constexpr int ID_REPLY_ALL = 32811;
constexpr int ID_FORWARD = 32812;
constexpr unsigned kCopyFirst = 1001;
constexpr unsigned kMoveFirst = 2001;
constexpr long kRowHeightTwips = 300;
constexpr std::uint32_t kGridSelection = 0xD5AAAA;
constexpr std::uint32_t kGridText = 0xA00000;
constexpr std::uint32_t kHeaderText = 0x7F007F;

struct ButtonEntry {
  int kind;
  const char* tip;
};
constexpr ButtonEntry kButtons[] = {
    {392, "Open note"}, {397, "Reply note"}, {400, "Reply All"}, {403, "Forward note"}, {361, "Delete note"}};

QPixmap menuPicture(int id) {
  if (id >= 412 || id == 296 || id == IDB_MOVE_TO) {
    return QPixmap::fromImage(folderPicture(id == 296 ? IDB_FOLDER_USER : id));
  }
  return notewindows::notePicture(id, QColor(0xC0, 0xC0, 0xC0));
}

void setMenuColours(widgets::COwnerMenu& menu) {
  menu.backgroundColour = 0xC0C0C0;
  menu.bitmapColumnBackground = 0xC0C0C0;
  menu.separatorColour = 0x808080;
  menu.bitmapColumnWidth = 16;
}

}  // namespace

CBrowserRightTopView::CBrowserRightTopView(CBrowserFrameWnd& frame) : frame_(frame) {
  for (int i = 0; i < 5; ++i) {
    auto* button = new widgets::CShapedButton(this);
    button->SetShape(buttonPicture(kButtons[i].kind, 0), kButtonKey);
    button->LoadBitmaps(QPixmap::fromImage(buttonPicture(kButtons[i].kind, 0)),
                        QPixmap::fromImage(buttonPicture(kButtons[i].kind, 1)),
                        QPixmap::fromImage(buttonPicture(kButtons[i].kind, 2)));
    button->setToolTip(QString::fromLatin1(kButtons[i].tip));
    button->resize(34, 32);
    buttons_[i] = button;
  }
  connect(buttons_[0], &QPushButton::clicked, this, [this] { OpenNote(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { ReplyOrForward(true, false); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { ReplyOrForward(true, true); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { ReplyOrForward(false, true); });
  connect(buttons_[4], &QPushButton::clicked, this, [this] { DeleteNotes(); });
  grid_ = new widgets::CMSFlexGrid(this);
  grid_->viewport()->installEventFilter(this);
  grid_->installEventFilter(this);
  resetGrid(false);
}

void CBrowserRightTopView::resetGrid(bool sentFolder) {
  sentFolder_ = sentFolder;
  grid_->SetBorderStyle(0);
  grid_->SetBackColor(kBrowserPaper);
  grid_->SetGridColor(kBrowserPaper);
  grid_->SetGridColorFixed(kBrowserPaper);
  grid_->SetBackColorBkg(kBrowserPaper);
  grid_->SetBackColorFixed(kBrowserInnerLine);
  grid_->SetSelectionMode(widgets::flexSelectionByRow);
  grid_->SetBackColorSel(kGridSelection);
  grid_->SetForeColor(kGridText);
  grid_->SetForeColorSel(0xFFFFFF);
  grid_->SetRowHeightMin(kRowHeightTwips);
  // The subject is a note's own column: it is selected with its row, not
  // shaded as a fixed column.
  grid_->SetFixedCols(0);
  grid_->Clear();
  grid_->SetCols(4);
  grid_->SetRows(2);
  grid_->SetRowData(0, 0);
  grid_->SetRowData(1, 0);
  const QString titles[] = {QStringLiteral("Subject"),
                            sentFolder ? QStringLiteral("Recipient") : QStringLiteral("Sender"),
                            QStringLiteral("Date"), QStringLiteral("Priority")};
  grid_->SetRow(0);
  for (int col = 0; col < 4; ++col) {
    grid_->SetCol(col);
    grid_->SetCellFontBold(true);
    grid_->SetCellAlignment(widgets::flexAlignLeftCenter);
    grid_->SetCellForeColor(kHeaderText);
    grid_->SetText(titles[col]);
  }
  // Every note cell is aligned left and centred; the header's cells say so
  // themselves.
  for (int col = 0; col < 4; ++col) grid_->SetColAlignment(col, widgets::flexAlignLeftCenter);
  grid_->SetCol(0);
  grid_->SetRow(1);
  rows_.clear();
  showAllRows();
}

// Fills one grid row from its note without moving the current cell, so
// that a row filled while the list shows keeps the selection and the view
// where they are.
void CBrowserRightTopView::fillRow(int row, const NoteListRow& note) {
  grid_->SetRowData(row, static_cast<long>(note.noteId));
  grid_->SetTextMatrix(row, 0, client::fromCp1252(note.subject));
  grid_->SetTextMatrix(row, 1, client::fromCp1252(note.who));
  grid_->SetTextMatrix(row, 2, client::fromCp1252(note.date));
  grid_->SetTextMatrix(row, 3, client::fromCp1252(note.priority));
  grid_->SetForeColorMatrix(row, 3, note.greyed ? 0xC0C0C0 : note.red ? 0x0000FF : kGridText);
}

// Fills the whole grid from the rows of the list, keeping the selection
// where it was (within the rows that are left). The grid draws nothing and
// tells its view nothing until every row is in.
void CBrowserRightTopView::showAllRows() {
  const long row = grid_->GetRow(), rowSel = grid_->GetRowSel();
  grid_->SetRedraw(false);
  grid_->SetScrollBars(widgets::flexScrollBarNone);
  const int count = static_cast<int>(rows_.rows().size());
  grid_->SetRows(count + 1);
  for (int r = 0; r < count; ++r) fillRow(r + 1, rows_.rows()[static_cast<std::size_t>(r)]);
  grid_->SetCol(0);
  grid_->SetRow(std::clamp(row, 1L, static_cast<long>(count)));
  grid_->SetRowSel(std::clamp(rowSel, 1L, static_cast<long>(count)));
  grid_->SetRedraw(true);
  grid_->SetScrollBars(widgets::flexScrollBarVertical);
  grid_->SetSelectionMode(widgets::flexSelectionByRow);
  setColumnWidths();
}

// Takes out of the grid the rows that left the list, as rows: the others,
// the current one and the view's scrolling stay.
void CBrowserRightTopView::removeGridRows(const NoteListRows::Removal& removal) {
  for (const NoteListRows::Run& run : removal.runs) grid_->RemoveItems(run.first + 1, run.count);
  if (removal.blanked) fillRow(1, NoteListRow{});
  setColumnWidths();
}

void CBrowserRightTopView::setColumnWidths() {
  const int dpi = grid_->logicalDpiX() > 0 ? grid_->logicalDpiX() : 96;
  grid_->SetRowHeightMin(kRowHeightTwips);
  // The widest text of each column, padding included, in twips.
  std::vector<int> needed(4, 0);
  for (int c = 0; c < 4; ++c) needed[static_cast<std::size_t>(c)] = grid_->TextWidthNeeded(c) * 1440 / dpi;
  // Only the last column gives width, to the others from the first on.
  const std::vector<int> twips = widgets::FitColumnWidths(noteListColumnWidths(grid_->viewport()->width(), dpi),
                                                          needed, {.firstGiver = 3, .servedInOrder = true});
  for (int c = 0; c < 4; ++c) grid_->SetColWidth(c, twips[static_cast<std::size_t>(c)]);
}

void CBrowserRightTopView::resizeEvent(QResizeEvent*) {
  for (int i = 0; i < 5; ++i) buttons_[i]->move(10 + 38 * i, 2);
  grid_->setGeometry(4, 44, std::max(0, width() - 10), std::max(0, height() - 48));
  setColumnWidths();
}

void CBrowserRightTopView::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  const int headerHeight = grid_->twipsToPixelsY(kRowHeightTwips);
  dc.fillRect(QRect(0, 0, width(), 38), colorRef(kBrowserBorder));
  dc.fillRect(QRect(0, 38, width(), height() - 38), colorRef(kBrowserPaper));
  dc.fillRect(QRect(0, 38, width(), headerHeight + 6), colorRef(kBrowserInnerLine));
  widgets::DrawBorderFrame(dc, -2, 38, width(), height() + 2, kBrowserBorder, kBrowserInnerLine, 2);
  widgets::DrawRoundCorners(dc, 0, 40, width() - 2, height(), kBrowserBorder, kBrowserBorder, kBrowserBorder,
                            kBrowserBorder, kBrowserInnerLine);
}

int CBrowserRightTopView::currentRow() const { return static_cast<int>(grid_->GetRow()); }

void CBrowserRightTopView::setCurrentRow(int row) {
  if (row >= 1 && row < grid_->GetRows()) grid_->SetRow(row);
}

std::uint32_t CBrowserRightTopView::currentNote() const {
  const long row = grid_->GetRow();
  return row >= 1 ? static_cast<std::uint32_t>(grid_->GetRowData(row)) : 0;
}

std::vector<std::uint32_t> CBrowserRightTopView::selectedNotes() const {
  return rows_.selectedIds(currentRow(), static_cast<int>(grid_->GetRowSel()));
}

void CBrowserRightTopView::postSelectionChanged() {
  widgets::postWindowMessage(this, UM_BROWSER_SELECTION_CHANGED, 0, 0);
}

bool CBrowserRightTopView::event(QEvent* e) {
  switch (static_cast<int>(e->type())) {
    case UM_BROWSER_RELOAD_LIST: ReloadList(); return true;
    case UM_BROWSER_SELECTION_CHANGED: SelectionChanged(); return true;
    case UM_BROWSER_OPEN_NOTE: OpenNote(); return true;
    case UM_BROWSER_CONTEXT_MENU: ShowContextMenu(); return true;
    default: return QWidget::event(e);
  }
}

// Mouse and keys on the grid, seen before the grid acts on them: the posted
// messages are handled once the grid has moved its current row.
bool CBrowserRightTopView::eventFilter(QObject* watched, QEvent* e) {
  // The columns share the grid's client width, which a vertical scroll bar
  // narrows when the rows outgrow the grid.
  if (e->type() == QEvent::Resize && watched == grid_->viewport()) {
    setColumnWidths();
    return false;
  }
  const auto* mouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
                              e->type() == QEvent::MouseButtonDblClick
                          ? static_cast<QMouseEvent*>(e)
                          : nullptr;
  // The right button acts on the row that was current: it never moves it.
  const bool right = mouse != nullptr && mouse->button() == Qt::RightButton;
  if (currentRow() > 0) {
    if (e->type() == QEvent::MouseButtonDblClick && !right) {
      widgets::postWindowMessage(this, UM_BROWSER_OPEN_NOTE, 0, 0);
    } else if (e->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      postSelectionChanged();
    } else if (e->type() == QEvent::MouseButtonRelease && right) {
      widgets::postWindowMessage(this, UM_BROWSER_CONTEXT_MENU, 0, 0);
    } else if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
        postSelectionChanged();
      }
    }
  }
  return right;
}

void CBrowserRightTopView::ReloadList() {
  const QString folder = frame_.currentFolder();
  if (folder.isEmpty()) {
    rows_.clear();
    showAllRows();
    postSelectionChanged();
    return;
  }
  std::vector<NoteRecord> notes;
  switch (frame_.store().ReadFolderHeaders(client::toCp1252(folder), notes, true)) {
    case code::kReadHeadersFailed: showMessage("Unable to read notes"); return;
    case code::kNoSuchFolder: showMessage("Notes folder does not exist"); return;
    case code::kOutOfMemory: showMessage("Unable to allocate memory"); return;
    default: break;
  }
  resetGrid(isSentFolder(client::toCp1252(folder)));
  rows_.load(notes, sentFolder_);
  showAllRows();
  frame_.store().FreeHeaderList(notes);
  setCurrentRow(1);
  postSelectionChanged();
}

void CBrowserRightTopView::SelectionChanged() {
  widgets::postWindowMessage(&frame_, UM_BROWSER_RELAY, UM_BROWSER_SHOW_PREVIEW, currentNote());
}

void CBrowserRightTopView::OpenNote() {
  const std::uint32_t id = currentNote();
  if (id != 0 && !frame_.currentFolder().isEmpty()) frame_.showNote(client::toCp1252(frame_.currentFolder()), id);
}

void CBrowserRightTopView::ReplyOrForward(bool reply, bool toAll) {
  const std::uint32_t id = currentNote();
  if (id >= 1) frame_.postOffice().ReplyOrForward(client::toCp1252(frame_.currentFolder()), id, reply, toAll);
}

void CBrowserRightTopView::removeRows(const std::vector<std::uint32_t>& ids) {
  removeGridRows(rows_.removeNotes(ids));
  postSelectionChanged();
}

void CBrowserRightTopView::reloadAfterFailure() {
  // The store stops at the first note that fails: the notes before it have
  // gone already, so the rows are read again rather than kept.
  ReloadList();
}

void CBrowserRightTopView::DeleteNotes() {
  std::vector<std::uint32_t> ids = selectedNotes();
  if (ids.empty()) return;
  const std::string folder = client::toCp1252(frame_.currentFolder());
  if (LowerFolderName(folder) == "trash") {
    BoxRequest question;
    question.text = "Delete " + std::to_string(ids.size()) + " note(s) from Trash?";
    question.style.buttons = MessageBoxButtons::YesNo;
    if (showMessage(question) != MessageBoxAnswer::Yes) return;
  }
  const int firstRow = static_cast<int>(std::min(grid_->GetRow(), grid_->GetRowSel()));
  const std::vector<std::uint32_t> selected = ids;
  switch (frame_.store().DeleteNotes(folder, ids, true)) {
    case code::kNotesDeleted:
      removeRows(selected);
      setCurrentRow(firstRow);
      break;
    case code::kNoSuchFolder:
      showMessage("Notes folder does not exist");
      reloadAfterFailure();
      break;
    default:
      showMessage("Unable to delete notes");
      reloadAfterFailure();
      break;
  }
}

void CBrowserRightTopView::CopyOrMove(const std::string& folder, bool keep) {
  std::vector<std::uint32_t> ids = selectedNotes();
  if (ids.empty() || folder.empty()) return;
  const std::vector<std::uint32_t> selected = ids;
  const int firstRow = static_cast<int>(std::min(grid_->GetRow(), grid_->GetRowSel()));
  const int result = frame_.store().CopyNotes(client::toCp1252(frame_.currentFolder()), ids, folder, true, keep);
  switch (result) {
    case code::kNotesCopied:
      if (!keep) removeRows(selected);
      setCurrentRow(firstRow);
      return;
    case code::kNoSuchFolder: showMessage("Notes folder does not exist"); break;
    case code::kOutOfMemory: showMessage("Unable to allocate memory"); break;
    default: showMessage("Unable to move notes"); break;
  }
  reloadAfterFailure();
}

void CBrowserRightTopView::ShowContextMenu() {
  if (currentNote() == 0 || frame_.currentFolder().isEmpty()) return;
  std::vector<std::string> stored;
  std::vector<FolderEntry> targets;
  if (frame_.store().ListFolders(stored) == code::kFoldersListed) {
    targets = copyMoveTargets(stored, client::toCp1252(frame_.currentFolder()));
  }
  const int pictures[] = {IDB_FOLDER_USER, IDB_FOLDER_INBOX, IDB_FOLDER_DRAFT, IDB_FOLDER_SENT, IDB_FOLDER_TRASH};
  widgets::COwnerMenu menu(this);
  setMenuColours(menu);
  auto* copyMenu = new widgets::COwnerMenu(&menu);
  auto* moveMenu = new widgets::COwnerMenu(&menu);
  for (widgets::COwnerMenu* sub : {copyMenu, moveMenu}) {
    setMenuColours(*sub);
    sub->AppendSideBar(0, new widgets::OwnerMenuSideBar(15, "Folders", 0xD5AAAA, 0x000000, 0xFFFFFF));
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const QString name = client::fromCp1252(targets[i].text);
    const QPixmap picture = menuPicture(pictures[targets[i].image]);
    copyMenu->AppendItem(0, new widgets::OwnerMenuTextItem(kCopyFirst + static_cast<unsigned>(i), name, picture, 16,
                                                           16, 16));
    moveMenu->AppendItem(0, new widgets::OwnerMenuTextItem(kMoveFirst + static_cast<unsigned>(i), name, picture, 16,
                                                           16, 16));
  }
  menu.AppendSideBar(0, new widgets::OwnerMenuSideBar(15, "Options", 0xD5AAAA, 0x000000, 0xFFFFFF));
  const auto item = [&](int id, const char* text, int picture, int w, int h) {
    menu.AppendItem(0, new widgets::OwnerMenuTextItem(static_cast<unsigned>(id), QString::fromLatin1(text),
                                                      menuPicture(picture), w, h, 16));
  };
  item(ID_OPEN, "&Open", notewindows::IDB_SEND_IDLE, 16, 16);
  menu.AppendSeparator(0, new widgets::OwnerMenuSeparator(2));
  item(ID_REPLY, "&Reply", notewindows::IDB_REPLY, 14, 14);
  item(ID_REPLY_ALL, "Reply &All", notewindows::IDB_REPLY_ALL, 15, 18);
  item(ID_FORWARD, "&Forward", notewindows::IDB_FORWARD, 14, 14);
  menu.AppendSeparator(0, new widgets::OwnerMenuSeparator(2));
  menu.AppendPopup(0, copyMenu,
                   new widgets::OwnerMenuTextItem(0, QStringLiteral("&Copy To"), menuPicture(notewindows::IDB_COPY),
                                                  15, 13, 16));
  menu.AppendPopup(0, moveMenu,
                   new widgets::OwnerMenuTextItem(0, QStringLiteral("&Move To"), menuPicture(IDB_MOVE_TO), 16, 17, 16));
  item(ID_DELETE_NOTES, "&Delete", notewindows::IDB_HIDE, 13, 13);
  const unsigned chosen = menu.TrackPopupMenu(QCursor::pos());
  if (chosen == ID_OPEN) {
    widgets::postWindowMessage(this, UM_BROWSER_OPEN_NOTE, 0, 0);
  } else if (chosen == ID_REPLY || chosen == ID_REPLY_ALL || chosen == ID_FORWARD) {
    ReplyOrForward(chosen != ID_FORWARD, chosen != ID_REPLY);
  } else if (chosen == ID_DELETE_NOTES) {
    DeleteNotes();
  } else if (chosen >= kCopyFirst && chosen < kCopyFirst + targets.size()) {
    CopyOrMove(targets[chosen - kCopyFirst].text, true);
  } else if (chosen >= kMoveFirst && chosen < kMoveFirst + targets.size()) {
    CopyOrMove(targets[chosen - kMoveFirst].text, false);
  }
}

void CBrowserRightTopView::AddNote(const NoteRecord& record) {
  const bool blank = rows_.rows().size() == 1 && rows_.rows().front().noteId == 0;
  if (!rows_.add(record, client::toCp1252(frame_.currentFolder()), sentFolder_)) return;
  // The note takes the blank row of an empty folder, or comes after the
  // last row. The current row and the view stay where the user left them,
  // and the preview goes on showing its note; only when the note went into
  // the current row (the blank one) does the preview show it.
  if (blank) {
    fillRow(1, rows_.rows().front());
  } else {
    grid_->AddItem(QString());
    fillRow(static_cast<int>(grid_->GetRows() - 1), rows_.rows().back());
  }
  setColumnWidths();
  if (blank && currentNote() != 0) postSelectionChanged();
}

void CBrowserRightTopView::RemoveNote(const NoteRecord& record) {
  if (record.folder != client::toCp1252(frame_.currentFolder())) return;
  const NoteListRows::Removal removal = rows_.removeNotes({record.noteId});
  if (!removal.any()) return;
  removeGridRows(removal);
  postSelectionChanged();
}

}  // namespace quorix::client::notesbrowser
