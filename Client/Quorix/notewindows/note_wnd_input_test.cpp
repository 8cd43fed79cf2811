// The note window driven as a person drives it: double clicks in the body,
// typed addresses, the pointer resting on captions, a new note asked for
// while others stay on top, and the font list. Each test saves what the
// window shows under build/screenshots.
#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <functional>
#include <memory>

#include "Client/Quorix/notewindows/note_toolbar.h"
#include "Client/Quorix/notewindows/note_window_test_support.h"
#include "Client/Quorix/opener/desktop_opener.h"
#include "Client/Quorix/widgets/hover_bitmap_button.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/tip_wnd.h"

namespace quorix::client::notewindows {
namespace {

using testing::expectScreenshot;
using testing::NoteWindowTest;
using widgets::eventuallyInEventLoop;

void typeIntoBody(CNoteWnd* window, const QString& text) { QTest::keyClicks(window->body(), text); }

// The centre of the character at a document position, in the body's
// viewport (where a person points at it).
QPoint characterCentre(CNoteRichEdit* body, int position) {
  QTextCursor at(body->document());
  at.setPosition(position);
  const QRect before = body->cursorRect(at);
  at.setPosition(position + 1);
  const QRect after = body->cursorRect(at);
  return {(before.left() + after.left()) / 2, before.center().y()};
}

// The centre of the first place the text shows in the body.
QPoint textCentre(CNoteRichEdit* body, const QString& text) {
  const int start = static_cast<int>(body->toPlainText().indexOf(text));
  EXPECT_GE(start, 0) << text.toStdString();
  return characterCentre(body, start + static_cast<int>(text.size()) / 2);
}

// Answers each file dialog that opens while it lives with a file of its
// own (saved-1.bin, saved-2.bin ... in `folder`) and counts them; one that
// is still open a moment later, and any other window that waits for an
// answer, is closed.
class FileDialogAnswerer {
 public:
  explicit FileDialogAnswerer(QString folder) : folder_(std::move(folder)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (modal != nullptr && dialog == nullptr) {
        modal->close();
        return;
      }
      if (dialog == nullptr) return;
      if (dialog == answered_) {
        dialog->reject();  // a dialog that would not take its answer
        return;
      }
      answered_ = dialog;
      ++shown;
      // The name put in the dialog's own field, and its Save button clicked.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      QPushButton* save = buttons != nullptr ? buttons->button(QDialogButtonBox::Save) : nullptr;
      if (name == nullptr || save == nullptr) {
        dialog->reject();
        return;
      }
      name->setText(savedPath(shown));
      QTest::mouseClick(save, Qt::LeftButton);
    });
    timer_.start(20);
  }
  QString savedPath(int number) const { return folder_ + QStringLiteral("/saved-%1.bin").arg(number); }
  int shown = 0;

 private:
  QString folder_;
  QTimer timer_;
  QPointer<QFileDialog> answered_;
};

// The desktop's opener replaced by a recorder that fails, so that the
// message box names the program each address was meant for.
class InputTest : public NoteWindowTest {
 protected:
  void SetUp() override {
    NoteWindowTest::SetUp();
    // A double click that asks where to save by mistake is answered, so that
    // it shows as a saved file rather than a test that waits for ever.
    saveAs_ = std::make_unique<FileDialogAnswerer>(QString::fromStdString(dir_.path()));
    setOpenerRunnerForTesting([this](const std::vector<std::string>& argv) {
      opened_.push_back(argv.back());
      return ECHILD;
    });
  }
  void TearDown() override {
    setOpenerRunnerForTesting(nullptr);
    saveAs_.reset();
    NoteWindowTest::TearDown();
  }
  // A received note from pc7 shown from the Inbox, with the given body.
  CNoteWnd* showReceived(const std::string& subject, const QByteArray& rtf, NoteRect place, bool stayOnTop) {
    NoteRecord received = client::testing::noteWith(subject, kNoteFlagsReceivedNote);
    received.sender = "pc7";
    received.stayOnTop = stayOnTop ? 1 : 0;
    received.left = place.left;
    received.top = place.top;
    received.right = place.right;
    received.bottom = place.bottom;
    const std::uint32_t id =
        client::testing::saveNote(store_, "Inbox", received, std::vector<std::uint8_t>(rtf.begin(), rtf.end()));
    EXPECT_EQ(manager_->ShowNote("Inbox", id, 0), 1);
    return dynamic_cast<CNoteWnd*>(manager_->windows().back());
  }
  std::vector<std::string> opened_;
  std::unique_ptr<FileDialogAnswerer> saveAs_;
};

TEST_F(InputTest, DoubleClickSelectsAWordOpensALinkAndSavesOnlyAnAttachedFile) {
  const std::vector<std::uint8_t> data = client::testing::bodyBytes(3000, 5);
  client::testing::writeFile(dir_.path() + "/plan.bin", data);
  CNoteWnd* draft = newNote();
  typeIntoBody(draft, "Budget plan on www.example.org/plan and here: ");
  ASSERT_TRUE(draft->body()->InsertFileObject(QString::fromStdString(dir_.path() + "/plan.bin")));
  const QByteArray rtf = draft->body()->bodyRtf();
  CNoteWnd* note = showReceived("Plan", rtf, {300, 200, 700, 360}, false);
  ASSERT_NE(note, nullptr);
  ASSERT_TRUE(note->body()->isReadOnly());
  CNoteRichEdit* body = note->body();

  QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, textCentre(body, "Budget"));
  QApplication::processEvents();
  EXPECT_EQ(body->textCursor().selectedText(), "Budget");
  EXPECT_EQ(saveAs_->shown, 0);

  QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, textCentre(body, "example"));
  QApplication::processEvents();
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://www.example.org/plan"}));
  EXPECT_EQ(saveAs_->shown, 0);
  expectScreenshot(*note, "note_window_double_click_word");

  const int file = static_cast<int>(body->toPlainText().indexOf(QChar::ObjectReplacementCharacter));
  ASSERT_GE(file, 0);
  QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, characterCentre(body, file));
  QApplication::processEvents();
  EXPECT_EQ(saveAs_->shown, 1);
  EXPECT_EQ(client::testing::fileBytes(saveAs_->savedPath(1).toStdString()), data);
  EXPECT_EQ(opened_.size(), 1u);
}

// Links written into a received body: one with a web scheme opens on a
// double click under a hand; one whose scheme is never opened shows no hand
// and a double click on it selects a word, as on any text.
TEST_F(InputTest, AWrittenLinkWithAnotherSchemeIsPlainText) {
  const QByteArray rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 "
      "{\\field{\\*\\fldinst HYPERLINK \"ssh://root@host\"}{\\fldrslt{\\ul shellhost}}} and "
      "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt{\\ul webpage}}}\\par}";
  CNoteWnd* note = showReceived("Links", rtf, {300, 200, 700, 360}, false);
  ASSERT_NE(note, nullptr);
  CNoteRichEdit* body = note->body();

  QTest::mouseMove(body->viewport(), textCentre(body, "shellhost"));
  EXPECT_EQ(body->viewport()->cursor().shape(), Qt::IBeamCursor);
  QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, textCentre(body, "shellhost"));
  QApplication::processEvents();
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(body->textCursor().selectedText(), "shellhost");

  QTest::mouseMove(body->viewport(), textCentre(body, "webpage"));
  EXPECT_EQ(body->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, textCentre(body, "webpage"));
  QApplication::processEvents();
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://example.org/"}));
}

TEST_F(InputTest, TypedAddressesShowAsLinksAndOpenInTheirOwnPrograms) {
  CNoteWnd* window = newNote();
  window->resize(460, 200);
  typeIntoBody(window, "Mail ann@example.org or mailto:bob@example.org, see www.example.org/a. Plain words.");
  CNoteRichEdit* body = window->body();
  const QTextBlock block = body->document()->firstBlock();
  QStringList shownAsLinks;
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    if (range.format.fontUnderline() && range.format.foreground().color() == QColor(Qt::blue)) {
      shownAsLinks << block.text().mid(range.start, range.length);
    }
  }
  EXPECT_EQ(shownAsLinks, (QStringList{"ann@example.org", "mailto:bob@example.org", "www.example.org/a"}));
  // Only the look: the typed characters keep their own format, and so does
  // the stored body.
  QTextCursor at(body->document());
  at.setPosition(static_cast<int>(body->toPlainText().indexOf("ann")) + 1);
  EXPECT_FALSE(at.charFormat().fontUnderline());
  EXPECT_FALSE(at.charFormat().isAnchor());
  // The pixels under the address are blue.
  const QImage shown = body->viewport()->grab().toImage();
  const QPoint onAddress = textCentre(body, "ann@example.org");
  int bluePixels = 0;
  for (int x = onAddress.x() - 30; x < onAddress.x() + 30; ++x) {
    for (int y = onAddress.y() - 6; y < onAddress.y() + 8; ++y) {
      const QColor c = shown.pixelColor(x, y);
      if (c.blue() > 180 && c.red() < 90 && c.green() < 90) ++bluePixels;
    }
  }
  EXPECT_GT(bluePixels, 20);
  expectScreenshot(*window, "note_window_typed_links");

  for (const char* address : {"ann@example", "bob@example", "www.example", "Plain"}) {
    QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, textCentre(body, QString::fromLatin1(address)));
    QApplication::processEvents();
  }
  EXPECT_EQ(opened_, (std::vector<std::string>{"mailto:ann@example.org", "mailto:bob@example.org",
                                               "http://www.example.org/a"}));
  EXPECT_EQ(body->textCursor().selectedText(), "Plain");
  EXPECT_EQ(saveAs_->shown, 0);
  ASSERT_EQ(boxes_.texts.size(), 3u);
  EXPECT_EQ(boxes_.texts[0].rfind("Failed to load your default mail client!", 0), 0u);
  EXPECT_EQ(boxes_.texts[1].rfind("Failed to load your default mail client!", 0), 0u);
  EXPECT_EQ(boxes_.texts[2].rfind("Failed to load your default web-browser!", 0), 0u);
}

TEST_F(InputTest, ANewNoteComesInFrontOfNotesThatStayOnTopReadyToType) {
  const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Arrived.\\par}";
  CNoteWnd* received = showReceived("Arrived", rtf, {60, 60, 360, 260}, true);
  ASSERT_NE(received, nullptr);
  EXPECT_TRUE(received->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == received; }));

  // The tray's New Note.
  ASSERT_EQ(manager_->NewNote(), 1);
  auto* fresh = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  ASSERT_NE(fresh, received);
  EXPECT_EQ(fresh->record.stayOnTop, 0u);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == fresh; }));
  EXPECT_TRUE(fresh->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(fresh->windowType(), Qt::Tool);
  QTest::keyClicks(QApplication::focusWidget(), "Typed at once");
  EXPECT_EQ(fresh->body()->toPlainText(), "Typed at once");
  expectScreenshot(*fresh, "note_window_new_in_front");

  // The user turns to the other note (the window system activates what is
  // clicked): the new note goes back among the notes that do not stay on top.
  QTest::mouseClick(received->body()->viewport(), Qt::LeftButton);
  received->activateWindow();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == received; }));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return !fresh->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); }));
  EXPECT_TRUE(received->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(fresh->record.stayOnTop, 0u);
}

// A reply chosen from a received note's menu starts with its own plain
// lines: the bullet, indent and colour of the quoted first paragraph stay
// with that paragraph.
TEST_F(InputTest, AReplysOwnLinesTakeNoneOfTheQuotedParagraphsFormat) {
  const QByteArray rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-320\\li600\\f0\\cf1\\b\\fs20 Bread\\par"
      "{\\pntext\\'b7\\tab}Milk\\par\\pard\\cf0\\b0 Thanks.\\par}";
  CNoteWnd* received = showReceived("Shopping", rtf, {80, 80, 420, 300}, false);
  ASSERT_NE(received, nullptr);
  ASSERT_NE(received->body()->document()->firstBlock().textList(), nullptr) << "the quoted list is not a list";
  ASSERT_TRUE(testing::chooseFromNoteMenu(received, {"&Send", "&Reply"}));
  auto* reply = dynamic_cast<CNoteWnd*>(manager_->windows().back());
  ASSERT_NE(reply, received);
  const QTextDocument* document = reply->body()->document();
  QTextBlock block = document->firstBlock();
  for (const QString& line : {QString(), QStringLiteral("---- Pc7 wrote ----")}) {
    SCOPED_TRACE(line.toStdString());
    EXPECT_EQ(block.text(), line);
    EXPECT_EQ(block.textList(), nullptr);
    EXPECT_EQ(block.blockFormat().indent(), 0);
    EXPECT_EQ(block.blockFormat().leftMargin(), 0.0);
    EXPECT_EQ(block.blockFormat().textIndent(), 0.0);
    if (!line.isEmpty()) {
      QTextCursor at(block);
      at.setPosition(block.position() + 1);
      EXPECT_NE(at.charFormat().foreground().color(), QColor(Qt::red));
      EXPECT_LT(at.charFormat().fontWeight(), QFont::DemiBold);
    }
    block = block.next();
  }
  EXPECT_EQ(block.text(), QStringLiteral("Bread"));
  ASSERT_NE(block.textList(), nullptr) << "the quoted paragraph lost its bullet";
  EXPECT_EQ(block.textList(), block.next().textList());
  // What the user types first goes on the empty first line, plainly.
  QTest::keyClicks(QApplication::focusWidget(), "See you");
  EXPECT_EQ(document->firstBlock().text(), QStringLiteral("See you"));
  EXPECT_EQ(document->firstBlock().textList(), nullptr);
  expectScreenshot(*reply, "note_window_reply_to_a_list");
}

// Types text as the keyboard does: into the window that has the focus now.
void typeIntoFocusWindow(const QString& text) {
  QWindow* window = QGuiApplication::focusWindow();
  ASSERT_NE(window, nullptr) << "no window of the program has the keyboard";
  for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

// Answers the next modal dialog of the type with `answer` once it shows.
template <typename Dialog>
class ModalAnswerer {
 public:
  explicit ModalAnswerer(std::function<void(Dialog*)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog == answered_ || !dialog->isVisible()) return;
      answered_ = dialog;
      ++shown;
      answer_(dialog);
    });
    timer_.start(20);
  }
  int shown = 0;

 private:
  std::function<void(Dialog*)> answer_;
  QTimer timer_;
  QPointer<Dialog> answered_;
};

QPushButton* buttonOf(QWidget* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text().remove(QLatin1Char('&')) == text && button->isVisible()) return button;
  }
  return nullptr;
}

// After each dialog a note opens (the text colour, a file to attach, where
// to save an attached file) the note has the keyboard again, at the caret:
// what is typed next goes into its body.
TEST_F(InputTest, AfterEachDialogTheNoteHasTheKeyboardAtTheCaret) {
  const std::vector<std::uint8_t> data = client::testing::bodyBytes(200, 3);
  client::testing::writeFile(dir_.path() + "/menu.txt", data);
  saveAs_.reset();  // the dialogs here are answered by the steps themselves
  CNoteWnd* note = newNote();
  note->resize(560, 200);
  ASSERT_TRUE(testing::chooseFromNoteMenu(note, {"Show Tools"}));
  ASSERT_NE(note->toolbar(), nullptr);
  // A click in the body (the window system activates the window clicked).
  QTest::mouseClick(note->windowHandle(), Qt::LeftButton, {}, note->body()->geometry().center());
  note->activateWindow();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == note; }));
  typeIntoFocusWindow("Lunch ");

  // Text Color: red, chosen in the dialog's own HTML field, then OK.
  {
    ModalAnswerer<QColorDialog> red([](QColorDialog* dialog) {
      QLineEdit* html = nullptr;
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().remove(QLatin1Char('&')).startsWith("HTML")) html = qobject_cast<QLineEdit*>(label->buddy());
      }
      if (html == nullptr) return dialog->reject();
      html->selectAll();
      QTest::keyClicks(html, "#ff0000");
      if (QPushButton* ok = buttonOf(dialog, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    widgets::CHoverBitmapButton* colour = note->toolbar()->button(ID_TOOL_TEXT_COLOUR);
    ASSERT_NE(colour, nullptr);
    QTest::mouseClick(colour, Qt::LeftButton);
    ASSERT_TRUE(eventuallyInEventLoop([&] { return red.shown == 1 && QApplication::activeModalWidget() == nullptr; }));
  }
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == note; }))
      << "the colour dialog left the keyboard elsewhere";
  EXPECT_EQ(QApplication::focusWidget(), note->body());
  typeIntoFocusWindow("at noon");
  EXPECT_EQ(note->body()->toPlainText(), "Lunch at noon");
  QTextCursor at(note->body()->document());
  at.setPosition(static_cast<int>(note->body()->toPlainText().indexOf("noon")) + 1);
  EXPECT_EQ(at.charFormat().foreground().color(), QColor(Qt::red));

  // Attach: the file chosen and opened; the caret stands after it.
  {
    ModalAnswerer<QFileDialog> open([&](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QPushButton* button = buttonOf(dialog, "Open");
      if (name == nullptr || button == nullptr) return dialog->reject();
      name->setText(QString::fromStdString(dir_.path() + "/menu.txt"));
      QTest::mouseClick(button, Qt::LeftButton);
    });
    widgets::CHoverBitmapButton* attach = note->toolbar()->button(ID_TOOL_ATTACH);
    ASSERT_NE(attach, nullptr);
    QTest::mouseClick(attach, Qt::LeftButton);
    ASSERT_TRUE(eventuallyInEventLoop([&] { return open.shown == 1 && QApplication::activeModalWidget() == nullptr; }));
  }
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == note; }))
      << "the file dialog left the keyboard elsewhere";
  typeIntoFocusWindow(".");
  EXPECT_EQ(note->body()->toPlainText(), QStringLiteral("Lunch at noon\uFFFC."));
  expectScreenshot(*note, "note_window_typed_after_dialogs");

  // Save As of the attached file from a received note, with another window
  // of the program active meanwhile.
  const QByteArray rtf = note->body()->bodyRtf();
  CNoteWnd* received = showReceived("Menu", rtf, {300, 260, 700, 420}, true);
  ASSERT_NE(received, nullptr);
  QWidget other;
  other.setWindowTitle("Other");
  other.show();
  other.activateWindow();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == &other; }));
  received->activateWindow();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == received; }));
  {
    ModalAnswerer<QFileDialog> save([&](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QPushButton* button = buttonOf(dialog, "Save");
      if (name == nullptr || button == nullptr) return dialog->reject();
      name->setText(QString::fromStdString(dir_.path() + "/kept.txt"));
      other.activateWindow();  // the window system gives the keyboard elsewhere
      QTest::mouseClick(button, Qt::LeftButton);
    });
    const int file = static_cast<int>(received->body()->toPlainText().indexOf(QChar::ObjectReplacementCharacter));
    ASSERT_GE(file, 0);
    QTest::mouseDClick(received->body()->viewport(), Qt::LeftButton, {}, characterCentre(received->body(), file));
    ASSERT_TRUE(eventuallyInEventLoop([&] { return save.shown == 1 && QApplication::activeModalWidget() == nullptr; }));
  }
  EXPECT_EQ(client::testing::fileBytes(dir_.path() + "/kept.txt"), data);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == received; }))
      << "after Save As the keyboard is with " << (QApplication::activeWindow() != nullptr
                                                        ? QApplication::activeWindow()->windowTitle().toStdString()
                                                        : std::string("no window"));
  EXPECT_EQ(QApplication::focusWidget(), received->body());
}

// A note that stays on top steps down while another window of the program
// is active, so that the window asked for is not hidden under it, and is on
// top again as soon as the user turns back to it.
TEST_F(InputTest, ANoteThatStaysOnTopYieldsWhileAnotherWindowOfTheProgramIsActive) {
  const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Arrived.\\par}";
  CNoteWnd* received = showReceived("Arrived", rtf, {60, 60, 360, 260}, true);
  ASSERT_NE(received, nullptr);
  const auto onTop = [](CNoteWnd* note) { return note->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == received; }));
  EXPECT_TRUE(onTop(received));

  // A window the user asks for (here a plain one of the program's).
  QWidget browser;
  browser.setWindowTitle("Notes Browser");
  auto* field = new QLineEdit(&browser);
  browser.resize(400, 300);
  browser.show();
  browser.activateWindow();
  field->setFocus();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == &browser; }));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return !onTop(received); })) << "the note stays above the active window";
  EXPECT_EQ(received->record.stayOnTop, 1u);  // its setting is unchanged
  typeIntoFocusWindow("typed");
  EXPECT_EQ(field->text(), "typed");

  // A menu over the window changes nothing.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      QTest::keyClick(popup, Qt::Key_Escape);
    }
  });
  closer.start(20);
  QMenu menu;
  menu.addAction("Entry");
  menu.exec(browser.mapToGlobal(QPoint(20, 20)));
  EXPECT_FALSE(onTop(received));

  // Back to the note: it is on top again.
  QTest::mouseClick(received->windowHandle(), Qt::LeftButton, {}, received->body()->geometry().center());
  received->activateWindow();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == received; }));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return onTop(received); }));
}

TEST_F(InputTest, EveryNoteShowsItsHeaderWhenThePointerRestsOnItsCaption) {
  const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Numbers.\\par}";
  CNoteWnd* received = showReceived("Budget", rtf, {40, 320, 300, 460}, false);
  ASSERT_NE(received, nullptr);
  CNoteWnd* other = newNote();
  other->move(420, 40);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == other; }));
  widgets::CTipWnd* popup = received->headerPopup();
  ASSERT_NE(popup, nullptr);

  const QPoint caption = received->mapToGlobal(QPoint(60, 8));
  QCursor::setPos(caption);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return popup->isVisible(); }, 10000));
  EXPECT_EQ(popup->shownTool(), 0);
  EXPECT_EQ(QApplication::activeWindow(), other);
  expectScreenshot(*popup, "note_header_popup_inactive_note");

  // A click on the caption hides it; once the pointer has been over the
  // body, resting on the caption shows it again.
  QTest::mouseClick(received, Qt::LeftButton, {}, QPoint(60, 8));
  EXPECT_FALSE(popup->isVisible());
  QCursor::setPos(received->mapToGlobal(received->body()->geometry().center()));
  QApplication::processEvents();
  QCursor::setPos(caption + QPoint(6, 0));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return popup->isVisible(); }, 10000));

  // The same after the pointer has left the note altogether.
  QTest::mouseClick(received, Qt::LeftButton, {}, QPoint(66, 8));
  EXPECT_FALSE(popup->isVisible());
  QCursor::setPos(QPoint(received->geometry().right() + 40, received->geometry().top() - 30));
  QApplication::processEvents();
  QCursor::setPos(caption + QPoint(12, 0));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return popup->isVisible(); }, 10000));
}

// An installed TrueType font again, as another maker's: the vendor of its
// OS/2 table changed. Empty when no such font is installed.
QByteArray fontOfAnotherMaker(QString& family) {
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    QByteArray font = file.readAll();
    if (font.size() < 12) continue;
    const int tables = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
    for (int i = 0; i < tables && 12 + 16 * i + 16 <= font.size(); ++i) {
      const int record = 12 + 16 * i;
      if (font.mid(record, 4) != "OS/2") continue;
      const auto byteAt = [&](int at) { return static_cast<unsigned char>(font[at]); };
      const int offset = (byteAt(record + 8) << 24) | (byteAt(record + 9) << 16) | (byteAt(record + 10) << 8) |
                         byteAt(record + 11);
      if (offset + 62 > font.size()) break;
      font.replace(offset + 58, 4, "UKWN");
      family = QString::fromLatin1(path).contains("Serif") ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans");
      return font;
    }
  }
  return {};
}

TEST_F(InputTest, FontListOffersEachFamilyOnceByItsOwnName) {
  QString family;
  const QByteArray font = fontOfAnotherMaker(family);
  if (font.isEmpty()) GTEST_SKIP() << "no DejaVu font to copy";
  const int added = QFontDatabase::addApplicationFontFromData(font);
  ASSERT_NE(added, -1);
  ASSERT_GT(QFontDatabase::families().filter(family + " [").size(), 0);  // the font system's names

  CNoteWnd* window = newNote();
  window->resize(500, 200);
  window->runCommand(ID_SHOW_TOOLS_COMMAND);
  ASSERT_NE(window->toolbar(), nullptr);
  QComboBox* fonts = window->toolbar()->fontList();
  QStringList names;
  for (int i = 0; i < fonts->count(); ++i) names << fonts->itemText(i);
  EXPECT_TRUE(names.filter(" [").isEmpty()) << names.join(", ").toStdString();
  EXPECT_EQ(names.count(family), 1);

  // Chosen with the pointer, the family goes into the body's font table by
  // its own name.
  QTest::mouseClick(fonts, Qt::LeftButton);
  QAbstractItemView* list = fonts->view();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return list->isVisible(); }));
  const int index = fonts->findText(family);
  ASSERT_GE(index, 0);
  list->scrollTo(list->model()->index(index, 0));
  expectScreenshot(*list, "note_font_list");
  // The list takes no click in the first moments after it opened: a person
  // clicks again.
  const QPoint item = list->visualRect(list->model()->index(index, 0)).center();
  ASSERT_TRUE(eventuallyInEventLoop([&] {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
    return !list->isVisible();
  }));
  EXPECT_EQ(fonts->currentText(), family);
  typeIntoBody(window, "In the chosen font");
  const QByteArray rtf = window->body()->bodyRtf();
  EXPECT_TRUE(rtf.contains(family.toLatin1() + ";")) << rtf.left(300).toStdString();
  EXPECT_FALSE(rtf.contains("[UKWN]"));
  expectScreenshot(*window, "note_window_chosen_font");
  QFontDatabase::removeApplicationFont(added);
}

}  // namespace
}  // namespace quorix::client::notewindows
