// The note window while its note is on its way and after a send that did
// not go, driven as a person does: the note's menu, the Send To dialog,
// the keyboard. The send's outcome comes back through the event loop, as
// in the program. Each test saves what the windows show.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "Client/Quorix/notewindows/note_window_test_support.h"
#include "Client/Quorix/pickers/send_to_dlg.h"
#include "Platform/network/tcp_listener.h"

namespace quorix::client::notewindows {
namespace {

using testing::expectScreenshot;
using testing::NoteWindowTest;
using widgets::eventuallyInEventLoop;

// Answers each Send To dialog that opens with `answer`, after noting what
// its To field offered.
class SendToAnswerer {
 public:
  explicit SendToAnswerer(std::function<void(pickers::CSendToDlg*)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<pickers::CSendToDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog == answered_ || !dialog->isVisible()) return;
      answered_ = dialog;
      offeredTo.push_back(dialog->toEdit()->text());
      answer_(dialog);
    });
    timer_.start(20);
  }
  std::vector<QString> offeredTo;

 private:
  std::function<void(pickers::CSendToDlg*)> answer_;
  QTimer timer_;
  QPointer<pickers::CSendToDlg> answered_;
};

class SendingWindowTest : public NoteWindowTest {
 protected:
  PostOfficeServices services() override {
    PostOfficeServices s = NoteWindowTest::services();
    // The outcome of a send reaches the windows through the event loop.
    s.postToWindowThread = [](std::function<void()> call) {
      QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
    };
    return s;
  }
  // A port of 127.0.0.1 where nothing listens.
  static std::uint16_t closedPort() {
    platform::Socket unused;
    EXPECT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 1, unused).ok());
    platform::Ipv4Endpoint at;
    EXPECT_TRUE(platform::localEndpoint(unused, at).ok());
    return at.port;
  }
};

TEST_F(SendingWindowTest, FailedSendIsToldAndTheNextSendToOffersItsRecipients) {
  serverAddress_ = platform::kLoopbackAddress;
  serverPort_ = closedPort();
  manager_ = std::make_unique<CNoteManager>(services());
  CNoteWnd* note = newNote();
  note->resize(240, 160);
  QTest::keyClicks(note->body(), "Minutes of Monday");
  {
    SendToAnswerer answerer([](pickers::CSendToDlg* dialog) {
      QTest::keyClicks(dialog->toEdit(), "pc2");
      QTest::keyClick(dialog->toEdit(), Qt::Key_Return);
    });
    ASSERT_TRUE(testing::chooseFromNoteMenu(note, {"Send &To..."}));
    ASSERT_EQ(answerer.offeredTo, std::vector<QString>{QString()});
  }
  ASSERT_TRUE(eventuallyInEventLoop([&] { return note->sendState == kSendFailed; }, 20'000));
  EXPECT_FALSE(note->sending);
  {
    std::lock_guard lock(boxes_.mutex);
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_NE(boxes_.texts[0].find("could not be sent: the server could not be reached."), std::string::npos)
        << boxes_.texts[0];
  }
  // The note can be changed again, and is where it was: in Draft, unsent.
  QTest::keyClicks(note->body(), " and Tuesday");
  EXPECT_EQ(note->body()->toPlainText(), "Minutes of Monday and Tuesday");
  EXPECT_EQ(note->record.folder, "Draft");
  EXPECT_EQ(note->record.flags & kNoteFlagSent, 0u);
  expectScreenshot(*note, "note_window_send_failed");

  // The next Send To offers the recipients the note was to go to.
  SendToAnswerer again([](pickers::CSendToDlg* dialog) {
    expectScreenshot(*dialog, "send_to_dialog_after_a_failed_send");
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  ASSERT_TRUE(testing::chooseFromNoteMenu(note, {"Send &To..."}));
  EXPECT_EQ(again.offeredTo, std::vector<QString>{QStringLiteral("pc2;")});
}

TEST_F(SendingWindowTest, NoteOnItsWayShowsHowFarItHasGoneAndIsNotSentTwice) {
  // A server that takes the connection and never reads it: the note stays
  // on its way until the server goes.
  platform::Socket listener;
  ASSERT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 4, listener).ok());
  platform::Ipv4Endpoint at;
  ASSERT_TRUE(platform::localEndpoint(listener, at).ok());
  serverAddress_ = platform::kLoopbackAddress;
  serverPort_ = at.port;
  manager_ = std::make_unique<CNoteManager>(services());
  client::testing::writeFile(dir_.path() + "/plan.bin", client::testing::bodyBytes(8 << 20));
  CNoteWnd* note = newNote();
  note->resize(240, 160);
  QTest::keyClicks(note->body(), "The plan: ");
  ASSERT_TRUE(note->body()->InsertFileObject(QString::fromStdString(dir_.path() + "/plan.bin")));
  note->address.to = "pc2;";
  note->runCommand(ID_SEND);
  ASSERT_TRUE(note->sending);
  EXPECT_TRUE(note->body()->isReadOnly());
  ASSERT_TRUE(eventuallyInEventLoop([&] { return note->sendState == kSending1 || note->sendState == kSending2; }));
  EXPECT_TRUE(note->sendStateTip().startsWith(QStringLiteral("Sending: "))) << note->sendStateTip().toStdString();
  EXPECT_TRUE(note->sendStateTip().endsWith(QStringLiteral(" kB"))) << note->sendStateTip().toStdString();
  expectScreenshot(*note, "note_window_on_its_way");
  // Send To meanwhile opens nothing.
  SendToAnswerer none([](pickers::CSendToDlg* dialog) { dialog->reject(); });
  note->runCommand(ID_SEND_TO);
  EXPECT_TRUE(none.offeredTo.empty());
  // The server goes: the connection is refused its bytes, the send fails.
  listener.close();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return note->sendState == kSendFailed; }, 60'000));
  EXPECT_EQ(note->sendStateTip(), QStringLiteral("Not delivered"));
  EXPECT_FALSE(note->body()->isReadOnly());
}

}  // namespace
}  // namespace quorix::client::notewindows
