// The notes browser's list following the post office while a person reads
// it: a note that arrives from the network while its folder is listed, a
// sent note that its delivery report moves from Draft into Sent, and a
// hundred notes moved out of a long list, all without the list being
// filled again, the selection or the view moving.
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <thread>

#include "Client/Quorix/notesbrowser/notes_browser_test_support.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Common/note_frame.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"

namespace quorix::client::notesbrowser {
namespace {

using namespace std::chrono_literals;
using testing::NotesBrowserTest;
using testing::rtf;
using widgets::eventuallyInEventLoop;

// The post office's show request reaches the UI thread as the main frame's
// UM_SHOW_NOTE does: posted, then handled there.
class FollowingListTest : public NotesBrowserTest {
 protected:
  PostOfficeServices services() override {
    PostOfficeServices s = NotesBrowserTest::services();
    s.postShowNote = [this](const std::string& folder, std::uint32_t id) {
      QMetaObject::invokeMethod(
          qApp, [this, folder, id] { manager_->ShowNote(folder, id, 1); }, Qt::QueuedConnection);
    };
    return s;
  }
  // A note pushed by the server to this PC's message socket, received on
  // a thread of its own as the socket's handler receives it.
  void arrives(const std::string& subject, const std::string& sender, const char* text) {
    NoteRecord header = client::testing::noteWith(subject);
    header.priority = kNotePriorityHigh;
    NoteFrame frame;
    frame.noteId = 3;
    frame.envelope.version = 0x0350;
    frame.envelope.sender = sender;
    frame.envelope.to = "desk1;";
    ASSERT_EQ(PackNoteHeader(header, frame.header), 1);
    frame.body = rtf(text);
    ByteWriter w;
    ASSERT_TRUE(encodeNoteFrame(frame, EnvelopeByteOrder::ServerForm, false, w));
    const std::vector<std::uint8_t> bytes = w.take();
    platform::Socket listener;
    ASSERT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 1, listener).ok());
    platform::Ipv4Endpoint local;
    platform::localEndpoint(listener, local);
    bool filed = false;
    std::thread handler([&] {
      platform::Socket accepted;
      platform::Ipv4Endpoint peer;
      int error = 0;
      if (!quorix::testing::eventually(
              [&] {
                return platform::acceptConnection(listener, accepted, peer, error) == platform::AcceptCode::Accepted;
              },
              5s, 2ms)) {
        return;
      }
      filed = manager_->ReceiveNote(accepted, 5000ms);
    });
    platform::Socket server;
    const bool sent = platform::connectTcp({platform::kLoopbackAddress, local.port}, 2000ms, server).ok() &&
                      platform::sendAll(server, bytes.data(), bytes.size()).ok();
    server.close();
    handler.join();
    ASSERT_TRUE(sent);
    ASSERT_TRUE(filed);
  }
  // Adds notes to a folder and lists them as a person does: another folder
  // clicked, then this one.
  std::vector<std::uint32_t> fill(const std::string& folder, int count) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < count; ++i) {
      ids.push_back(client::testing::saveNote(store_, folder, client::testing::noteWith("Note " + std::to_string(i)),
                                              rtf(("Body " + std::to_string(i)).c_str())));
    }
    clickFolder("Plans");
    clickFolder(QString::fromStdString(folder));
    return ids;
  }
  QString preview() { return browser_->previewView()->body()->toPlainText(); }
  // One notch of the mouse wheel over the list (negative: down).
  void wheel(int delta) {
    const QPoint at = grid()->viewport()->rect().center();
    QWheelEvent event(at, grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid()->viewport(), &event);
  }
  static std::vector<std::uint8_t> report(std::uint32_t id, const std::string& failedTo) {
    ByteWriter w;
    w.writeU32(id);
    EXPECT_TRUE(w.writeString16(failedTo));
    return w.take();
  }
  QScrollBar* scrollBar() { return grid()->verticalScrollBar(); }
};

TEST_F(FollowingListTest, ANoteArrivingWhileItsFolderIsListedJoinsTheListWithoutMovingTheSelection) {
  fill("Inbox", 40);
  // The person reads Budget figures, the list scrolled a little below it.
  clickRow(2);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return preview() == "Attached below."; }));
  wheel(-120);
  settle();
  const int scrolled = scrollBar()->value();
  ASSERT_GT(scrolled, 0);
  const long row = grid()->GetRow();
  const std::vector<std::uint32_t> before = gridIds();
  QSignalSpy refills(grid()->model(), &QAbstractItemModel::modelReset);

  arrives("Minutes of Monday", "pc9", "We agreed on Tuesday.");
  ASSERT_TRUE(eventuallyInEventLoop([&] { return gridIds().size() == before.size() + 1; }));
  settle();
  const std::vector<NoteRecord> inbox = headersOf("Inbox");
  ASSERT_EQ(inbox.size(), before.size() + 1);
  const std::uint32_t arrived = inbox.back().noteId;
  std::vector<std::uint32_t> expected = before;
  expected.push_back(arrived);
  EXPECT_EQ(gridIds(), expected);
  const long last = grid()->GetRows() - 1;
  EXPECT_EQ(grid()->GetTextMatrix(last, 0), "Minutes of Monday");
  EXPECT_EQ(grid()->GetTextMatrix(last, 1), "Pc9");
  EXPECT_EQ(grid()->LookOf(last, 3).text, "High");
  EXPECT_EQ(grid()->LookOf(last, 3).foreColour, 0x0000FFu);
  // Nothing the person was looking at moved.
  EXPECT_EQ(refills.count(), 0);
  EXPECT_EQ(grid()->GetRow(), row);
  EXPECT_EQ(grid()->GetRowSel(), row);
  EXPECT_EQ(scrollBar()->value(), scrolled);
  EXPECT_EQ(preview(), "Attached below.");
  widgets::saveScreenshot(*browser_, "notes_browser_note_arrived");

  // The new note is there to read at the end of the list.
  QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
  settle();
  clickRow(last);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return preview() == "We agreed on Tuesday."; }));
  widgets::saveScreenshot(*browser_, "notes_browser_note_arrived_read");
}

TEST_F(FollowingListTest, ASentNoteLeavesDraftForSentWhenItsDeliveryReportComes) {
  client::testing::FakeNoteWindow* window = newNote("{\\rtf1\\ansi Sent to pc2.\\par}");
  window->record.subject = "Agenda";
  ASSERT_EQ(manager_->SaveNote(window), 1);
  window->MarkSent();
  ASSERT_EQ(manager_->SaveNote(window), 1);
  clickFolder("Draft");
  const std::uint32_t draftId = window->record.noteId;
  ASSERT_EQ(gridIds().size(), 2u);
  EXPECT_EQ(gridIds()[1], draftId);
  clickRow(1);

  // The report: every recipient reached.
  manager_->OnSendReport(report(draftId, ""));
  settle();
  ASSERT_EQ(gridIds().size(), 1u);
  EXPECT_NE(gridIds()[0], draftId);
  EXPECT_EQ(grid()->GetRow(), 1);
  widgets::saveScreenshot(*browser_, "notes_browser_report_left_draft");

  clickFolder("Sent");
  ASSERT_EQ(gridIds().size(), 1u);
  EXPECT_EQ(grid()->GetTextMatrix(1, 0), "Agenda");
  // A later report in the same session lists the next note in Sent as it
  // comes, under the folder's "Recipient" column.
  client::testing::FakeNoteWindow* second = newNote("{\\rtf1\\ansi Again.\\par}");
  second->record.subject = "Second agenda";
  second->record.sentTo = "pc3";
  ASSERT_EQ(manager_->SaveNote(second), 1);
  second->MarkSent();
  ASSERT_EQ(manager_->SaveNote(second), 1);
  manager_->OnSendReport(report(second->record.noteId, "pc3"));
  settle();
  ASSERT_EQ(gridIds().size(), 2u);
  EXPECT_EQ(grid()->GetTextMatrix(2, 0), "Second agenda");
  EXPECT_EQ(grid()->GetTextMatrix(2, 1), "Pc3");
  EXPECT_EQ(grid()->GetRow(), 1);
  widgets::saveScreenshot(*browser_, "notes_browser_report_reached_sent");
}

TEST_F(FollowingListTest, AHundredNotesMovedOutOfALongListLeaveExactlyTheirRows) {
  fill("Inbox", 298);
  const std::vector<std::uint32_t> listed = gridIds();
  ASSERT_EQ(listed.size(), 300u);
  // Rows 121 to 220 chosen from the bottom up: a click on row 220 (reached
  // with the keys), then Shift+Up 99 times, which brings row 121 into view.
  clickRow(1);
  for (int i = 1; i < 220; ++i) QTest::keyClick(grid(), Qt::Key_Down);
  settle();
  clickRow(220);
  for (int i = 0; i < 99; ++i) QTest::keyClick(grid(), Qt::Key_Up, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(grid()->GetRow(), 220);
  ASSERT_EQ(grid()->GetRowSel(), 121);
  const int scrolled = scrollBar()->value();
  ASSERT_GT(scrolled, 0);
  const std::vector<std::uint32_t> moved(listed.begin() + 120, listed.begin() + 220);
  ASSERT_EQ(browser_->listView()->selectedNotes(), moved);
  QSignalSpy refills(grid()->model(), &QAbstractItemModel::modelReset);
  QSignalSpy removals(grid()->model(), &QAbstractItemModel::rowsRemoved);

  QStringList offered;
  chooseFolderInMenu(121, "&Move To", "Plans", offered, QStringLiteral("notes_browser_move_hundred"));
  ASSERT_EQ(headersOf("Plans").size(), 100u);
  std::vector<std::uint32_t> left(listed.begin(), listed.begin() + 120);
  left.insert(left.end(), listed.begin() + 220, listed.end());
  EXPECT_EQ(gridIds(), left);
  EXPECT_EQ(refills.count(), 0);
  EXPECT_GE(removals.count(), 1);
  // The first selected row's place holds the note after the moved ones,
  // where the view was.
  EXPECT_EQ(grid()->GetRow(), 121);
  EXPECT_EQ(grid()->GetRowSel(), 121);
  EXPECT_EQ(scrollBar()->value(), scrolled);
  EXPECT_EQ(browser_->listView()->currentNote(), listed[220]);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return preview() == "Body 218"; }));
  widgets::saveScreenshot(*browser_, "notes_browser_moved_hundred");
}

}  // namespace
}  // namespace quorix::client::notesbrowser
