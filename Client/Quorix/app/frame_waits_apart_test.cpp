// The windows of the program that ask the server for something, driven as a
// person does against servers on 127.0.0.1 that hold their answer: the Send
// To dialog's list of PCs, the Remote execute request, and an order's
// acknowledgement. Each waits apart from the window thread: the window
// shows that it waits, stays in use, and the tray menu opens meanwhile.
// Every test saves what the windows show.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <iostream>
#include <string>

#include "Client/Quorix/inventory/views/admin_windows_test_support.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/pickers/active_pcs_dlg.h"
#include "Client/Quorix/pickers/send_to_dlg.h"
#include "Client/Quorix/remoteinstall/remote_execute_dlg.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/widgets/wait_sign.h"
#include "Common/byte_codec.h"
#include "Common/remote_install.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/waiting_connections.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using client::testing::buttonOf;
using client::testing::Bytes;
using client::testing::ScriptedServer;
using client::testing::trayMenuOpensIn;
using client::testing::whileModal;
using widgets::eventuallyInEventLoop;

// A server whose queue of connections is full: it listens with no room to
// spare and one connection it never takes fills the queue, so a client's
// connect waits (its handshake is not answered) until release() takes that
// one; the client's next try then gets through, and its connection waits
// in the queue for nextConnection().
class QueueFullServer {
 public:
  QueueFullServer() {
    EXPECT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 0, listener_).ok());
    platform::Ipv4Endpoint at;
    EXPECT_TRUE(platform::localEndpoint(listener_, at).ok());
    port_ = at.port;
    EXPECT_TRUE(platform::connectTcp(at, 5000ms, filler_).ok());
    // The filler is in the queue once the listener reads as ready.
    EXPECT_EQ(platform::waitReadable(listener_.fd(), nullptr, 5000ms), platform::WaitOutcome::Readable);
  }
  std::uint16_t port() const { return port_; }
  // Whether a client's connect waits here, its handshake unanswered.
  bool holdsAConnect() const {
    return ::quorix::testing::eventually([&] { return ::quorix::testing::connectionWaitingToBeTaken(port_); });
  }

  void release() {
    platform::Socket taken;
    EXPECT_TRUE(accept(taken));
    filler_.close();
  }
  // The bytes of the next connection, up to its end; false when none came
  // within the time-out or it did not end.
  bool nextConnection(Bytes& bytes, std::chrono::milliseconds within) {
    platform::Socket connection;
    if (platform::waitReadable(listener_.fd(), nullptr, within) != platform::WaitOutcome::Readable ||
        !accept(connection)) {
      return false;
    }
    bytes.clear();
    for (int piece = 0; piece < 1024; ++piece) {
      std::uint8_t byte = 0;
      const platform::NetStatus status = platform::receiveExact(connection, &byte, 1, 5000ms);
      if (status.code == platform::NetCode::PeerClosed) return true;
      if (!status.ok()) return false;
      bytes.push_back(byte);
    }
    return false;
  }

 private:
  bool accept(platform::Socket& connection) {
    platform::Ipv4Endpoint peer;
    int error = 0;
    return ::quorix::testing::eventually([&] {
      return platform::acceptConnection(listener_, connection, peer, error) == platform::AcceptCode::Accepted;
    });
  }

  platform::Socket listener_;
  platform::Socket filler_;
  std::uint16_t port_ = 0;
};

// The GET_SYS_LIST reply with the list text.
Bytes systemListReply(const std::string& text) {
  ByteWriter w;
  w.writeU16(GET_SYS_LIST);
  w.writeU32(static_cast<std::uint32_t>(text.size()));
  w.writeBytes(text);
  return w.take();
}

// Ticks the picker's line with this text as a person does: a click on it,
// then the space bar.
void tick(pickers::CActivePcsDlg& picker, const QString& text) {
  QListWidget* list = picker.list();
  for (int row = 0; row < list->count(); ++row) {
    QListWidgetItem* item = list->item(row);
    if (item->text() != text) continue;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QTest::keyClick(list, Qt::Key_Space);
    return;
  }
  ADD_FAILURE() << "no line " << text.toStdString();
}

// The "+" beside the field.
QPushButton* plusBeside(QWidget* dialog, QLineEdit* field) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == "+" && button->geometry().center().y() == field->geometry().center().y()) return button;
  }
  return nullptr;
}

class FrameWaitsApartTest : public ::testing::Test, public client::testing::AdminWindowsFixture {
 protected:
  void SetUp() override {
    link_->setServerAddress(platform::kLoopbackAddress);
    frame_->resize(600, 300);
  }
  void TearDown() override { pickers::setSendToServerForTesting(nullptr); }

  // A new note from the frame, as the tray's New Note opens it.
  notewindows::CNoteWnd* newNote() {
    frame_->runCommand(ID_NEW_NOTE);
    const auto& windows = frame_->noteManager().windows();
    return windows.empty() ? nullptr : dynamic_cast<notewindows::CNoteWnd*>(windows.back());
  }
  void listAt(std::uint16_t port) {
    pickers::setSendToServerForTesting([port] { return pickers::ServerEndpoint{platform::kLoopbackAddress, port}; });
  }
};

// "+" asks the server for its PCs, and the server holds its answer: the
// dialog shows that it waits, takes typed names meanwhile, and the tray
// menu opens. The answer then opens the picker with the server's PCs, and
// the ticked ones go in front of what was typed.
TEST_F(FrameWaitsApartTest, SendToWaitsForTheListApartAndTheTrayMenuStillOpens) {
  ScriptedServer slow(client::testing::readExactly(2), systemListReply("desk2;admin;desk1;"));
  slow.holdReply();
  listAt(slow.port());
  notewindows::CNoteWnd* note = newNote();
  ASSERT_NE(note, nullptr);
  double trayMs = -1;
  QString to;
  std::vector<QString> offered;
  EXPECT_TRUE(whileModal<pickers::CSendToDlg>([&] { note->runCommand(notewindows::ID_SEND_TO); }, [&](pickers::CSendToDlg* dialog) {
    QPushButton* toPlus = plusBeside(dialog, dialog->toEdit());
    ASSERT_NE(toPlus, nullptr);
    QTest::mouseClick(toPlus, Qt::LeftButton);
    ASSERT_TRUE(slow.waitForRequest());
    // Waiting for the server, as a person sees it; the fields stay in use.
    EXPECT_TRUE(dialog->waitSign()->isVisible());
    EXPECT_FALSE(toPlus->isEnabled());
    QTest::mouseClick(dialog->toEdit(), Qt::LeftButton);
    QTest::keyClicks(dialog->toEdit(), "pc9");
    EXPECT_EQ(dialog->toEdit()->text(), "pc9");
    EXPECT_TRUE(widgets::saveScreenshot(*dialog, "send_to_waiting_for_the_list"));
    trayMs = trayMenuOpensIn(*frame_, "tray_menu_while_send_to_waits");
    bool picked = false;
    EXPECT_TRUE(whileModal<pickers::CActivePcsDlg>(
        [&] {
          slow.releaseReply();
          eventuallyInEventLoop([&] { return picked; });
        },
        [&](pickers::CActivePcsDlg* picker) {
          for (int row = 0; row < picker->list()->count(); ++row) offered.push_back(picker->list()->item(row)->text());
          tick(*picker, "Admin");
          tick(*picker, "Desk2");
          EXPECT_TRUE(widgets::saveScreenshot(*picker, "active_pcs_once_the_list_came"));
          QTest::mouseClick(buttonOf(picker, "OK"), Qt::LeftButton);
          picked = true;
        }));
    EXPECT_FALSE(dialog->waitSign()->isVisible());
    EXPECT_TRUE(toPlus->isEnabled());
    to = dialog->toEdit()->text();
    EXPECT_TRUE(widgets::saveScreenshot(*dialog, "send_to_with_the_picked_pcs"));
    QTest::mouseClick(buttonOf(dialog, "Cancel"), Qt::LeftButton);
  }));
  std::cout << "the tray menu opened " << trayMs << " ms after it was asked for, while the server held the list\n";
  EXPECT_GE(trayMs, 0.0);
  EXPECT_EQ(offered, (std::vector<QString>{"Admin", "Desk1", "Desk2"}));
  EXPECT_EQ(to, "Admin;Desk2;pc9");
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

// The dialog is closed while the server holds the list: it closes at once,
// and the list that comes later opens nothing. A Send To opened afterwards
// asks again.
TEST_F(FrameWaitsApartTest, ASendToClosedWhileTheListIsOnItsWayDropsIt) {
  ScriptedServer slow(client::testing::readExactly(2), systemListReply("desk1;"), true);
  slow.holdReply();
  listAt(slow.port());
  notewindows::CNoteWnd* note = newNote();
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(whileModal<pickers::CSendToDlg>([&] { note->runCommand(notewindows::ID_SEND_TO); }, [&](pickers::CSendToDlg* dialog) {
    QTest::mouseClick(plusBeside(dialog, dialog->ccEdit()), Qt::LeftButton);
    ASSERT_TRUE(slow.waitForRequest());
    EXPECT_TRUE(dialog->waitingForList());
    QTest::mouseClick(buttonOf(dialog, "Cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
  }));
  // The answer comes to a dialog that has gone; the connection ends.
  slow.releaseReply();
  ASSERT_TRUE(slow.arrived());
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<pickers::CActivePcsDlg*>(window), nullptr);
  }

  ScriptedServer again(client::testing::readExactly(2), systemListReply("desk1;"));
  listAt(again.port());
  bool pickerOpened = false;
  EXPECT_TRUE(whileModal<pickers::CSendToDlg>([&] { note->runCommand(notewindows::ID_SEND_TO); }, [&](pickers::CSendToDlg* dialog) {
    whileModal<pickers::CActivePcsDlg>(
        [&] {
          QTest::mouseClick(plusBeside(dialog, dialog->ccEdit()), Qt::LeftButton);
          eventuallyInEventLoop([&] { return pickerOpened; });
        },
        [&](pickers::CActivePcsDlg*) { pickerOpened = true; });
    QTest::mouseClick(buttonOf(dialog, "Cancel"), Qt::LeftButton);
  }));
  EXPECT_TRUE(pickerOpened);
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

// Fills the Remote execute dialog as a person does: the update's name and
// the PCs typed, the program chosen with Browse.
void fillRemoteExecute(CRemoteExecuteDlg& dialog) {
  dialog.pickFile = [](QWidget*) { return QStringLiteral("\\\\office-srv\\apps\\setup.sh"); };
  QTest::mouseClick(dialog.nameEdit(), Qt::LeftButton);
  QTest::keyClicks(dialog.nameEdit(), "Office tools");
  QTest::mouseClick(dialog.pcEdit(), Qt::LeftButton);
  QTest::keyClicks(dialog.pcEdit(), "desk1 desk2");
  QTest::mouseClick(buttonOf(&dialog, "Browse"), Qt::LeftButton);
}

// The request as the server receives it.
Bytes remoteExecuteRequest() {
  RemoteInstallRequest request;
  request.name = "Office tools";
  request.pcNames = "desk1;desk2";
  request.filesToExecute = {"\\\\office-srv\\apps\\setup.sh"};
  Bytes payload;
  EXPECT_TRUE(writeRemoteInstallRequest(request, payload));
  ByteWriter w;
  w.writeU16(COPY_EXECUTE_APP);
  w.writeU32(static_cast<std::uint32_t>(payload.size()));
  w.writeBytes(payload.data(), payload.size());
  return w.take();
}

// OK sends the request while the server takes no connection: the dialog
// stays, shows that it waits with its order held, and the tray menu opens.
// Once the server takes the connection the request goes and the dialog
// closes.
TEST_F(FrameWaitsApartTest, RemoteExecuteSendsApartAndTheTrayMenuStillOpens) {
  QueueFullServer server;
  frame_->setServerTcpPort(server.port());
  double trayMs = -1;
  EXPECT_TRUE(whileModal<CRemoteExecuteDlg>([&] { frame_->runCommand(ID_REMOTE_INSTALL); }, [&](CRemoteExecuteDlg* dialog) {
    fillRemoteExecute(*dialog);
    QPushButton* ok = buttonOf(dialog, "OK");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(server.holdsAConnect());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->waitSign()->isVisible());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(dialog->nameEdit()->isEnabled());
    EXPECT_TRUE(buttonOf(dialog, "Cancel")->isEnabled());
    EXPECT_TRUE(widgets::saveScreenshot(*dialog, "remote_execute_waiting_for_the_server"));
    trayMs = trayMenuOpensIn(*frame_, "tray_menu_while_remote_execute_waits");
    server.release();
    EXPECT_TRUE(eventuallyInEventLoop([&] { return !dialog->isVisible(); }, 20'000));
  }));
  std::cout << "the tray menu opened " << trayMs << " ms after it was asked for, while the server took no connection\n";
  EXPECT_GE(trayMs, 0.0);
  Bytes received;
  ASSERT_TRUE(server.nextConnection(received, 5000ms));
  EXPECT_EQ(received, remoteExecuteRequest());
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

// Cancel while the request waits for its connection: the dialog closes at
// once, and the request is withdrawn: the server gets a connection only
// from the next request.
TEST_F(FrameWaitsApartTest, RemoteExecuteCancelledWhileItWaitsSendsNothing) {
  QueueFullServer server;
  frame_->setServerTcpPort(server.port());
  EXPECT_TRUE(whileModal<CRemoteExecuteDlg>([&] { frame_->runCommand(ID_REMOTE_INSTALL); }, [&](CRemoteExecuteDlg* dialog) {
    fillRemoteExecute(*dialog);
    QTest::mouseClick(buttonOf(dialog, "OK"), Qt::LeftButton);
    EXPECT_TRUE(dialog->sending());
    ASSERT_TRUE(server.holdsAConnect());
    QTest::mouseClick(buttonOf(dialog, "Cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
  }));
  server.release();
  EXPECT_TRUE(whileModal<CRemoteExecuteDlg>([&] { frame_->runCommand(ID_REMOTE_INSTALL); }, [&](CRemoteExecuteDlg* dialog) {
    fillRemoteExecute(*dialog);
    QTest::mouseClick(buttonOf(dialog, "OK"), Qt::LeftButton);
    EXPECT_TRUE(eventuallyInEventLoop([&] { return !dialog->isVisible(); }, 20'000));
  }));
  Bytes received;
  ASSERT_TRUE(server.nextConnection(received, 5000ms));
  EXPECT_EQ(received, remoteExecuteRequest());
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

// An order (here one with nothing to copy) reaches the message socket
// while the server takes no connection: its acknowledgement waits apart,
// the tray menu opens, and the acknowledgement goes once the server takes
// it.
TEST_F(FrameWaitsApartTest, AnOrdersAcknowledgementWaitsApartAndTheTrayMenuStillOpens) {
  QueueFullServer server;
  frame_->setServerTcpPort(server.port());
  Bytes order;
  ASSERT_TRUE(writeRemoteInstallOrder({7, "Office tools", {}, {}}, order));
  frame_->remoteInstall(order);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return ::quorix::testing::connectionWaitingToBeTaken(server.port()); }));
  const double trayMs = trayMenuOpensIn(*frame_, "tray_menu_while_an_order_is_acknowledged");
  std::cout << "the tray menu opened " << trayMs << " ms after it was asked for, while the server took no connection\n";
  EXPECT_GE(trayMs, 0.0);
  server.release();
  Bytes received;
  ASSERT_TRUE(server.nextConnection(received, 20'000ms));
  ASSERT_GT(received.size(), 6u);
  EXPECT_EQ(loadU16(received.data()), COPY_EXECUTE_APP_ACK);
  RemoteInstallAck ack;
  ASSERT_EQ(readRemoteInstallAck(std::span(received).subspan(6), ack), DecodeError::None);
  EXPECT_EQ(ack.sequenceId, 7u);
  EXPECT_EQ(ack.status, EXEC_PASSED);
}

}  // namespace
}  // namespace quorix::client
