// What the note body's tests share: the one QGuiApplication (offscreen when
// no display is set) that fonts and images need, and small builders.
#pragma once

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>

#include "Client/Quorix/notes/body/rtf_reader.h"
#include "Client/Quorix/notes/body/rtf_writer.h"

namespace quorix::client::body::testing {

inline QGuiApplication& guiApplication() {
  static int argc = 1;
  static char name[] = "note_body_test";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// A document read from rich text.
inline std::unique_ptr<QTextDocument> readDocument(const QByteArray& rtf, RtfReadReport* report = nullptr) {
  guiApplication();
  auto document = std::make_unique<QTextDocument>();
  const RtfReadReport r = readRtf(rtf, *document);
  if (report != nullptr) *report = r;
  return document;
}

// The document written and read back.
inline std::unique_ptr<QTextDocument> roundTrip(const QTextDocument& document) {
  return readDocument(writeRtf(document));
}

// The character format of the text's first occurrence.
inline QTextCharFormat formatOf(const QTextDocument& document, const QString& text) {
  QTextCursor found = document.find(text);
  if (found.isNull()) return {};
  QTextCursor at(found);
  at.setPosition(found.selectionStart() + 1);
  return at.charFormat();
}

}  // namespace quorix::client::body::testing
