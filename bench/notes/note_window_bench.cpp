// Showing a large stored note in its note window, on Qt's offscreen
// platform: the post office opens the note, the window is made, takes the
// note's header, reads its body and is shown and painted once.
//
//   ShowLargeNote/attachment   a file of 2.5 MB attached to a few lines of
//                              text (about 5 MB of rich text)
//   ShowLargeNote/text         about 5 MB of formatted text: paragraphs of
//                              runs in several fonts, sizes and colours,
//                              links and bullets, and addresses typed in it
//   ShowLargeNote/picture      a picture of 1,200 x 700 pixels in 24 bits
//                              (about 5 MB of rich text)
//   ShowLargeNote/lines        75,000 short lines of plain text, each its
//                              own paragraph, an address in every
//                              hundredth (about 5 MB of rich text)
//   ShowLargeNote/word         one word of 5,000,000 letters, as a careless
//                              paste or a stranger may send
//   ShowLargeNote/paragraph    one paragraph of 5 MB of ordinary words
//
// The figure that matters is the CPU time (the "CPU" column): the work of
// the program's own thread until the window has been painted once, whatever
// else the machine runs.
//
// Counters: body_MB, the rich text's size; rss_growth_MB, the resident
// memory the first shown window holds beyond what the process held before
// it. The bodies are made once and kept as files beside the folders
// (QX_NOTES_BENCH_FOLDERS); the memory is the window's alone in a run that
// finds them there, one body a run:
//   notes_bench --benchmark_filter='ShowLargeNote/1/'
//
//   PreviewLargeNote/<kind>    the same notes shown in the notes browser's
//                              preview: the Inbox's list loaded, then the
//                              note read into the preview and painted once.
//   ReadLargeNoteToItsEnd/<kind>  the note shown in its window and the
//                              event loop run until the whole body has been
//                              read and laid out, step by step: what a long
//                              body costs in all, after its window shows.
//   ThreeNotesShownAndClosed/<kind>  three notes of about 10 MB of that kind
//                              (word or text) shown one after the other and
//                              each read to its end, then all three closed:
//                              the resident memory before (rss_before_MB),
//                              with one, two and three shown (rss_1_MB ...)
//                              and after they closed (rss_closed_MB). One
//                              iteration, the first thing the process does:
//     notes_bench --benchmark_filter='ThreeNotesShownAndClosed/4'
//
// Showing a note leaves the rest of a long text to be laid out from the
// event loop, step by step, after it shows; that is not timed.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextLayout>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <span>

#include "Client/Quorix/notes/body/body_formatting.h"
#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/rtf_reader.h"
#include "Client/Quorix/notes/body/rtf_writer.h"
#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"
#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Client/Quorix/notewindows/note_wnd.h"
#include "Platform/files/file_io.h"
#include "Platform/processes/memory_release.h"
#include "Platform/processes/process.h"
#include "bench/notes/notes_application.h"
#include "bench/notes/notes_workspace.h"

namespace {

using namespace quorix::bench_notes;
namespace body = quorix::client::body;

constexpr qsizetype kBodyBytes = 5'000'000;

QByteArray attachmentBody() {
  QTextDocument document;
  body::setDefaultBodyFormat(document);
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("The figures of the year, as promised: see the file below.\n"));
  QByteArray data(2'500'000, '\0');
  QRandomGenerator random(7);
  for (char& c : data) c = static_cast<char>(random.bounded(256));
  QTextCharFormat file;
  file.setObjectType(body::kAttachmentObject);
  file.setProperty(body::kFileName, QStringLiteral("figures.xlsx"));
  file.setProperty(body::kFileData, data);
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), file);
  cursor.insertText(QStringLiteral("\nCall me when you have read it."));
  return body::writeRtf(document);
}

QByteArray textBody() {
  QTextDocument document;
  body::setDefaultBodyFormat(document);
  QTextCursor cursor(&document);
  const QString families[] = {"Times New Roman", "Arial", "Courier New", "Verdana"};
  const QColor colours[] = {Qt::black, QColor(0x12, 0x80, 0xFE), QColor(200, 0, 0), QColor(0, 120, 0)};
  // Paragraphs are added in chunks and the size checked after each chunk.
  for (int paragraph = 0;; ++paragraph) {
    if (paragraph > 0) cursor.insertBlock();
    for (int run = 0; run < 8; ++run) {
      const int k = paragraph * 8 + run;
      QTextCharFormat format;
      format.setFontFamilies({families[k % 4]});
      format.setFontPointSize(8 + k % 5 * 2);
      format.setForeground(colours[k / 3 % 4]);
      format.setFontWeight(k % 3 == 0 ? QFont::Bold : QFont::Normal);
      format.setFontItalic(k % 5 == 0);
      if (run == 4 && paragraph % 3 == 0) {
        format.setAnchor(true);
        format.setAnchorHref(QStringLiteral("http://example.org/page/%1").arg(paragraph));
      }
      const QString words = run == 6 ? QStringLiteral("Mail ann@example.org or see www.example.org/%1. ").arg(k)
                                     : QStringLiteral("Words of run %1 in paragraph %2, caf\u00e9. ").arg(run).arg(paragraph);
      cursor.insertText(words, format);
    }
    body::setBullet(cursor, paragraph % 5 == 0, 0);
    if (paragraph % 512 == 511) {
      QByteArray rtf = body::writeRtf(document);
      if (rtf.size() >= kBodyBytes) return rtf;
    }
  }
}

QByteArray pictureBody() {
  QImage image(1200, 700, QImage::Format_RGB32);
  QRandomGenerator random(11);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x % 256, y % 256, static_cast<int>(random.bounded(256)));
  }
  QTextDocument document;
  body::setDefaultBodyFormat(document);
  document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("qx-bench:1")), image);
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("The view from the office:\n"));
  QTextImageFormat picture;
  picture.setName(QStringLiteral("qx-bench:1"));
  picture.setWidth(image.width());
  picture.setHeight(image.height());
  cursor.insertImage(picture);
  return body::writeRtf(document);
}

// Lines as a plain text pasted from a report makes them: each its own
// paragraph, one format for all.
QByteArray linesBody() {
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20 ";
  for (int line = 1; line <= 75'000; ++line) {
    rtf += "Line " + QByteArray::number(line) + " of the report: the figures were checked";
    rtf += line % 100 == 0 ? QByteArray(", ask ann@example.org") : QByteArray(" and agreed");
    rtf += ".\\par\n";
  }
  return rtf + "}";
}

QByteArray oneWordBody() {
  return "{\\rtf1 MARK x " + QByteArray(kBodyBytes, 'B') + "}";
}

QByteArray oneParagraphBody() {
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20 ";
  while (rtf.size() < kBodyBytes) rtf += "The minutes of the meeting were read and agreed by all who came. ";
  return rtf + "\\par}";
}

struct LargeNote {
  const char* name;
  QByteArray (*make)();
};
const LargeNote kNotes[] = {{"attachment", attachmentBody}, {"text", textBody},         {"picture", pictureBody},
                            {"lines", linesBody},           {"word", oneWordBody},       {"paragraph", oneParagraphBody}};

// Shows the note and paints its window once; the window, or null.
[[gnu::noinline]] quorix::client::notewindows::CNoteWnd* showNote(CNoteManager& postOffice, std::uint32_t id) {
  if (postOffice.ShowNote(kInboxFolder, id, 0) != 1) return nullptr;
  auto* window = dynamic_cast<quorix::client::notewindows::CNoteWnd*>(postOffice.windows().back());
  if (window == nullptr) return nullptr;
  QApplication::processEvents();
  window->repaint();
  return window;
}

// The body of a kind, made once and kept as a file beside the benchmarks'
// folders: a run that finds it reads it, so that its memory is the shown
// window's alone.
QByteArray largeBody(const LargeNote& kind) {
  const std::string path = workspace().keptPath(std::string("large-") + kind.name + ".rtf");
  std::vector<std::uint8_t> kept;
  if (quorix::platform::readWholeFile(path, 64 * 1024 * 1024, kept).ok() && !kept.empty()) {
    return QByteArray(reinterpret_cast<const char*>(kept.data()), static_cast<qsizetype>(kept.size()));
  }
  const QByteArray rtf = kind.make();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(rtf.constData());
  quorix::platform::replaceFileAtomically(path, std::span(bytes, static_cast<std::size_t>(rtf.size())));
  return rtf;
}

// Files the body as a received note of a new store in the folder; its id,
// 0 when it could not be filed.
std::uint32_t fileLargeNote(CNotesStore& store, const std::string& folder, const QByteArray& rtf) {
  store.SetBasePath(folder);
  NoteRecord record = receivedNote(1);
  record.left = 100;
  record.top = 100;
  record.right = 500;
  record.bottom = 400;
  return store.CreateDefaultFolders() == code::kDone
             ? fileNote(store, kInboxFolder, record, std::vector<std::uint8_t>(rtf.begin(), rtf.end()))
             : 0;
}

// The benchmark's large note, filed in a store of its own; id is 0, and
// the benchmark skipped, when it could not be filed.
struct FiledLargeNote {
  FiledLargeNote(benchmark::State& state, const char* folderName)
      : kind(kNotes[state.range(0)]), rtf(largeBody(kind)), folder(folderName) {
    state.SetLabel(kind.name);
    id = fileLargeNote(store, folder.path(), rtf);
    if (id == 0) state.SkipWithError("the note could not be filed");
  }
  const LargeNote& kind;
  const QByteArray rtf;
  quorix::testing::TempFolder folder;
  CNotesStore store;
  std::uint32_t id = 0;
};

PostOfficeServices servicesOf(CNotesStore& store, quorix::client::notewindows::CNoteWindowFactory* windows) {
  PostOfficeServices services;
  services.store = &store;
  services.windows = windows;
  return services;
}

// The post office that shows the store's notes in windows.
struct WindowedPostOffice {
  explicit WindowedPostOffice(CNotesStore& store) : postOffice(servicesOf(store, &windows)) {}
  quorix::client::notewindows::CNoteWindowFactory windows;
  CNoteManager postOffice;
};

// Closes a shown note without a save, so that it stays as it was filed, and
// lets its window go.
void closeUnsaved(CNoteManager& postOffice, NoteWindow* window) {
  window->modified = false;
  window->setBodyModified(false);
  postOffice.HideNote(window);
  window->DestroyWindow();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShowLargeNote(benchmark::State& state) {
  notesApplication();
  FiledLargeNote note(state, "qxnotewindowbench");
  if (note.id == 0) return;
  WindowedPostOffice shown(note.store);
  CNoteManager& postOffice = shown.postOffice;
  double growth = 0;
  for (auto _ : state) {
    const std::uint64_t before = quorix::platform::residentBytes();
    NoteWindow* window = showNote(postOffice, note.id);
    state.PauseTiming();
    if (window == nullptr) {
      state.SkipWithError("the note was not shown");
      break;
    }
    const std::uint64_t after = quorix::platform::residentBytes();
    if (growth == 0) growth = after > before ? static_cast<double>(after - before) : 0;
    closeUnsaved(postOffice, window);
    state.ResumeTiming();
  }
  state.counters["body_MB"] = static_cast<double>(note.rtf.size()) / 1e6;
  state.counters["rss_growth_MB"] = growth / (1024.0 * 1024.0);
}

// Shows the note and runs the event loop until its whole body is read and
// laid out; the window, or null.
[[gnu::noinline]] quorix::client::notewindows::CNoteWnd* readToTheEnd(CNoteManager& postOffice, std::uint32_t id) {
  quorix::client::notewindows::CNoteWnd* window = showNote(postOffice, id);
  if (window == nullptr) return nullptr;
  auto* body = window->body();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (body->loading() || body->document()->documentLayout()->documentSize().height() <= 0 ||
         !body->document()->lastBlock().layout() || body->document()->lastBlock().layout()->lineCount() == 0) {
    if (std::chrono::steady_clock::now() > deadline) return nullptr;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return window;
}

void ReadLargeNoteToItsEnd(benchmark::State& state) {
  notesApplication();
  FiledLargeNote note(state, "qxnotereadbench");
  if (note.id == 0) return;
  WindowedPostOffice shown(note.store);
  CNoteManager& postOffice = shown.postOffice;
  for (auto _ : state) {
    NoteWindow* window = readToTheEnd(postOffice, note.id);
    state.PauseTiming();
    if (window == nullptr) {
      state.SkipWithError("the note was not read to its end");
      break;
    }
    closeUnsaved(postOffice, window);
    state.ResumeTiming();
  }
  state.counters["body_MB"] = static_cast<double>(note.rtf.size()) / 1e6;
}

// Reads the note into the preview and paints the browser once.
[[gnu::noinline]] bool previewNote(quorix::client::notesbrowser::CBrowserFrameWnd& browser, std::uint32_t id) {
  browser.previewView()->ShowPreview(id);
  QApplication::processEvents();
  browser.repaint();
  return !browser.previewView()->body()->document()->isEmpty();
}

void PreviewLargeNote(benchmark::State& state) {
  notesApplication();
  FiledLargeNote note(state, "qxpreviewbench");
  if (note.id == 0) return;
  CNoteManager postOffice(servicesOf(note.store, nullptr));
  quorix::client::notesbrowser::CBrowserFrameWnd browser(note.store, postOffice, [](const std::string&, std::uint32_t) {});
  browser.resize(860, 560);
  browser.show();
  browser.setCurrentFolder(QString::fromLatin1(kInboxFolder));
  QApplication::processEvents();
  for (auto _ : state) {
    if (!previewNote(browser, note.id)) {
      state.SkipWithError("the note was not shown");
      break;
    }
    state.PauseTiming();
    browser.previewView()->ShowPreview(0);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["body_MB"] = static_cast<double>(note.rtf.size()) / 1e6;
}

// Three notes of about 10 MB, each its own body, filed in one store.
void ThreeNotesShownAndClosed(benchmark::State& state) {
  notesApplication();
  const LargeNote& kind = kNotes[state.range(0)];
  state.SetLabel(kind.name);
  quorix::testing::TempFolder folder("qxthreenotesbench");
  CNotesStore store;
  store.SetBasePath(folder.path());
  if (store.CreateDefaultFolders() != code::kDone) {
    state.SkipWithError("the store could not be made");
    return;
  }
  std::vector<std::uint32_t> ids;
  double bodyBytes = 0;
  for (int n = 0; n < 3; ++n) {
    // About 10 MB: the kind's body (about 5 MB) twice over, as one body.
    QByteArray rtf;
    if (kind.make == oneWordBody) {
      rtf = "{\\rtf1 MARK x " + QByteArray(10'000'000, static_cast<char>('B' + n)) + "}";
    } else {
      rtf = largeBody(kind);
      rtf.chop(1);
      rtf += largeBody(kind).mid(1);
    }
    bodyBytes = static_cast<double>(rtf.size());
    NoteRecord record = receivedNote(static_cast<std::uint32_t>(n + 1));
    record.right = 400;
    record.bottom = 300;
    ids.push_back(fileNote(store, kInboxFolder, record, std::vector<std::uint8_t>(rtf.begin(), rtf.end())));
  }
  quorix::platform::returnFreedMemoryToSystem();
  WindowedPostOffice shown(store);
  CNoteManager& postOffice = shown.postOffice;
  const auto megabytes = [] { return static_cast<double>(quorix::platform::residentBytes()) / (1024.0 * 1024.0); };
  for (auto _ : state) {
    state.counters["rss_before_MB"] = megabytes();
    std::vector<NoteWindow*> windows;
    for (std::size_t n = 0; n < ids.size(); ++n) {
      NoteWindow* window = readToTheEnd(postOffice, ids[n]);
      if (window == nullptr) {
        state.SkipWithError("a note was not read to its end");
        return;
      }
      windows.push_back(window);
      state.counters["rss_" + std::to_string(n + 1) + "_MB"] = megabytes();
    }
    for (NoteWindow* window : windows) closeUnsaved(postOffice, window);
    // What the program does once the event loop comes back.
    QApplication::processEvents();
    state.counters["rss_closed_MB"] = megabytes();
  }
  state.counters["body_MB"] = bodyBytes / 1e6;
}

BENCHMARK(ShowLargeNote)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PreviewLargeNote)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadLargeNoteToItsEnd)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ThreeNotesShownAndClosed)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
