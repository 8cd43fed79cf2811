// The keyboard and the front among the program's windows while a person
// works with them on a managed private display (Xvfb, openbox, tint2's tray),
// with real clicks and keys (xdotool): a dialog that blocks the program
// comes up in front of the notes with the keyboard, and the tray brings it
// back to the front; when a window closes, the keyboard goes back to the
// window the person worked in before, never to the history window; notes
// that step down for another window keep their order among each other and
// come back above when it is left; a failed send's box leaves the note
// being typed in front; a note's Settings opens with the keyboard in its
// subject. What is in front and what has the keyboard is read from the
// window manager; a picture of the whole screen is saved at each step.
// Without Xvfb, openbox, tint2 and xdotool installed the tests are skipped.
#include <poll.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Client/Quorix/app/window_stacking_test_support.h"
#include "Client/Quorix/link/server_link.h"
#include "Client/Quorix/notewindows/note_settings_dlg.h"
#include "Client/Quorix/preferences/preferences_sheet.h"
#include "Common/byte_codec.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using testing::Script;
using widgets::eventuallyInEventLoop;

// The server's request port on 127.0.0.1 for one note that is taken only
// little by little: a receive buffer of a few kilobytes, read by nobody,
// holds a long note on its way until the test has the server break the
// connection off (or the wait runs out).
class NoteServerThatBreaksOff {
 public:
  NoteServerThatBreaksOff() {
    if (!platform::openListener({platform::kLoopbackAddress, 0}, 4, listener_).ok() ||
        !platform::limitReceiveBuffer(listener_, 2048).ok()) {
      return;
    }
    platform::Ipv4Endpoint local;
    if (platform::localEndpoint(listener_, local).ok()) port_ = local.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~NoteServerThatBreaksOff() {
    breakOff();
    if (thread_.joinable()) thread_.join();
  }
  std::uint16_t port() const { return port_; }
  bool connected() const { return connected_.load(); }
  void breakOff() {
    {
      std::lock_guard lock(mutex_);
      breakOff_ = true;
    }
    changed_.notify_all();
  }

 private:
  void serve() {
    pollfd waiting{listener_.fd(), POLLIN, 0};
    if (::poll(&waiting, 1, 30'000) != 1) return;
    platform::Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    if (platform::acceptConnection(listener_, connection, peer, error) != platform::AcceptCode::Accepted) return;
    connected_.store(true);
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 60s, [this] { return breakOff_; });
    connection.resetAndClose();
  }

  platform::Socket listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> connected_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool breakOff_ = false;
  std::thread thread_;
};

// Reads a note sent to the server whole: everything until the client ends
// its side (at most 64 pieces of 4 KiB).
bool readWholeNote(const platform::Socket& connection, testing::Bytes& received) {
  for (int piece = 0; piece < 64; ++piece) {
    std::uint8_t buffer[4096];
    std::size_t got = 0;
    const platform::NetStatus status = platform::receiveExact(connection, buffer, sizeof buffer, 10s, &got);
    received.insert(received.end(), buffer, buffer + got);
    if (!status.ok()) return status.code == platform::NetCode::PeerClosed && !received.empty();
  }
  return false;
}

// A delivery report of the server: the note reached every recipient.
std::vector<std::uint8_t> deliveredToAll(std::uint32_t noteId) {
  ByteWriter report;
  report.writeU32(noteId);
  for (int list = 0; list < 3; ++list) EXPECT_TRUE(report.writeString16(""));
  return report.take();
}

class WindowFocusTest : public testing::WindowStackingTest {
 protected:
  void TearDown() override {
    WindowStackingTest::TearDown();
    link_.reset();
  }
  // The notes sent go to this port of 127.0.0.1, as to a server found there.
  void sendNotesTo(std::uint16_t port) {
    link_ = std::make_unique<ServerLink>(*frame_);
    link_->setServerAddress(platform::kLoopbackAddress);
    frame_->setServerLink(link_.get());
    frame_->setServerTcpPort(port);
  }
  // Received notes that stay on top, shown in two rows over the screen, the
  // later ones partly over the earlier ones.
  std::vector<notewindows::CNoteWnd*> notesOverTheScreen(int count) {
    std::vector<notewindows::CNoteWnd*> notes;
    for (int i = 0; i < count; ++i) {
      notes.push_back(receivedNote("Lunch " + std::to_string(i + 1),
                                   QRect(60 + (i % 3) * 300, 60 + (i / 3) * 320, 320, 340)));
      if (notes.back() == nullptr) return {};
    }
    return notes;
  }
  // Each of the upper windows is in front of each of the lower ones.
  bool eachInFront(const std::vector<notewindows::CNoteWnd*>& upper,
                   const std::vector<notewindows::CNoteWnd*>& lower) const {
    return std::all_of(upper.begin(), upper.end(), [&](const QWidget* u) { return inFrontOfAll(u, lower); });
  }

  std::unique_ptr<ServerLink> link_;
};

// Preferences, chosen from the tray menu while received notes cover the
// screen, comes up in front of every note with the keyboard. The person
// turns to another program's window, which then stands over it (and the
// notes, above other programs' windows again, over it too): Hide All and
// Show Notes from the tray menu, and a click on the tray icon, each bring
// it to the front with the keyboard instead of doing nothing, and do
// nothing else: the notes stay, no browser opens. Escape closes it.
TEST_F(WindowFocusTest, ADialogThatBlocksTheProgramComesToTheFrontFromTheTray) {
  ASSERT_TRUE(addTrayIcon()) << "the tray icon did not show in the panel";
  const std::vector<notewindows::CNoteWnd*> notes = notesOverTheScreen(6);
  ASSERT_EQ(notes.size(), 6u);
  ASSERT_TRUE(clickIntoBody(notes[4])) << stacking();
  saveScreen("focus_notes_before_preferences");

  CPreferencesSheet* sheet = nullptr;
  const auto sheetInFront = [&] {
    sheet = qobject_cast<CPreferencesSheet*>(QApplication::activeModalWidget());
    return sheet != nullptr && sheet->windowHandle()->isExposed() && inFrontOfAll(sheet, notes) &&
           stackingIndex(sheet) > stackingIndexOf(otherProgram_) && hasTheKeyboard(sheet);
  };
  const auto turnToAnotherProgram = [&](const QString& picture) {
    saveScreen(picture);
    const xcb_window_t other = clickIntoAnotherProgram(sheet->frameGeometry().adjusted(60, 40, -60, -40));
    // The notes, above other programs' windows again, stand over the sheet
    // too: the program looks deaf.
    const auto behind = [&] {
      return stackingIndexOf(other) > stackingIndex(sheet) &&
             std::all_of(notes.begin(), notes.end(), [&](const QWidget* note) { return inFrontOf(note, sheet); });
    };
    if (other == XCB_NONE) {
      ADD_FAILURE() << "the other program's window did not take the keyboard: " << stacking();
      return false;
    }
    if (!eventuallyInEventLoop(behind, 10'000)) {
      ADD_FAILURE() << "the other program and the notes did not stand over the sheet: " << stacking();
      return false;
    }
    saveScreen("focus_preferences_under_the_notes");
    return true;
  };
  std::vector<Script::Step> steps = chooseFromTrayMenu("&Preferences");
  steps.push_back({"Preferences in front of every note, with the keyboard", sheetInFront,
                   [&] { return turnToAnotherProgram("focus_preferences_over_the_notes"); }});
  for (const char* entry : {"Hide &All", "&Show Notes"}) {
    const std::vector<Script::Step> choose = chooseFromTrayMenu(entry);
    steps.insert(steps.end(), choose.begin(), choose.end());
    steps.push_back({std::string("Preferences in front again after ") + entry, sheetInFront, [&, entry] {
                       EXPECT_EQ(frame_->noteManager().windows().size(), notes.size()) << entry << " hid notes";
                       EXPECT_EQ(visibleWindowTitled("Notes Browser"), nullptr) << entry << " opened the browser";
                       return turnToAnotherProgram(QString("focus_preferences_after_") +
                                                   QString(entry).remove('&').replace(' ', '_').toLower());
                     }});
  }
  steps.push_back({"a click on the tray icon", [] { return true; }, [&] { return clickAt(trayIcon_.center()); }});
  steps.push_back({"Preferences in front again after a click on the tray icon", sheetInFront, [&] {
                     saveScreen("focus_preferences_after_a_click_on_the_tray_icon");
                     return key("Escape");
                   }});
  Script script;
  script.describe = [this] { return stacking(); };
  ASSERT_TRUE(script.run(steps, [] {}, 60'000)) << script.failure();
  for (const notewindows::CNoteWnd* note : notes) EXPECT_TRUE(note->isVisible());
  saveScreen("focus_after_preferences_closed");
}

// A dialog chosen from the tray menu and answered.
struct AnsweredDialog {
  const char* name;
  const char* entry;
  const char* answer;  // the key that answers it
};

class KeyboardGoesBackTest : public WindowFocusTest, public ::testing::WithParamInterface<AnsweredDialog> {};

// The history window shows, and a new note is being typed in; a dialog
// chosen from the tray menu comes up and is answered from the keyboard:
// the note has the keyboard again, in front of the history window, and
// what is typed next goes into it.
TEST_P(KeyboardGoesBackTest, ToTheNoteBeingTypedWhenADialogIsAnswered) {
  ASSERT_TRUE(addTrayIcon()) << "the tray icon did not show in the panel";
  ASSERT_TRUE(writeNewspaperPicture(QString::fromStdString(folder_ / kNewspaperFile)));
  ChronivoDisplay item;
  item.heading = "This day in history.";
  item.body = "01 June, 1901\nMarconi receives the first transatlantic radio signal";
  ASSERT_TRUE(frame_->chronivoHost().ShowInWindow(item));
  CChronivoWnd* history = frame_->chronivoHost().window();
  ASSERT_TRUE(shown(history));

  std::vector<Script::Step> steps = chooseFromTrayMenu("&New Note");
  Script script;
  script.describe = [this] { return stacking(); };
  ASSERT_TRUE(script.run(steps, [] {})) << script.failure();
  ASSERT_FALSE(frame_->noteManager().windows().empty());
  notewindows::CNoteWnd* note = lastNote();
  ASSERT_TRUE(shown(note));
  note->setGeometry(200, 160, 300, 240);
  ASSERT_TRUE(clickIntoBody(note)) << stacking();
  ASSERT_TRUE(type("Dear all"));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return note->body()->toPlainText().contains("Dear all"); }));

  const AnsweredDialog& dialog = GetParam();
  steps = chooseFromTrayMenu(dialog.entry);
  steps.push_back({std::string(dialog.name) + ": the dialog with the keyboard",
                   [this] {
                     QWidget* modal = QApplication::activeModalWidget();
                     return modal != nullptr && modal->windowHandle()->isExposed() && hasTheKeyboard(modal);
                   },
                   [this, &dialog] {
                     saveScreen(QString("focus_%1_open").arg(dialog.name));
                     return key(dialog.answer);
                   }});
  ASSERT_TRUE(script.run(steps, [] {})) << script.failure();
  expectNoteInFrontWithTheKeyboard(note, history, QString("focus_%1_answered").arg(dialog.name));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeyboardGoesBackTest,
                         ::testing::Values(AnsweredDialog{"PreferencesAnsweredWithOk", "&Preferences", "Return"},
                                           AnsweredDialog{"AboutAnsweredWithEscape", "&About", "Escape"}),
                         [](const ::testing::TestParamInfo<AnsweredDialog>& info) { return info.param.name; });

// Three older received notes, and four newer ones partly over them, all
// staying on top. The person clicks into one of the newer ones, and the
// others step down for it in their order: the newer ones stay in front of
// the older ones. Its reply, asked for from its menu, comes in front of all
// with the keyboard, the newer notes still in front of the older ones; it
// is typed and sent, and once the server has it and reports it delivered,
// it closes: the note replied to has the keyboard again, the newer notes
// still in front of the older ones. When the person turns to another
// program's window, every note is above it again, in the same order.
TEST_F(WindowFocusTest, NotesKeepTheirOrderWhileAReplyIsWrittenAndSent) {
  std::vector<notewindows::CNoteWnd*> older;
  std::vector<notewindows::CNoteWnd*> newer;
  for (int i = 0; i < 3; ++i) older.push_back(receivedNote("Older " + std::to_string(i + 1), QRect(60 + i * 90, 80 + i * 60, 300, 300)));
  for (int i = 0; i < 4; ++i) newer.push_back(receivedNote("Newer " + std::to_string(i + 1), QRect(280 + i * 110, 140 + i * 50, 300, 300)));
  for (const auto* note : older) ASSERT_NE(note, nullptr);
  for (const auto* note : newer) ASSERT_NE(note, nullptr);
  notewindows::CNoteWnd* repliedTo = newer[1];
  // Where no newer note covers it.
  const QPoint inRepliedTo = repliedTo->mapToGlobal(QPoint(40, 160));
  ASSERT_TRUE(clickAt(inRepliedTo));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return hasTheKeyboard(repliedTo); }, 10'000)) << stacking();
  EXPECT_TRUE(eventuallyInEventLoop([&] { return eachInFront(newer, older); }, 10'000))
      << "the newer notes went behind older ones; " << stacking();
  saveScreen("focus_a_newer_note_clicked");

  const std::size_t before = frame_->noteManager().windows().size();
  std::vector<Script::Step> steps = chooseFromMenu(
      "right click in the note", [this, inRepliedTo] { return clickAt(inRepliedTo, 3); },
      {"&Send", "&Reply"});
  Script script;
  script.describe = [this] { return stacking(); };
  ASSERT_TRUE(script.run(steps, [] {})) << script.failure();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return frame_->noteManager().windows().size() > before; }));
  QPointer<notewindows::CNoteWnd> reply = lastNote();
  ASSERT_TRUE(shown(reply));
  std::vector<notewindows::CNoteWnd*> all = older;
  all.insert(all.end(), newer.begin(), newer.end());
  EXPECT_TRUE(eventuallyInEventLoop(
      [&] { return hasTheKeyboard(reply) && inFrontOfAll(reply, all) && eachInFront(newer, older); }, 10'000))
      << stacking();
  saveScreen("focus_reply_over_the_notes");
  ASSERT_TRUE(type("Thanks, see you there."));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return reply->body()->toPlainText().contains("see you there"); }));

  testing::ScriptedServer server(readWholeNote, {});
  sendNotesTo(server.port());
  ASSERT_TRUE(script.run(chooseFromNoteMenu(reply, "&Send"), [] {})) << script.failure();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return server.waitForRequest(0ms); }, 20'000)) << "no note reached the server";
  ASSERT_FALSE(reply.isNull());
  frame_->deliveryReport(deliveredToAll(reply->record.noteId));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return reply.isNull() || !reply->isVisible(); }, 10'000))
      << "the reply stayed open";
  EXPECT_TRUE(eventuallyInEventLoop([&] { return hasTheKeyboard(repliedTo) && eachInFront(newer, older); }, 10'000))
      << stacking();
  saveScreen("focus_after_the_reply_was_sent");

  const xcb_window_t other = clickIntoAnotherProgram(QRect(20, 560, 240, 150));
  ASSERT_NE(other, xcb_window_t{XCB_NONE});
  EXPECT_TRUE(eventuallyInEventLoop(
      [&] {
        return std::all_of(all.begin(), all.end(), [&](const QWidget* note) { return stackingIndex(note) > stackingIndexOf(other); }) &&
               eachInFront(newer, older);
      },
      10'000))
      << stacking();
  saveScreen("focus_notes_above_another_program");
}

// A note sent from My Network is still on its way while the person types in
// another note over My Network, when the server breaks off the connection:
// the box that says so stands on the note it speaks of, in front, and My
// Network stays behind the note being typed. Once the box is answered, the
// note being typed is in front with the keyboard, and what is typed next
// goes into it.
TEST_F(WindowFocusTest, AFailedSendsBoxLeavesTheNoteBeingTypedInFront) {
  NoteServerThatBreaksOff server;
  ASSERT_NE(server.port(), 0);
  sendNotesTo(server.port());
  QWidget* network = openMyNetwork();
  notewindows::CNoteWnd* sent = newNoteFromMyNetwork(300);
  ASSERT_NE(sent, nullptr);
  ASSERT_TRUE(clickIntoBody(sent));
  // A long text pasted: more than the server takes before it reads.
  QGuiApplication::clipboard()->setText(QString("Minutes of the meeting, ").repeated(3000));
  ASSERT_TRUE(key("ctrl+v"));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return sent->body()->toPlainText().size() > 60'000; }, 10'000));
  std::vector<Script::Step> steps = chooseFromNoteMenu(sent, "Send &To...");
  steps.push_back({"pc2 typed in the Send To dialog, and Return", modalShown<pickers::CSendToDlg>(),
                   [this] { return type("pc2") && key("Return"); }});
  Script script;
  script.describe = [this] { return stacking(); };
  ASSERT_TRUE(script.run(steps, [] {})) << script.failure();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return server.connected() && sent->sending; }, 20'000))
      << "the note is not on its way";

  notewindows::CNoteWnd* typed = newNoteFromMyNetwork(260);
  ASSERT_NE(typed, nullptr);
  typed->move(480, 300);
  ASSERT_TRUE(clickIntoBody(typed)) << stacking();
  ASSERT_TRUE(type("Agenda"));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return typed->body()->toPlainText().contains("Agenda"); }));
  saveScreen("focus_typing_while_a_note_is_on_its_way");

  server.breakOff();
  steps = {{"OK on the box that says the note was not sent",
            [&] {
              auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
              return box != nullptr && box->windowHandle()->isExposed() && box->text().contains("could not be sent") &&
                     box->parentWidget() == sent && inFrontOf(box, typed) && inFrontOf(typed, network);
            },
            [&] {
              saveScreen("focus_a_failed_sends_box_while_typing");
              return clickOn(qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Ok));
            }}};
  ASSERT_TRUE(script.run(steps, [] {})) << script.failure();
  EXPECT_TRUE(eventuallyInEventLoop([&] { return inFrontOf(typed, sent); }, 10'000)) << stacking();
  expectNoteInFrontWithTheKeyboard(typed, network, "focus_after_a_failed_sends_box");
}

// A note's Settings, from its menu while the note is typed in, opens with
// the keyboard in the subject, its text chosen: what is typed there,
// blanks too, becomes the subject, and nothing of it reaches the body.
TEST_F(WindowFocusTest, SettingsOpensWithTheKeyboardInTheSubject) {
  frame_->runCommand(ID_NEW_NOTE);
  notewindows::CNoteWnd* note = lastNote();
  ASSERT_TRUE(shown(note));
  note->setGeometry(260, 140, 300, 240);
  ASSERT_TRUE(clickIntoBody(note)) << stacking();
  ASSERT_TRUE(type("Dear all,"));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return note->body()->toPlainText().contains("Dear all,"); }));

  std::vector<Script::Step> steps = chooseFromNoteMenu(note, "S&ettings...");
  steps.push_back({"the subject typed in Settings, and Return", modalShown<notewindows::CNoteSettingsDlg>(),
                   [this] {
                     saveScreen("focus_note_settings_open");
                     return type("Lunch on Friday") && key("Return");
                   }});
  Script script;
  script.describe = [this] { return stacking(); };
  ASSERT_TRUE(script.run(steps, [] {})) << script.failure();
  EXPECT_TRUE(eventuallyInEventLoop([&] { return note->record.subject == "Lunch on Friday"; }))
      << "subject: " << note->record.subject;
  EXPECT_EQ(note->body()->toPlainText(), "Dear all,");
  EXPECT_TRUE(eventuallyInEventLoop([&] { return hasTheKeyboard(note); }, 10'000)) << stacking();
  saveScreen("focus_note_with_its_new_subject");
}

}  // namespace
}  // namespace quorix::client
