// Reading a note body.
//
//   ReadBody                  about 1 MB of rich text as the writer writes
//                             it (paragraphs of runs in several fonts,
//                             sizes, colours and styles, links and bullets)
//                             read into a new document.
//   ReadBodyIntoLaidOutDocument/0   the same into a document that already
//                             has its layout, as a note window's has.
//   ReadBodyIntoLaidOutDocument/1   one word of 5,000,000 letters, as a
//                             careless paste or a stranger may send, read
//                             the same way.
//   WriteBody                 the document written again.
//   UnrtfText/0, /1           unrtf --text reading the same file as
//                             ReadBodyIntoLaidOutDocument/0 and /1, run as a
//                             process (its start-up included).
//   DeepGroups/N              a body of N groups opened and never closed.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <cstdlib>

#include "Client/Quorix/notes/body/body_formatting.h"
#include "Client/Quorix/notes/body/rtf_reader.h"
#include "Client/Quorix/notes/body/rtf_writer.h"
#include "Platform/files/file_io.h"
#include "Platform/processes/process.h"
#include "Platform/testing/temp_folder.h"

namespace {

using namespace quorix::client::body;

QGuiApplication& guiApplication() {
  static int argc = 1;
  static char name[] = "note_body_bench";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(argc, argv);
  return app;
}

// About `bytes` of rich text: paragraphs of eight runs each, cycling through
// fonts, sizes, colours, bold, italic and underline, a link in every third
// paragraph and every fifth paragraph a bullet.
QByteArray largeBody(qsizetype bytes) {
  guiApplication();
  QTextDocument document;
  setDefaultBodyFormat(document);
  QTextCursor cursor(&document);
  const QString families[] = {"Times New Roman", "Arial", "Courier New", "Verdana"};
  const QColor colours[] = {Qt::black, QColor(0x12, 0x80, 0xFE), QColor(200, 0, 0), QColor(0, 120, 0)};
  QByteArray rtf;
  for (int paragraph = 0; rtf.size() < bytes; ++paragraph) {
    if (paragraph > 0) cursor.insertBlock();
    for (int run = 0; run < 8; ++run) {
      const int k = paragraph * 8 + run;
      QTextCharFormat format;
      format.setFontFamilies({families[k % 4]});
      format.setFontPointSize(8 + k % 5 * 2);
      format.setForeground(colours[k / 3 % 4]);
      format.setFontWeight(k % 3 == 0 ? QFont::Bold : QFont::Normal);
      format.setFontItalic(k % 5 == 0);
      format.setFontUnderline(k % 7 == 0);
      if (run == 4 && paragraph % 3 == 0) {
        format.setAnchor(true);
        format.setAnchorHref(QStringLiteral("http://example.org/page/%1").arg(paragraph));
      }
      cursor.insertText(QString::fromUtf8("Words of run %1 in paragraph %2, caf\u00e9 \u20ac. ").arg(run).arg(paragraph),
                        format);
    }
    setBullet(cursor, paragraph % 5 == 0, 0);
    if (paragraph % 64 == 63) rtf = writeRtf(document);
  }
  return rtf;
}

const QByteArray& body() {
  static const QByteArray rtf = largeBody(1'000'000);
  return rtf;
}

const QByteArray& oneWordBody() {
  static const QByteArray rtf = "{\\rtf1 MARK x " + QByteArray(5'000'000, 'B') + "}";
  return rtf;
}

// The body of a benchmark's argument: 0 the formatted one, 1 the one word.
const QByteArray& bodyOfKind(std::int64_t kind) { return kind == 0 ? body() : oneWordBody(); }

void ReadBody(benchmark::State& state) {
  const QByteArray& rtf = body();
  for (auto _ : state) {
    QTextDocument document;
    readRtf(rtf, document);
    benchmark::DoNotOptimize(document.characterCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * rtf.size());
  state.counters["body_bytes"] = static_cast<double>(rtf.size());
}
BENCHMARK(ReadBody)->Unit(benchmark::kMillisecond);

void ReadBodyIntoLaidOutDocument(benchmark::State& state) {
  guiApplication();
  const QByteArray& rtf = bodyOfKind(state.range(0));
  QTextDocument document;
  document.setTextWidth(600);
  document.documentLayout();
  for (auto _ : state) {
    readRtf(rtf, document);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * rtf.size());
}
BENCHMARK(ReadBodyIntoLaidOutDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void WriteBody(benchmark::State& state) {
  QTextDocument document;
  readRtf(body(), document);
  for (auto _ : state) benchmark::DoNotOptimize(writeRtf(document));
}
BENCHMARK(WriteBody)->Unit(benchmark::kMillisecond);

void UnrtfText(benchmark::State& state) {
#ifndef QUORIX_UNRTF
  state.SkipWithError("unrtf is not installed");
#else
  quorix::testing::TempFolder folder("qx_note_body_bench");
  const std::string path = folder / "body.rtf";
  const QByteArray& rtf = bodyOfKind(state.range(0));
  if (!quorix::platform::replaceFileAtomically(path, std::vector<std::uint8_t>(rtf.begin(), rtf.end())).ok()) {
    state.SkipWithError("the body could not be written");
    return;
  }
  quorix::platform::StartOptions options;
  options.discardOutput = true;
  options.errorFile = "/dev/null";
  // unrtf writes the body's pictures as files into its current folder.
  options.workingFolder = folder.path();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    quorix::platform::ChildProcess unrtf;
    int status = -1;
    if (!unrtf.start({QUORIX_UNRTF, "--text", path}, options).ok() ||
        !unrtf.wait(std::chrono::seconds(120), &status).ok() || status != 0) {
      state.SkipWithError("unrtf failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * rtf.size());
#endif
}
BENCHMARK(UnrtfText)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void DeepGroups(benchmark::State& state) {
  guiApplication();
  const QByteArray rtf = "{\\rtf1 " + QByteArray(state.range(0), '{') + "deep";
  for (auto _ : state) {
    QTextDocument document;
    readRtf(rtf, document);
    benchmark::DoNotOptimize(document.characterCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(DeepGroups)->Arg(4'000)->Arg(16'000)->Arg(64'000)->Arg(256'000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
