// The notes browser's preview: the current note's body, read-only.
#include <QPainter>

#include "Client/Quorix/notes/notes_store.h"
#include "Client/Quorix/notes/stream_helpers.h"
#include "Common/note_frame.h"
#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"
#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Client/Quorix/opener/desktop_opener.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/frame_drawing.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::client::notesbrowser {

namespace code = notes_code;

CBrowserRightBottomView::CBrowserRightBottomView(CBrowserFrameWnd& frame) : frame_(frame) {
  body_ = new notewindows::CNoteRichEdit(this);
  body_->noContextMenu = true;
  body_->setReadOnly(true);
  body_->SetBackgroundColour(kBrowserPaper);
  // Links read as they do in a note window: addresses typed in the text
  // show as links, and a double click opens a link.
  body_->SetUrlDetection(true);
  connect(body_, &notewindows::CNoteRichEdit::linkActivated, this,
          [](const QString& text) { OpenLink(text.toStdString()); });
}

void CBrowserRightBottomView::resizeEvent(QResizeEvent*) {
  body_->setGeometry(4, 4, std::max(0, width() - 10), std::max(0, height() - 10));
}

void CBrowserRightBottomView::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(QRect(-2, -2, width() + 2, height() + 2), widgets::colorRef(kBrowserPaper));
  widgets::DrawBorderFrame(dc, 0, 0, width(), height() + 2, kBrowserBorder, kBrowserInnerLine, 2);
  widgets::DrawBorderFrame(dc, 0, 0, width(), height(), kBrowserBorder, kBrowserInnerLine, 2);
  widgets::DrawRoundCorners(dc, 2, 2, width() - 2, height() - 2, kBrowserBorder, kBrowserBorder, kBrowserBorder,
                            kBrowserBorder, kBrowserInnerLine);
}

bool CBrowserRightBottomView::event(QEvent* e) {
  if (e->type() == static_cast<QEvent::Type>(UM_BROWSER_SHOW_PREVIEW)) {
    ShowPreview(static_cast<std::uint32_t>(static_cast<widgets::WindowMessageEvent*>(e)->wParam()));
    return true;
  }
  return QWidget::event(e);
}

void CBrowserRightBottomView::ShowPreview(std::uint32_t noteId) {
  if (noteId == 0) {
    // Clearing the body also ends the reading of a long one.
    body_->setReadOnly(false);
    body_->clear();
    body_->setReadOnly(true);
    return;
  }
  const QString folder = frame_.currentFolder();
  if (folder.isEmpty()) return;
  NoteRecord record;
  std::vector<std::uint8_t> rtf;
  {
    // The body is read under the store's lock, and shown after it: a long
    // body goes on being read and laid out while the message socket files
    // the notes that arrive.
    auto lock = frame_.store().Lock();
    compound::Storage storage;
    compound::Stream stream;
    switch (frame_.store().OpenNote(client::toCp1252(folder), noteId, record, storage, stream)) {
      case code::kOpenFailed: showMessage("Unable to read note."); return;
      case code::kNoSuchFolder: showMessage("Notes folder does not exist"); return;
      default: break;
    }
    // A body stream that is missing or cannot be read leaves the preview as it was.
    if (!stream || !ReadWholeStream(stream, kMaxBodyLength, rtf)) return;
  }
  body_->setBodyRtf(QByteArray(reinterpret_cast<const char*>(rtf.data()), static_cast<qsizetype>(rtf.size())));
}

}  // namespace quorix::client::notesbrowser
