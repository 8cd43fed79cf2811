// The note window's commands: the priority menu, the formatting toolbar
// with its colour, smiley and attach tools, and what each command of the
// body's menu and the caption does.
#include <QColorDialog>
#include <QFileDialog>

#include "Client/Quorix/notes/post_office.h"
#include "Client/Quorix/notewindows/note_pictures.h"
#include "Client/Quorix/notewindows/note_settings_dlg.h"
#include "Client/Quorix/notewindows/note_toolbar.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/pickers/send_to_dlg.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/box_owner.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/focus_return.h"
#include "Client/Quorix/widgets/owner_menu.h"

namespace quorix::client::notewindows {

using widgets::colorRef;

void CNoteWnd::showPriorityMenu(const QPoint& globalPos) {
  widgets::COwnerMenu menu(this);
  menu.backgroundColour = 0xC0C0C0;
  menu.bitmapColumnBackground = 0xC0C0C0;
  menu.separatorColour = 0x808080;
  menu.bitmapColumnWidth = 16;
  menu.AppendSideBar(0, new widgets::OwnerMenuSideBar(15, "Priority", record.bodyColour, 0x000000, 0xFFFFFF));
  const QColor grey(0xC0, 0xC0, 0xC0);
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(ID_PRIORITY_LOW, QStringLiteral("&Lowest"),
                                                    notePicture(IDB_PRIORITY_LOW, grey), 16, 16, 16));
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(ID_PRIORITY_NORMAL, QStringLiteral("&Normal"),
                                                    notePicture(IDB_PRIORITY_NORMAL, grey), 16, 16, 16));
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(ID_PRIORITY_HIGH, QStringLiteral("&Highest"),
                                                    notePicture(IDB_PRIORITY_HIGH, grey), 16, 16, 16));
  const unsigned chosen = menu.TrackPopupMenu(globalPos);
  if (chosen != 0) runCommand(static_cast<int>(chosen));
  widgets::returnFocusTo(body_);
}

void CNoteWnd::showSmileyMenu() {
  widgets::COwnerMenu menu(this);
  const std::uint32_t face = widgets::toColorRef(palette().color(QPalette::Button));
  menu.backgroundColour = widgets::toColorRef(palette().color(QPalette::Window));
  menu.bitmapColumnBackground = menu.backgroundColour;
  menu.bitmapColumnWidth = 16;
  // Eight faces a column: the ninth starts the second.
  for (int i = 0; i < 16; ++i) {
    menu.AppendItem(i == 8 ? unsigned{widgets::MF_MENUBREAK} : 0u, new widgets::OwnerMenuTextItem(2600 + static_cast<unsigned>(i), QString(),
                                                      notePicture(IDB_SMILEY_FIRST + i, colorRef(face)), 16, 16, 18));
  }
  const unsigned chosen = menu.TrackPopupMenu(QCursor::pos());
  if (chosen >= 2600 && chosen <= 2615) {
    // The chosen face on the note's own body colour.
    body_->InsertPicture(notePicture(IDB_SMILEY_FIRST + static_cast<int>(chosen - 2600), colorRef(record.bodyColour))
                             .toImage());
  }
  widgets::returnFocusTo(body_);
}

void CNoteWnd::toggleTools() {
  toolsShown_ = !toolsShown_;
  body_->toolsShown = toolsShown_;
  if (toolsShown_) {
    toolbar_ = new CNoteToolbar(body_, record.frameColour, this);
    connect(toolbar_, &CNoteToolbar::colourWanted, this, [this] { onTextColour(); });
    connect(toolbar_, &CNoteToolbar::smileyWanted, this, [this] { showSmileyMenu(); });
    connect(toolbar_, &CNoteToolbar::attachWanted, this, [this] { onAttach(); });
    toolbar_->installEventFilter(this);
    for (QWidget* tool : toolbar_->findChildren<QWidget*>()) tool->installEventFilter(this);
    toolbar_->show();
    toolbar_->followCaret();
  } else if (toolbar_ != nullptr) {
    toolbar_->hide();
    toolbar_->deleteLater();
    toolbar_ = nullptr;
  }
  layoutChildren();
  body_->setFocus();
  update();
}

void CNoteWnd::followCaret() {
  if (toolbar_ != nullptr) toolbar_->followCaret();
}

void CNoteWnd::onTextColour() {
  const widgets::FocusReturn back(body_);
  const QColor chosen = QColorDialog::getColor(colorRef(toolbar_ != nullptr ? toolbar_->textColour : 0), this);
  if (chosen.isValid()) {
    if (toolbar_ != nullptr) toolbar_->textColour = widgets::toColorRef(chosen);
    body_->SetTextColor(widgets::toColorRef(chosen));
  }
}

void CNoteWnd::onAttach() {
  const widgets::BoxOwner boxes(this);
  const widgets::FocusReturn back(body_);
  const QString path = QFileDialog::getOpenFileName(
      this, QString(), QString(), QStringLiteral("All Files (*.*);;Bitmap Files (*.bmp);;Text Document (*.txt)"));
  if (!path.isEmpty()) body_->InsertFileObject(path);
}

void CNoteWnd::onSendTo() {
  // A note on its way is not sent again meanwhile.
  if (sending) return;
  const widgets::FocusReturn back(body_);
  pickers::CSendToDlg dialog(this);
  // The recipients the note has: those chosen for it (a reply's, or a send
  // that failed), else those it last went to.
  if (!address.to.empty() || !address.cc.empty()) {
    dialog.setLists(address.to, address.cc);
  } else {
    dialog.setLists(record.sentTo, record.sentCc);
  }
  if (dialog.exec() != QDialog::Accepted) return;
  address.to = dialog.finalTo();
  address.cc = dialog.finalCc();
  address.thirdList = dialog.finalThird();
  sendToAddress(dialog.hideOnSuccess());
}

void CNoteWnd::sendToAddress(bool hideAfter) {
  if (sending) return;
  // A note reopened from its folder goes again to those it last went to.
  if (address.to.empty() && address.cc.empty() && address.thirdList.empty()) {
    address.to = record.sentTo;
    address.cc = record.sentCc;
    address.thirdList = record.sentThirdList;
  }
  hideAfterSuccess = hideAfter;
  record.sentTo = address.to;
  record.sentCc = address.cc;
  record.sentThirdList = address.thirdList;
  record.failedTo.clear();
  record.failedCc.clear();
  record.failedThirdList.clear();
  manager()->SendNote(this);
}

void CNoteWnd::onSettings() {
  const widgets::FocusReturn back(body_);
  CNoteSettingsDlg dialog(this);
  dialog.subject = client::fromCp1252(record.subject);
  dialog.stayOnTop = record.stayOnTop != 0;
  dialog.showDate = record.showDate != 0;
  dialog.frameColour = record.frameColour;
  dialog.bodyColour = record.bodyColour;
  dialog.titleColour = record.titleTextColour;
  if (dialog.exec() != QDialog::Accepted) return;
  record.subject = client::toCp1252(dialog.subject);
  record.stayOnTop = dialog.stayOnTop ? 1 : 0;
  record.showDate = dialog.showDate ? 1 : 0;
  record.frameColour = dialog.frameColour;
  record.bodyColour = dialog.bodyColour;
  record.titleTextColour = dialog.titleColour;
  applyRecord();
}

void CNoteWnd::tellSendFailed(const std::string& text) {
  // The outcome comes after the command that sent the note has ended, while
  // the window system may still be handing the keyboard back from the Send
  // To dialog, or once the person works in another window: the box stands
  // on the note it speaks of all the same, and once it is answered the
  // keyboard goes back to the window the person worked in (CWindowWorkedIn).
  const widgets::BoxOwner boxes(this);
  NoteWindow::tellSendFailed(text);
}

void CNoteWnd::onHide() {
  CollectModified();
  stopAnimation();
  if (manager()->HideNote(this) == 1) DestroyWindow();
}

void CNoteWnd::onDestroy() {
  // Kept, the note takes the keyboard back; destroyed, it is no longer shown.
  const widgets::FocusReturn back(body_);
  if (GetConfirmNoteDelete()) {
    BoxRequest question;
    question.text = "This will completely wipe out this post.\nAre you sure you want to delete?";
    question.style.buttons = MessageBoxButtons::YesNo;
    question.style.icon = MessageBoxIcon::Question;
    question.style.secondButtonIsDefault = true;
    if (showMessage(question) != MessageBoxAnswer::Yes) return;
  }
  stopAnimation();
  if (manager()->DeleteNote(this) == 1) DestroyWindow();
}

void CNoteWnd::runCommand(int id) {
  // The boxes a command shows stand on this note.
  const widgets::BoxOwner boxes(this);
  switch (id) {
    case ID_SEND_TO: onSendTo(); break;
    case ID_SEND: sendToAddress(true); break;
    case ID_REPLY: manager()->ReplyOrForward(record.folder, record.noteId, true, false); break;
    case ID_REPLY_ALL: manager()->ReplyOrForward(record.folder, record.noteId, true, true); break;
    case ID_FORWARD: manager()->ReplyOrForward(record.folder, record.noteId, false, false); break;
    case ID_SETTINGS: onSettings(); break;
    case ID_STAY_ON_TOP:
      record.stayOnTop = record.stayOnTop != 0 ? 0 : 1;
      body_->stayOnTop = record.stayOnTop != 0;
      updateStayOnTop();
      modified = true;
      // Shown anew in its layer, the window takes the keyboard back.
      widgets::returnFocusTo(body_);
      break;
    case ID_SHOW_TOOLS_COMMAND: toggleTools(); break;
    case ID_SAVE:
      if (manager()->SaveNote(this) != 1) {
        const widgets::FocusReturn back(body_);
        showMessage(kUnableToSave, MessageBoxButtons::Ok, MessageBoxIcon::Information);
      } else {
        setBodyModified(false);
      }
      break;
    case ID_HIDE: onHide(); break;
    case ID_DESTROY: onDestroy(); break;
    case ID_PRIORITY_LOW:
    case ID_PRIORITY_NORMAL:
    case ID_PRIORITY_HIGH:
      record.priority = static_cast<std::uint32_t>(id - ID_PRIORITY_LOW);
      modified = true;
      update();
      break;
    case ID_TOOL_ATTACH: onAttach(); break;
    default:
      if (id >= ID_TOOL_BOLD && id < ID_TOOL_ATTACH && toolbar_ != nullptr) toolbar_->runTool(id);
      break;
  }
}

}  // namespace quorix::client::notewindows
