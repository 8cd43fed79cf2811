// The server's state as the network window shows it: a line in the status
// bar says which server the client is connected to, or that none is found
// and the client is looking for one. The list of PCs is the server's: when
// the server is lost (it said it went down, or stopped answering) the list
// goes with it, so that the tree and the counts do not go on showing PCs up
// that nobody can vouch for; when a server is found again after the network
// window was opened, its list is fetched anew, and again at the server's
// announcements while it may still be filling it (PcListFollower).
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Platform/network/socket.h"

namespace quorix::client {

std::string ServerStateText(bool connected, std::uint32_t address) {
  if (!connected) return "Server not found - detecting server...";
  return address != 0 ? "Connected to server " + platform::formatDotted(address) : "Connected to server";
}

void CMainFrame::buildServerState() {
  // The message pane, left of the progress pane, holds the line.
  auto* pane = new QWidget(statusBar());
  auto* layout = new QHBoxLayout(pane);
  layout->setContentsMargins(2, 0, 2, 0);
  serverState_ = new QLabel(QString::fromStdString(ServerStateText(false, 0)), pane);
  layout->addWidget(serverState_);
  statusBar()->addWidget(pane, 1);
}

QString CMainFrame::serverStateText() const { return serverState_ != nullptr ? serverState_->text() : QString(); }

void CMainFrame::showServerState(bool connected) {
  const bool was = serverConnected_;
  serverConnected_ = connected;
  const std::uint32_t address = connected && link_ != nullptr ? link_->serverAddress() : 0;
  if (serverState_ != nullptr) serverState_->setText(QString::fromStdString(ServerStateText(connected, address)));
  if (was && !connected) {
    listFollower_.stop();
    forgetPcList();
  }
  // Found (again) after the network window was opened: its PCs are shown
  // without waiting for a Refresh.
  if (!was && connected && !firstMyNetwork_ && pcList_.GetCount() == 0 && !pcList_.busy()) {
    listFollower_.follow();
    onUpdateDatabase();
  }
}

void CMainFrame::serverAnnounced() {
  QMetaObject::invokeMethod(this, [this] { onServerAnnounced(); }, Qt::QueuedConnection);
}

void CMainFrame::onServerAnnounced() {
  // A fetch under way (a Refresh) stands for this announcement's.
  if (!listFollower_.following() || !serverConnected_ || pcList_.busy()) return;
  listFollower_.announcementFetchStarted();
  onUpdateDatabase();
}

void CMainFrame::forgetPcList() {
  // A request under way is left to end; what it brings is dropped while the
  // server is still lost.
  if (pcList_.busy()) {
    dropListWhileLost_ = true;
    return;
  }
  pcList_.FreeList();
  if (views::CQuorixDoc* document = activeDocument()) {
    document->UpdateAllViews(nullptr, views::kHintPcListFetched);
    document->selectedMachineName.clear();
    document->UpdateAllViews(nullptr, views::kHintPcInfoArrived);
  }
}

}  // namespace quorix::client
