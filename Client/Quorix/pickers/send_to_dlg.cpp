#include "Client/Quorix/pickers/send_to_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <mutex>
#include <utility>

#include "Client/Quorix/link/server_link.h"
#include "Client/Quorix/pickers/active_pcs_dlg.h"
#include "Client/Quorix/pickers/active_pcs_request.h"
#include "Client/Quorix/pickers/send_to_lists.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/hover_bitmap_button.h"
#include "Client/Quorix/widgets/wait_sign.h"

namespace quorix::client::pickers {

namespace {

constexpr std::chrono::seconds kListTimeout{30};

std::mutex serverMutex;
std::function<ServerEndpoint()> testServer;

ServerEndpoint currentServer() {
  {
    std::lock_guard lock(serverMutex);
    if (testServer) return testServer();
  }
  const std::uint32_t network = ServerAddress();
  ServerEndpoint endpoint;
  endpoint.address = ((network & 0xFF) << 24) | ((network & 0xFF00) << 8) | ((network >> 8) & 0xFF00) | (network >> 24);
  return endpoint;
}

}  // namespace

void setSendToServerForTesting(std::function<ServerEndpoint()> server) {
  std::lock_guard lock(serverMutex);
  testServer = std::move(server);
}

CSendToDlg::CSendToDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Send To..."));
  setFixedSize(360, 204);
  auto* hint = new QLabel(QStringLiteral("PC Names Separated by (; ) or (,) or (blank)"), this);
  hint->setGeometry(12, 10, 336, 18);
  auto* toLabel = new QLabel(QStringLiteral("To :"), this);
  toLabel->setGeometry(12, 38, 30, 22);
  to_edit_ = new QLineEdit(this);
  to_edit_->setGeometry(46, 38, 270, 22);
  widgets::guardCp1252Field(to_edit_);
  to_plus_ = new QPushButton(QStringLiteral("+"), this);
  to_plus_->setGeometry(322, 38, 26, 22);
  auto* ccLabel = new QLabel(QStringLiteral("Cc :"), this);
  ccLabel->setGeometry(12, 68, 30, 22);
  cc_edit_ = new QLineEdit(this);
  cc_edit_->setGeometry(46, 68, 270, 22);
  widgets::guardCp1252Field(cc_edit_);
  cc_plus_ = new QPushButton(QStringLiteral("+"), this);
  cc_plus_->setGeometry(322, 68, 26, 22);
  hide_ = new QCheckBox(QStringLiteral("Hide this note on successful send"), this);
  hide_->setGeometry(46, 100, 300, 22);
  hide_->setChecked(GetDeleteOnSuccessfulSend());
  wait_ = new widgets::CWaitSign(QStringLiteral("Asking the server for its PCs..."), this, this);
  wait_->setGeometry(42, 128, 306, 24);
  auto* ok = new widgets::CHoverBitmapButton(QStringLiteral("OK"), this);
  ok->LoadBitmaps(widgets::IDB_BUTTON_OK);
  ok->SetBitmapPosition(1);
  ok->setGeometry(176, 164, 80, 26);
  ok->setDefault(true);
  auto* cancel = new widgets::CHoverBitmapButton(QStringLiteral("Cancel"), this);
  cancel->LoadBitmaps(widgets::IDB_BUTTON_CANCEL);
  cancel->SetBitmapPosition(1);
  cancel->setGeometry(268, 164, 80, 26);
  connect(to_plus_, &QPushButton::clicked, this, [this] { RequestActivePcs(1167); });
  connect(cc_plus_, &QPushButton::clicked, this, [this] { RequestActivePcs(1168); });
  connect(ok, &QPushButton::clicked, this, &CSendToDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CSendToDlg::reject);
  runPicker = [this](const std::string& list) {
    CActivePcsDlg picker(this, list);
    return picker.exec() == QDialog::Accepted ? picker.pickedNames() : std::string();
  };
}

bool CSendToDlg::hideOnSuccess() const { return hide_->isChecked(); }

void CSendToDlg::setLists(const std::string& to, const std::string& cc) {
  to_edit_->setText(client::fromCp1252(to));
  cc_edit_->setText(client::fromCp1252(cc));
}

int CSendToDlg::RequestActivePcs(int button) {
  if (list_.running()) return 0;
  const ServerEndpoint server = currentServer();
  if (server.address == 0) {
    // No server known: nothing to wait for; the failure is logged at once.
    std::string none;
    return client::RequestActivePcs(server.address, server.port, kListTimeout, none);
  }
  const StartResult started = list_.start(
      [server] {
        ListReply reply;
        reply.arrived = client::RequestActivePcs(server.address, server.port, kListTimeout, reply.list) == 1;
        return reply;
      },
      [this](const ListReply&) {
        QMetaObject::invokeMethod(this, [this] { OnListArrived(); }, Qt::QueuedConnection);
      });
  if (started != StartResult::Started) return 0;
  plus_pressed_ = button;
  showWaiting(true);
  return 1;
}

void CSendToDlg::OnListArrived() {
  const std::optional<ListReply> reply = list_.collect();
  if (!reply) return;
  showWaiting(false);
  const int button = std::exchange(plus_pressed_, 0);
  // A failure was logged by the request; the fields stay as they are.
  if (!reply->arrived) return;
  const std::string picked = runPicker(reply->list);
  QLineEdit* field = button == 1167 ? to_edit_ : cc_edit_;
  if (!picked.empty()) field->setText(client::fromCp1252(picked) + field->text());
}

void CSendToDlg::showWaiting(bool waiting) {
  to_plus_->setEnabled(!waiting);
  cc_plus_->setEnabled(!waiting);
  if (waiting) {
    wait_->start();
  } else {
    wait_->stop();
  }
}

void CSendToDlg::done(int result) {
  if (list_.running()) {
    list_.abandon();
    plus_pressed_ = 0;
    showWaiting(false);
  }
  QDialog::done(result);
}

void CSendToDlg::accept() {
  const SendToLists lists =
      prepareSendToLists(client::toCp1252(to_edit_->text()), client::toCp1252(cc_edit_->text()));
  if (!lists.message.empty()) {
    showMessage(lists.message, MessageBoxButtons::Ok, MessageBoxIcon::Information);
    to_edit_->setFocus();
    return;
  }
  to_ = lists.to;
  cc_ = lists.cc;
  third_ = lists.third;
  if (Profile* profile = applicationProfile()) {
    profile->WriteProfileInt(kSectionDefault, "DeleteOnSuccessfulSend", hide_->isChecked() ? 1 : 0);
  }
  QDialog::accept();
}

}  // namespace quorix::client::pickers
