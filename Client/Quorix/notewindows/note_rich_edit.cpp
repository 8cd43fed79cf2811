#include "Client/Quorix/notewindows/note_rich_edit.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <limits>
#include <QAbstractTextDocumentLayout>
#include <QFileDialog>
#include <QScrollBar>
#include <QTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>

#include "Client/Quorix/notes/body/body_layout.h"
#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/body_pieces.h"
#include "Client/Quorix/notes/body/rtf_reader.h"
#include "Client/Quorix/notes/body/rtf_writer.h"
#include "Client/Quorix/notes/note_record.h"
#include "Client/Quorix/notewindows/font_names.h"
#include "Client/Quorix/notewindows/link_detection.h"
#include "Client/Quorix/notewindows/note_pictures.h"
#include "Client/Quorix/opener/desktop_opener.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/focus_return.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/rich_text_formats.h"
#include "Common/note_frame.h"
#include "Platform/files/file_io.h"
#include "Platform/processes/memory_release.h"

namespace quorix::client::notewindows {

using widgets::COwnerMenu;
using widgets::OwnerMenuSeparator;
using widgets::OwnerMenuSideBar;
using widgets::OwnerMenuTextItem;

namespace {

int pictureCounter = 0;

// One step of reading a body takes about this long, whatever else the
// machine runs: each step reads as much of the rich text as the last one
// read in that time, within these bounds. The first shows more than a
// window holds. Every step costs the window some work of its own besides
// the text it reads (the layout's and the view's bookkeeping): shorter
// steps make a long body take longer in all, and input waits no longer
// than a step for its turn, which a person does not notice.
constexpr qint64 kReadingStepMs = 25;
constexpr qsizetype kFirstReadingStep = 16 * 1024;
constexpr qsizetype kLeastReadingStep = 2 * 1024;
constexpr qsizetype kMostReadingStep = 256 * 1024;

// A body at least this long gives its memory back to the system when its
// reading ends (the rich text read) and when its window goes (the text and
// its layout).
constexpr qsizetype kLargeBody = 1 << 20;

// Hands the memory the program has freed back to the system once the event
// loop comes back (asked for together, once): the allocator keeps what a
// large body freed for reuse, and the program would otherwise stay as large
// as its largest note long after that note is gone.
void returnFreedMemorySoon() {
  static bool asked = false;
  if (asked) return;
  asked = true;
  QTimer::singleShot(0, [] {
    asked = false;
    (void)platform::returnFreedMemoryToSystem();
  });
}

// Shows the addresses typed in the text as links, blue and underlined. The
// look is the layout's only: the characters keep their own formats, so the
// stored body is the same with or without it.
class LinkShading : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  void highlightBlock(const QString& text) override {
    QTextCharFormat link;
    link.setForeground(QColor(Qt::blue));
    link.setFontUnderline(true);
    for (const TextLink& found : findTextLinks(text)) setFormat(found.start, found.length, link);
  }
};

}  // namespace

CNoteRichEdit::CNoteRichEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setAcceptDrops(false);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  body::registerBodyObjects(*document());
  setFrameStyle(QFrame::NoFrame);
  SetDefaultFont();
  loadSteps_.setSingleShot(true);
  loadSteps_.setInterval(0);
  connect(&loadSteps_, &QTimer::timeout, this, [this] { loadStep(stepBudget_); });
  // A body changed by anything but its reading (cleared, replaced) is no
  // longer the one being read. The reading goes once the change is over:
  // the document is still changing when it tells.
  connect(document(), &QTextDocument::contentsChange, this, [this] {
    if (reading_ != nullptr && !inLoadStep_) {
      loadSteps_.stop();
      abandoned_.push_back(std::move(reading_));
      QTimer::singleShot(0, this, [this] { abandoned_.clear(); });
    }
  });
}

CNoteRichEdit::~CNoteRichEdit() {
  if (document()->characterCount() >= kLargeBody || readingBytes_ >= kLargeBody) returnFreedMemorySoon();
}

void CNoteRichEdit::withCaret(const std::function<void(QTextCursor&)>& operation) {
  finishLoading();
  QTextCursor caret = textCursor();
  operation(caret);
  setTextCursor(caret);
}

void CNoteRichEdit::SetBold(bool on) { withCaret([on](QTextCursor& c) { widgets::setBoldAtCaret(c, on); }); }

void CNoteRichEdit::SetItalic(bool on) { withCaret([on](QTextCursor& c) { widgets::setItalicAtCaret(c, on); }); }

void CNoteRichEdit::SetUnderline(bool on) {
  withCaret([on](QTextCursor& c) { widgets::setUnderlineAtCaret(c, on); });
}

void CNoteRichEdit::SetTextColor(std::uint32_t colour) {
  withCaret([colour](QTextCursor& c) { widgets::setTextColourAtCaret(c, colour); });
}

// A face name is kept to the 31 characters a stored font name holds, and
// without a foundry the font system may have put after it.
void CNoteRichEdit::SetFontFace(const QString& face) {
  const QString family = familyWithoutFoundry(face).left(31);
  withCaret([&family](QTextCursor& c) { widgets::setFontFaceAtCaret(c, family); });
}

void CNoteRichEdit::SetFontSize(int points) {
  withCaret([points](QTextCursor& c) { widgets::setFontSizeAtCaret(c, points); });
}

bool CNoteRichEdit::SetAlignment(int alignment) {
  bool done = false;
  withCaret([&](QTextCursor& c) { done = widgets::setAlignment(c, alignment); });
  return done;
}

void CNoteRichEdit::SetBullet(bool on) {
  withCaret([this, on](QTextCursor& c) { widgets::setBullet(c, on, indentLevel); });
}

void CNoteRichEdit::Indent(bool bullet) {
  ++indentLevel;
  SetBullet(bullet);
}

void CNoteRichEdit::Outdent(bool bullet) {
  if (indentLevel > 0) --indentLevel;
  SetBullet(bullet);
}

void CNoteRichEdit::SetLink(bool on) {
  finishLoading();
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return;
  QTextCharFormat f;
  f.setAnchor(on);
  f.setAnchorHref(on ? cursor.selectedText().trimmed() : QString());
  f.setFontUnderline(on);
  if (on) f.setForeground(QColor(Qt::blue));
  cursor.mergeCharFormat(f);
}

void CNoteRichEdit::GetLink(int& on) const {
  const QTextCursor cursor = textCursor();
  QTextCursor at(cursor);
  if (cursor.hasSelection()) at.setPosition(cursor.selectionStart() + 1);
  on = at.charFormat().isAnchor() ? 1 : 0;
}

void CNoteRichEdit::GetSelectionFormat(bool& bold, bool& italic, bool& underline, QString& face, int& points) const {
  const QTextCharFormat f = currentCharFormat();
  bold = f.fontWeight() >= QFont::DemiBold;
  italic = f.fontItalic();
  underline = f.fontUnderline();
  const QStringList families = f.fontFamilies().toStringList();
  face = families.isEmpty() ? document()->defaultFont().family() : families.first();
  const double size = f.fontPointSize() > 0 ? f.fontPointSize() : document()->defaultFont().pointSizeF();
  points = static_cast<int>(size);
}

void CNoteRichEdit::GetParagraphFormat(int& alignment, bool& bullet) const {
  const QTextCursor cursor = textCursor();
  alignment = widgets::alignmentAt(cursor);
  bullet = widgets::bulletAt(cursor);
}

void CNoteRichEdit::SetDefaultFont() {
  body::setDefaultBodyFormat(*document());
  QTextCharFormat f;
  f.setFontFamilies({QStringLiteral("Times New Roman")});
  f.setFontPointSize(10);
  f.setForeground(QColor(Qt::black));
  setCurrentCharFormat(f);
}

void CNoteRichEdit::SetBackgroundColour(std::uint32_t colour) {
  backgroundColour = colour;
  QPalette p = palette();
  p.setColor(QPalette::Base, widgets::colorRef(colour));
  p.setColor(QPalette::Window, widgets::colorRef(colour));
  setPalette(p);
  viewport()->setAutoFillBackground(true);
  Repaint();
}

void CNoteRichEdit::Repaint() {
  // The viewport fills its background before the text is drawn.
  viewport()->update();
  update();
}

QByteArray CNoteRichEdit::bodyRtf() {
  finishLoading();
  return body::writeRtf(*document());
}

void CNoteRichEdit::setBodyRtf(const QByteArray& rtf) {
  loadSteps_.stop();
  readingBytes_ = rtf.size();
  startReading(std::make_unique<body::RtfReading>(rtf, *document()));
}

void CNoteRichEdit::setBodyRtf(std::vector<std::uint8_t> rtf) {
  loadSteps_.stop();
  readingBytes_ = static_cast<qsizetype>(rtf.size());
  startReading(std::make_unique<body::RtfReading>(std::move(rtf), *document()));
}

void CNoteRichEdit::startReading(std::unique_ptr<body::RtfReading> reading) {
  const bool readOnly = isReadOnly();
  reading_ = std::move(reading);
  // Without a caret while the body fills (a caret would be carried to its
  // end), then at its start: only what shows there needs its layout at once.
  setTextCursor(QTextCursor());
  stepBudget_ = kFirstReadingStep;
  loadStep(stepBudget_);
  setTextCursor(QTextCursor(document()));
  document()->setModified(false);
  setReadOnly(readOnly);
}

void CNoteRichEdit::loadStep(qsizetype budget) {
  if (reading_ == nullptr) return;
  // The caret and the modified mark stay as they were: the text comes in
  // after them.
  const QTextCursor caret = textCursor();
  const int position = caret.position();
  const int anchor = caret.anchor();
  const bool modified = document()->isModified();
  QElapsedTimer took;
  took.start();
  inLoadStep_ = true;
  const bool done = reading_->step(budget);
  inLoadStep_ = false;
  // The next step is sized by how long this one took (its layout included).
  if (budget <= kMostReadingStep) {
    const qint64 elapsed = std::max<qint64>(took.elapsed(), 1);
    stepBudget_ = std::clamp(std::min(budget * kReadingStepMs / elapsed, 2 * budget), kLeastReadingStep,
                             kMostReadingStep);
  }
  document()->setModified(modified);
  if (!caret.isNull() && (textCursor().position() != position || textCursor().anchor() != anchor)) {
    QTextCursor back(document());
    back.setPosition(anchor);
    back.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(back);
  }
  if (done) {
    reading_.reset();
    if (readingBytes_ >= kLargeBody) returnFreedMemorySoon();
    readingBytes_ = 0;
  } else {
    loadSteps_.start();
  }
}

void CNoteRichEdit::finishLoading() {
  if (reading_ == nullptr) return;
  loadSteps_.stop();
  loadStep(std::numeric_limits<qsizetype>::max());
}

long CNoteRichEdit::StreamOutBody(compound::Stream* stream) {
  if (stream == nullptr || !*stream) return -1;
  const QByteArray rtf = bodyRtf();
  std::size_t written = 0;
  if (stream->write(rtf.constData(), static_cast<std::size_t>(rtf.size()), written) != compound::Result::ok) return 0;
  stream->commit();
  return static_cast<long>(written);
}

long CNoteRichEdit::StreamInBody(compound::Stream* stream) {
  if (stream == nullptr || !*stream) return -1;
  compound::ElementInfo info;
  if (stream->stat(info) != compound::Result::ok || info.size > kMaxBodyLength) return -1;
  QByteArray rtf(static_cast<qsizetype>(info.size), '\0');
  std::size_t got = 0;
  if (!rtf.isEmpty() && stream->read(rtf.data(), static_cast<std::size_t>(rtf.size()), got) != compound::Result::ok) {
    return -1;
  }
  rtf.truncate(static_cast<qsizetype>(got));
  setBodyRtf(rtf);
  return static_cast<long>(got);
}

void CNoteRichEdit::InsertPicture(const QImage& image) {
  finishLoading();
  if (image.isNull()) {
    showMessage("Unable to insert image.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    return;
  }
  const QString name = QStringLiteral("qx-inserted:%1").arg(++pictureCounter);
  document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat format;
  format.setName(name);
  format.setWidth(image.width());
  format.setHeight(image.height());
  textCursor().insertImage(format);
}

bool CNoteRichEdit::InsertFileObject(const QString& path) {
  finishLoading();
  std::vector<std::uint8_t> bytes;
  if (!platform::readWholeFile(path.toStdString(), static_cast<std::size_t>(body::kMaxObjectBytes), bytes).ok()) {
    showMessage("Unable to insert image.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    return false;
  }
  QTextCharFormat format = textCursor().charFormat();
  format.setObjectType(body::kAttachmentObject);
  format.setProperty(body::kFileName, QFileInfo(path).fileName());
  format.setProperty(body::kFileData, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size())));
  textCursor().insertText(QString(QChar::ObjectReplacementCharacter), format);
  return true;
}

int CNoteRichEdit::characterAt(const QPoint& viewportPos) const {
  return document()->documentLayout()->hitTest(
      viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), Qt::ExactHit);
}

QTextCharFormat CNoteRichEdit::attachmentAt(const QPoint& viewportPos) const {
  const int position = characterAt(viewportPos);
  if (position < 0) return QTextFormat().toCharFormat();
  QTextCursor at(document());
  at.setPosition(position + 1);
  const QTextCharFormat format = at.charFormat();
  // A format that is not an attached file's is answered as no format at all.
  return format.objectType() == body::kAttachmentObject ? format : QTextFormat().toCharFormat();
}

bool CNoteRichEdit::SaveAttachment(const QTextCharFormat& attachment, const QString& path) {
  const QByteArray data = attachment.property(body::kFileData).toByteArray();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
  return platform::replaceFileAtomically(path.toStdString(), std::span(bytes, static_cast<std::size_t>(data.size())))
      .ok();
}

std::unique_ptr<COwnerMenu> CNoteRichEdit::BuildContextMenu() {
  auto menu = std::make_unique<COwnerMenu>(this);
  const std::uint32_t menuColour = widgets::toColorRef(palette().color(QPalette::Window));
  menu->backgroundColour = menuColour;
  menu->bitmapColumnBackground = menuColour;
  menu->separatorColour = 0x808080;
  menu->disabledTextColour = 0xA8A8A8;
  menu->bitmapColumnWidth = 14;
  const QColor background = widgets::colorRef(menuColour);
  const auto item = [&](unsigned id, const char* text, int picture, int w, int h, int contentHeight) {
    // The settings picture is the kit's preferences picture.
    QPixmap pixmap = picture == widgets::IDB_PREFERENCES ? widgets::mappedBitmap(picture, 0xC0C0C0, menuColour)
                     : picture != 0                      ? notePicture(picture, background)
                                                         : QPixmap();
    return picture != 0 ? new OwnerMenuTextItem(id, QString::fromLatin1(text), pixmap, w, h, contentHeight)
                        : new OwnerMenuTextItem(id, QString::fromLatin1(text), contentHeight);
  };
  const QTextCursor cursor = textCursor();
  const bool readOnly = (noteFlags & kNoteFlagReadOnly) != 0;
  const bool selection = cursor.hasSelection();
  // One object alone is selected: a picture or a file.
  bool singleObject = false;
  if (selection && cursor.selectionEnd() - cursor.selectionStart() == 1) {
    const QString text = cursor.selectedText();
    singleObject = text == QString(QChar::ObjectReplacementCharacter);
  }
  if (!singleObject) {
    menu->AppendSideBar(0, new OwnerMenuSideBar(15, "Options", backgroundColour, 0x000000, 0xFFFFFF));
    if (composeMode == 1) {
      menu->AppendItem(0, item(ID_SEND, "&Send", IDB_SEND, 12, 12, 16));
    } else if (((noteFlags & kNoteFlagReceived) != 0 && composeMode != 2) || (noteFlags & kNoteFlagSent) != 0) {
      auto* sub = new COwnerMenu(menu.get());
      sub->backgroundColour = menuColour;
      sub->bitmapColumnBackground = menuColour;
      sub->separatorColour = 0x808080;
      sub->disabledTextColour = 0xA8A8A8;
      sub->bitmapColumnWidth = 14;
      sub->AppendSideBar(0, new OwnerMenuSideBar(15, "Send", backgroundColour, 0x000000, 0xFFFFFF));
      if ((noteFlags & kNoteFlagReceived) != 0 && composeMode != 2) {
        sub->AppendItem(0, item(ID_REPLY, "&Reply", IDB_REPLY, 14, 14, 16));
        sub->AppendItem(0, item(ID_REPLY_ALL, "Reply &All", IDB_REPLY_ALL, 15, 18, 16));
      }
      sub->AppendItem(0, item(ID_FORWARD, "&Forward", IDB_FORWARD, 14, 14, 16));
      menu->AppendPopup(0, sub, item(0, "&Send", IDB_SEND, 12, 12, 16));
    } else {
      menu->AppendItem(0, item(ID_SEND_TO, "Send &To...", IDB_SEND, 12, 12, 16));
    }
    if (!readOnly) menu->AppendItem(0, item(ID_SETTINGS, "S&ettings...", widgets::IDB_PREFERENCES, 14, 16, 14));
    menu->AppendItem(stayOnTop ? unsigned{widgets::MF_CHECKED} : 0u, item(ID_STAY_ON_TOP, "Stay on To&p", IDB_STAY_ON_TOP, 18, 14, 14));
    if (!readOnly) {
      menu->AppendItem(toolsShown ? unsigned{widgets::MF_CHECKED} : 0u, item(ID_SHOW_TOOLS, "Show Tools", IDB_SHOW_TOOLS, 15, 14, 14));
    }
  } else {
    menu->AppendSideBar(0, new OwnerMenuSideBar(15, "File", backgroundColour, 0x000000, 0xFFFFFF));
  }
  menu->AppendSeparator(0, new OwnerMenuSeparator(2));
  if (!readOnly) menu->AppendItem(selection ? 0u : unsigned{widgets::MF_GRAYED}, item(ID_CUT, "&Cut", IDB_CUT, 9, 14, 14));
  menu->AppendItem(selection ? 0u : unsigned{widgets::MF_GRAYED}, item(ID_COPY, "C&opy", IDB_COPY, 15, 13, 14));
  if (!readOnly) menu->AppendItem(canPaste() ? 0u : unsigned{widgets::MF_GRAYED}, item(ID_PASTE, "&Paste", IDB_PASTE, 15, 14, 14));
  if (!singleObject) {
    if (!readOnly) {
      menu->AppendItem(document()->isUndoAvailable() ? 0u : unsigned{widgets::MF_GRAYED}, item(ID_UNDO, "&Undo", IDB_UNDO, 12, 7, 14));
    }
    menu->AppendItem(0, item(ID_SELECT_ALL, "Select &All", 0, 0, 0, 18));
    menu->AppendSeparator(0, new OwnerMenuSeparator(2));
    if (!readOnly) menu->AppendItem(0, item(ID_SAVE, "&Save", IDB_SAVE, 15, 16, 14));
    menu->AppendItem(0, item(ID_HIDE, "&Hide", IDB_HIDE, 13, 13, 14));
    menu->AppendItem(0, item(ID_DESTROY, "&Destroy", IDB_DESTROY, 15, 16, 14));
  }
  return menu;
}

void CNoteRichEdit::ShowContextMenu(const QPoint& globalPos) {
  if (noContextMenu) return;
  setFocus();
  std::unique_ptr<COwnerMenu> menu = BuildContextMenu();
  const unsigned chosen = menu->TrackPopupMenu(globalPos);
  menu.reset();
  if (chosen >= ID_CUT && chosen <= ID_SELECT_ALL) {
    runBodyCommand(static_cast<int>(chosen));
  } else {
    emit commandChosen(static_cast<int>(chosen));
  }
}

void CNoteRichEdit::runBodyCommand(int id) {
  finishLoading();
  switch (id) {
    case ID_CUT: cut(); break;
    case ID_COPY: copy(); break;
    case ID_PASTE: paste(); break;
    case ID_UNDO: undo(); break;
    case ID_SELECT_ALL: selectAll(); break;
    default: break;
  }
}

void CNoteRichEdit::SetUrlDetection(bool on) {
  if (on == (linkShading_ != nullptr)) return;
  if (on) {
    linkShading_ = new LinkShading(document());
  } else {
    delete linkShading_;
    linkShading_ = nullptr;
  }
}

QString CNoteRichEdit::linkAt(const QPoint& viewportPos) const {
  // A link written into the body with a scheme that is never opened is
  // text like any other: no hand over it, and a double click selects a word.
  const QString anchor = anchorAt(viewportPos);
  if (!anchor.isEmpty()) return isOpenableLink(linkWithScheme(anchor.toStdString())) ? anchor : QString();
  if (linkShading_ == nullptr) return {};
  // Addresses typed in the text are links too while they are detected.
  const int position = characterAt(viewportPos);
  if (position < 0) return {};
  const QTextBlock block = document()->findBlock(position);
  return textLinkAt(block.text(), position - block.position());
}

void CNoteRichEdit::contextMenuEvent(QContextMenuEvent* event) {
  ShowContextMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(0, 0)));
}

void CNoteRichEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  // An attached file is saved where the user says; it is never run.
  const QTextCharFormat attachment = attachmentAt(event->position().toPoint());
  if (attachment.objectType() == body::kAttachmentObject) {
    const widgets::FocusReturn back(this);
    const QString path =
        QFileDialog::getSaveFileName(this, QString(), attachment.property(body::kFileName).toString());
    if (!path.isEmpty() && !SaveAttachment(attachment, path)) {
      showMessage("Unable to save.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    }
    return;
  }
  const QString link = linkAt(event->position().toPoint());
  if (!link.isEmpty()) {
    emit linkActivated(link);
    return;
  }
  QTextEdit::mouseDoubleClickEvent(event);
}

void CNoteRichEdit::mouseMoveEvent(QMouseEvent* event) {
  viewport()->setCursor(linkAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
  QTextEdit::mouseMoveEvent(event);
}

// Only text may come in through the clipboard; files dropped or pasted do
// nothing in the body.
bool CNoteRichEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText() && !source->hasUrls(); }

// A long line pasted goes in as pieces, as a long paragraph read does.
void CNoteRichEdit::insertFromMimeData(const QMimeData* source) {
  if (source->hasUrls() || !source->hasText()) return;
  finishLoading();
  QTextCursor cursor = textCursor();
  body::insertTextInPieces(cursor, source->text());
  setTextCursor(cursor);
}

// The text copied has no paragraph break between the pieces of a paragraph.
QMimeData* CNoteRichEdit::createMimeDataFromSelection() const {
  QMimeData* made = QTextEdit::createMimeDataFromSelection();
  const QTextCursor selection = textCursor();
  if (made == nullptr || !selection.hasSelection()) return made;
  auto* copied = new QMimeData;
  if (made->hasHtml()) copied->setHtml(made->html());
  copied->setText(body::plainTextBetween(*document(), selection.selectionStart(), selection.selectionEnd()));
  delete made;
  return copied;
}

// An edit, select all and copy take the whole body: the rest of it is read
// first. Moving and selecting in what shows do not wait for it.
void CNoteRichEdit::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly() || event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy) ||
      event->matches(QKeySequence::MoveToEndOfDocument) || event->matches(QKeySequence::SelectEndOfDocument)) {
    finishLoading();
  }
  QTextEdit::keyPressEvent(event);
}

void CNoteRichEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!isReadOnly()) finishLoading();
  QTextEdit::inputMethodEvent(event);
}

}  // namespace quorix::client::notewindows
