// The main frame's administrator views: the network and licence windows in
// their child frames, My Network and the window's place, the PC list and
// PC information requests, and the commands the views share (Refresh,
// Export, Clear Query, Licence).
#include "Client/Quorix/app/main_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHideEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <utility>

#include "Client/Quorix/inventory/admin_login.h"
#include "Client/Quorix/inventory/keyed_record_file.h"
#include "Client/Quorix/inventory/views/admin_login_flow.h"
#include "Client/Quorix/inventory/views/left_view.h"
#include "Client/Quorix/inventory/views/licence_view.h"
#include "Client/Quorix/inventory/views/quorix_view.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/vocabulary/frame_timers.h"
#include "Client/Quorix/widgets/frame_events.h"
#include "Platform/files/file_io.h"

namespace quorix::client {

void CMainFrame::queriesChanged() {
  QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_QUERIES_CHANGED));
}

QMdiSubWindow* CMainFrame::addDocumentFrame(views::DocumentFrame* frame) {
  // The child frames have no system menu and take no title from the document.
  QMdiSubWindow* window = mdi_->addSubWindow(frame, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                        Qt::WindowMinMaxButtonsHint);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  // The windows share the frame maximised, one in front of the other: one
  // of them minimised leaves the next as it stood behind it, maximised,
  // not shrunk to the size it had before it was first maximised.
  connect(window, &QMdiSubWindow::windowStateChanged, this,
          [this, window](Qt::WindowStates before, Qt::WindowStates now) {
            if (!now.testFlag(Qt::WindowMinimized) || !before.testFlag(Qt::WindowMaximized)) return;
            QMdiSubWindow* next = mdi_->activeSubWindow();
            if (next == nullptr || next == window) {
              for (QMdiSubWindow* other : mdi_->subWindowList(QMdiArea::ActivationHistoryOrder)) {
                if (other != window && !other->isMinimized()) next = other;
              }
            }
            if (next != nullptr && next != window && !next->isMinimized() && !next->isMaximized()) {
              next->showMaximized();
            }
          });
  frame->InitialUpdateFrame();
  window->showMaximized();
  mdi_->setActiveSubWindow(window);
  return window;
}

void CMainFrame::OpenNetworkDocument() {
  if (networkDocument_) return;
  networkDocument_ = std::make_unique<views::CQuorixDoc>();
  addDocumentFrame(new views::CChildFrame(*networkDocument_));
}

views::DocumentFrame* CMainFrame::activeFrame() const {
  QMdiSubWindow* window = mdi_->currentSubWindow();
  if (window == nullptr) window = mdi_->activeSubWindow();
  return window != nullptr ? qobject_cast<views::DocumentFrame*>(window->widget()) : nullptr;
}

views::CQuorixDoc* CMainFrame::activeDocument() const {
  views::DocumentFrame* frame = activeFrame();
  return frame != nullptr && frame->GetActiveView() != nullptr ? frame->GetActiveView()->GetDocument() : nullptr;
}

void CMainFrame::UpdateActiveDocument(int hint) {
  if (views::CQuorixDoc* document = activeDocument()) document->UpdateAllViews(nullptr, hint);
}

void CMainFrame::ShowDocumentView(int which) {
  views::CQuorixDoc* document = activeDocument();
  if (document == nullptr) return;
  for (views::DocumentView* view : document->views()) {
    auto* widget = dynamic_cast<QWidget*>(view);
    const bool wanted = which == 1 ? dynamic_cast<views::CLicenceView*>(view) != nullptr
                                   : dynamic_cast<views::CLeftView*>(view) != nullptr ||
                                         dynamic_cast<views::CQuorixView*>(view) != nullptr;
    if (!wanted || widget == nullptr) continue;
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
      if (window->widget() != nullptr && window->widget()->isAncestorOf(widget)) {
        // A minimised window comes back as the frame shows its windows:
        // maximised.
        if (window->isMinimized()) window->showMaximized();
        mdi_->setActiveSubWindow(window);
        return;
      }
    }
  }
  if (which == 1) {
    addDocumentFrame(new views::CLicenceFrm(*document, nullptr, serverTarget_));
  } else {
    addDocumentFrame(new views::CChildFrame(*document));
  }
}

bool CMainFrame::OnUpdateExport() const {
  views::DocumentFrame* frame = activeFrame();
  views::DocumentView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
  if (view == nullptr) return exportAction_ == nullptr || exportAction_->isEnabled();
  if (dynamic_cast<views::CQuorixView*>(view) != nullptr) return false;
  if (const auto* tree = dynamic_cast<views::CLeftView*>(view)) return tree->IsExportableSelection();
  return true;
}

void CMainFrame::onRefresh() {
  // To the active child frame, which hands it to its active view; the frame
  // itself takes it when there is none.
  if (views::DocumentFrame* frame = activeFrame(); frame != nullptr && frame->OnRefreshView()) return;
  QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_REFRESH_VIEW));
}

void CMainFrame::onExport() {
  if (!OnUpdateExport()) return;
  if (views::DocumentFrame* frame = activeFrame()) frame->OnExportView();
}

void CMainFrame::onClearQuery() {
  RestoreWorkingDirectory();
  (void)platform::removeFile(WorkingFilePath(kQueryDataFileName));
  UpdateActiveDocument(views::kHintPcListFetched);
}

void CMainFrame::onLicence() {
  if (AdminPasswordHash().empty() && !views::LogInAsAdministrator(this, serverTarget_)) return;
  ShowDocumentView(1);
}

void CMainFrame::onMyNetwork() {
  // The first time where it was last left, or at a size that shows the
  // tree and the whole system information; later as it was left.
  if (firstMyNetwork_) restoreNetworkPlacement();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
  update();
  if (firstMyNetwork_) postCommand(ID_UPDATE_DATABASE);
  firstMyNetwork_ = false;
}

QRect CMainFrame::fittingNetworkRect() {
  QSize wanted(800, 600);
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    auto* network = qobject_cast<views::CChildFrame*>(window->widget());
    if (network == nullptr) continue;
    // The bars and frames around the network window's content, as the
    // layouts place them (the frame need not have been shown).
    if (layout() != nullptr) layout()->activate();
    const QSize around = size() - mdi_->contentsRect().size() + (window->size() - window->contentsRect().size());
    wanted = around + network->sizeShowingAll();
    break;
  }
  const QScreen* screen = QApplication::primaryScreen();
  const QRect desktop = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  wanted = wanted.boundedTo(desktop.size());
  QRect rect(QPoint(0, 0), wanted);
  rect.moveCenter(desktop.center());
  return rect;
}

void CMainFrame::restoreNetworkPlacement() {
  const WindowPlacement kept = GetNetworkWindowPlacement();
  const QRect rect(kept.left, kept.top, kept.width, kept.height);
  // A place on a screen that is no longer there is not kept.
  const bool onScreen = kept.width > 0 && QApplication::screenAt(rect.center()) != nullptr;
  setGeometry(onScreen ? rect : fittingNetworkRect());
  if (onScreen && kept.showCommand == kShowMaximised) setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::keepNetworkPlacement() {
  if (firstMyNetwork_) return;  // never shown by My Network
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  if (!normal.isValid()) return;
  SetNetworkWindowPlacement({normal.x(), normal.y(), normal.width(), normal.height(),
                             isMaximized() ? kShowMaximised : kShowNormal});
}

void CMainFrame::hideEvent(QHideEvent* e) {
  // Hidden by Exit to Tray, Hide or its close button: its place is kept for
  // the next My Network, in this run and the next.
  if (!e->spontaneous()) keepNetworkPlacement();
  QMainWindow::hideEvent(e);
}

void CMainFrame::onUpdateDatabase() {
  if (pcList_.busy()) {
    showMessage("Previous refresh is in progress and it is waiting for response from server.",
                MessageBoxButtons::Ok, MessageBoxIcon::Information);
    return;
  }
  pcList_.FreeList();
  pcList_.RequestList();
  stopFrameTimer(IDT_PROGRESS);
  progress_->setValue(0);
  // No worker could be made: there is nothing to wait for.
  if (!pcList_.busy()) return;
  startFrameTimer(IDT_PROGRESS, kProgressMs);
  progressRunning_ = true;
}

void CMainFrame::onPcListDone() {
  // The list is attached and its busy mark cleared before anything acts on it.
  const CNetworkPcList::Outcome outcome = pcList_.OnRequestDone();
  stopFrameTimer(IDT_PROGRESS);
  progressRunning_ = false;
  progress_->setValue(0);
  if (outcome.message.any() && !listFollower_.announcementFetchRunning()) {
    showMessage(outcome.message.text, MessageBoxButtons::Ok, outcome.message.icon);
  }
  // A list fetched while the server was lost is not shown.
  const bool serverLost = std::exchange(dropListWhileLost_, false) && !serverConnected_;
  listFollower_.fetched(outcome.success && !serverLost, pcList_);
  if (!outcome.success) return;
  if (serverLost) return forgetPcList();
  if (views::CQuorixDoc* document = activeDocument()) {
    document->UpdateAllViews(nullptr, views::kHintPcListFetched);
    document->selectedMachineName.clear();
    document->UpdateAllViews(nullptr, views::kHintPcInfoArrived);
  }
}

void CMainFrame::onPcInfoDone() {
  const CPcSystemInfo::Outcome outcome = pcInfo_.OnRequestDone();
  if (outcome.message.any()) showMessage(outcome.message.text, MessageBoxButtons::Ok, outcome.message.icon);
  UpdateActiveDocument(views::kHintPcInfoArrived);
}

}  // namespace quorix::client
