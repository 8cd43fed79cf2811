// CNoteRichEdit: the rich-text body of a note window (and, read-only, of the
// notes browser's preview). On a text edit it offers the toolbar's character
// and paragraph formats, the body's rich text to and from the note's body
// stream, pictures and attached files, its own context menu, and links that
// open on a double click.
//
// Choices of the context menu that are the body's own (cut, copy, paste,
// undo, select all) are carried out here; every other one goes to the note
// window as commandChosen.
//
// A body is read from its rich text in steps: the first at once, so that
// the body shows its beginning, the others from the event loop, each of a
// bounded part of the text, so that the program goes on answering while a
// long body is read. Whatever changes or takes the whole body (typing,
// pasting, the formats, the body's rich text for saving, select all) first
// reads the rest at once; a body that is cleared or replaced stops being
// read.
#pragma once

#include <QTextEdit>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/compound/compound.h"

class QSyntaxHighlighter;

namespace quorix::widgets {
class COwnerMenu;
}

namespace quorix::client::body {
class RtfReading;
}

namespace quorix::client::notewindows {

enum BodyCommand : int {
  ID_DESTROY = 32793,
  ID_STAY_ON_TOP = 32795,
  ID_SETTINGS = 32796,
  ID_SEND_TO = 32798,
  ID_PRIORITY_LOW = 32800,
  ID_PRIORITY_NORMAL = 32801,
  ID_PRIORITY_HIGH = 32802,
  ID_CUT = 32803,
  ID_COPY = 32804,
  ID_PASTE = 32805,
  ID_UNDO = 32806,
  ID_SELECT_ALL = 32807,
  ID_SAVE = 32808,
  ID_HIDE = 32809,
  ID_REPLY = 32810,
  ID_REPLY_ALL = 32811,
  ID_FORWARD = 32812,
  ID_SEND = 32813,
  ID_SHOW_TOOLS = 32788,
};

class CNoteRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit CNoteRichEdit(QWidget* parent = nullptr);
  ~CNoteRichEdit() override;

  // Mirrors the note window keeps up to date.
  bool stayOnTop = false;
  std::uint32_t backgroundColour = 0x00FF00;
  bool toolsShown = false;
  std::uint32_t noteFlags = 0;
  int composeMode = 0;
  bool noContextMenu = false;
  int indentLevel = 0;

  // Character formats: to the selection, or with none to the word around
  // the caret and to what is typed next.
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderline(bool on);
  void SetTextColor(std::uint32_t colour);
  void SetFontFace(const QString& face);
  void SetFontSize(int points);
  bool SetAlignment(int alignment);
  void SetBullet(bool on);
  void Indent(bool bullet);
  void Outdent(bool bullet);
  // The selection becomes a link to its own text, or stops being one.
  void SetLink(bool on);
  void GetLink(int& on) const;
  void GetSelectionFormat(bool& bold, bool& italic, bool& underline, QString& face, int& points) const;
  void GetParagraphFormat(int& alignment, bool& bullet) const;
  void SetDefaultFont();
  void SetBackgroundColour(std::uint32_t colour);
  // The whole body is painted again, background first.
  void Repaint();

  // The body as rich text in the note's body stream. StreamOutBody: -1 for
  // a closed stream, else the bytes written (fewer on a write failure);
  // StreamInBody: the bytes read, -1 when the stream could not be read.
  long StreamOutBody(compound::Stream* stream);
  long StreamInBody(compound::Stream* stream);
  // The whole body as rich text (what is still to be read is read first).
  QByteArray bodyRtf();
  // Replaces the body with the rich text: its first step at once, the
  // caret at the start, the body not modified. The bytes are kept (not
  // copied) while they are read, and let go once they are.
  void setBodyRtf(const QByteArray& rtf);
  void setBodyRtf(std::vector<std::uint8_t> rtf);
  // Reads what is left of the body now.
  void finishLoading();
  // Part of the body is still to be read.
  bool loading() const { return reading_ != nullptr; }

  // A picture at the caret (a smiley).
  void InsertPicture(const QImage& image);
  // The file embedded at the caret; false (and "Unable to insert image.")
  // when it cannot be read.
  bool InsertFileObject(const QString& path);

  // The context menu as it would show now (tests), and showing it.
  std::unique_ptr<widgets::COwnerMenu> BuildContextMenu();
  void ShowContextMenu(const QPoint& globalPos);
  void runBodyCommand(int id);

  // The attached file at a point of the viewport (an invalid format, whose
  // isValid() is false, when there is none), and writing one into a file
  // (replaced only once the new one is whole).
  QTextCharFormat attachmentAt(const QPoint& viewportPos) const;
  static bool SaveAttachment(const QTextCharFormat& attachment, const QString& path);

  // Addresses typed in the text are shown and followed as links (a note
  // window's body); off, only the links made with the toolbar are.
  void SetUrlDetection(bool on);
  bool urlDetection() const { return linkShading_ != nullptr; }
  // The link at a point of the viewport: a made link's target or a typed
  // address under the pointer; empty when there is none.
  QString linkAt(const QPoint& viewportPos) const;

 signals:
  void commandChosen(int id);
  void linkActivated(const QString& text);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  // Runs one of the shared formatting operations on the caret and keeps
  // what it did.
  void withCaret(const std::function<void(QTextCursor&)>& operation);
  // The document position of the character under a viewport point, -1
  // when the point is over no character.
  int characterAt(const QPoint& viewportPos) const;

  // Starts reading a body: the first step now, the others from the event loop.
  void startReading(std::unique_ptr<body::RtfReading> reading);
  // One step of reading the body; the next is asked for while there is more.
  void loadStep(qsizetype budget);

  QSyntaxHighlighter* linkShading_ = nullptr;
  std::unique_ptr<body::RtfReading> reading_;
  std::vector<std::unique_ptr<body::RtfReading>> abandoned_;
  QTimer loadSteps_;
  qsizetype stepBudget_ = 0;
  qsizetype readingBytes_ = 0;  // the length of the rich text being read
  bool inLoadStep_ = false;
};

}  // namespace quorix::client::notewindows
