#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"

#include <QApplication>
#include <QScreen>

#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::client::notesbrowser {

namespace {

// A message posted within the browser: its number and parameters.
class BrowserMessage : public widgets::WindowMessageEvent {
 public:
  using WindowMessageEvent::WindowMessageEvent;
};

}  // namespace

CBrowserFrameWnd::CBrowserFrameWnd(CNotesStore& store, CNoteManager& postOffice,
                                   std::function<void(const std::string&, std::uint32_t)> showNote)
    : store_(store), postOffice_(postOffice), showNote_(std::move(showNote)) {
  setWindowTitle(QStringLiteral("Notes Browser"));
  // Wide enough for the list's four columns beside the tree, high enough
  // for the list above a preview of a few lines; never more than most of
  // the screen.
  const QRect screen = QApplication::primaryScreen() != nullptr ? QApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 1024, 768);
  const QSize first(std::min(kFirstWidth, screen.width() * 9 / 10), std::min(kFirstHeight, screen.height() * 9 / 10));
  setGeometry(screen.left() + std::max(0, (screen.width() - first.width()) / 2),
              screen.top() + std::max(0, (screen.height() - first.height()) / 2), first.width(), first.height());
  // A splitter of one row and two columns; its right side a splitter of two
  // rows: the list above the preview.
  splitter_ = new CBrowserSplitterWnd(this);
  splitter_->CreateStatic(this, 1, 2);
  left_ = new CBrowserLeftView(*this);
  splitter_->CreateView(0, 0, left_);
  right_ = new CBrowserSplitterWnd(splitter_);
  right_->CreateStatic(splitter_, 2, 1);
  list_ = new CBrowserRightTopView(*this);
  preview_ = new CBrowserRightBottomView(*this);
  right_->CreateView(0, 0, list_);
  right_->CreateView(1, 0, preview_);
  splitter_->CreateView(0, 1, right_);
  for (CBrowserSplitterWnd* s : {splitter_, right_}) {
    s->SetBorderColor(kBrowserBorder);
    s->SetBarColor(kBrowserBorder);
  }
  setCentralWidget(splitter_);
  left_->FillTree();
}

void CBrowserFrameWnd::showEvent(QShowEvent* e) {
  COwnerFrameWnd::showEvent(e);
  // The panes take their first sizes once the frame has its own; from then
  // on the splitters keep their proportions as the frame is sized.
  if (laidOut_) return;
  laidOut_ = true;
  const QSize screen = QApplication::primaryScreen() != nullptr ? QApplication::primaryScreen()->availableSize()
                                                                : QSize(1024, 768);
  const BrowserPaneSizes sizes = firstPaneSizes(screen, splitter_->contentsRect().size());
  splitter_->SetColumnInfo(0, sizes.treeWidth, 0);
  splitter_->SetColumnInfo(1, 50, 0);
  right_->SetRowInfo(0, sizes.listHeight, 0);
  right_->SetRowInfo(1, 50, 0);
  splitter_->RecalcLayout();
  right_->RecalcLayout();
}

BrowserPaneSizes firstPaneSizes(QSize screen, QSize panes) {
  // A fifth of the screen's height and a half again for the tree, a third
  // of the screen's width for the list: on a large screen either would
  // leave the panes beside or below it no room, so neither takes more than
  // its share of the frame's panes.
  BrowserPaneSizes sizes;
  sizes.treeWidth = std::min(static_cast<int>((screen.height() / 5) * 1.5), panes.width() * 3 / 10);
  sizes.listHeight = std::min(static_cast<int>(screen.width() / 3), panes.height() * 11 / 20);
  return sizes;
}

CBrowserFrameWnd::~CBrowserFrameWnd() = default;

int CBrowserFrameWnd::showState() const {
  if (isMinimized()) return 2;
  if (isMaximized()) return 3;
  return 1;
}

void CBrowserFrameWnd::restoreAndActivate() {
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
}

void CBrowserFrameWnd::destroy() {
  hide();
  deleteLater();
}

void CBrowserFrameWnd::AddNote(const NoteRecord& record) { list_->AddNote(record); }

void CBrowserFrameWnd::RemoveNote(const NoteRecord& record) { list_->RemoveNote(record); }

int CBrowserFrameWnd::relay(int message, std::intptr_t value) {
  if (message == UM_BROWSER_RELOAD_LIST) {
    widgets::postWindowMessage(list_, UM_BROWSER_RELOAD_LIST, 0, 0);
  } else if (message == UM_BROWSER_SHOW_PREVIEW) {
    widgets::postWindowMessage(preview_, UM_BROWSER_SHOW_PREVIEW, value, 0);
  }
  return message;
}

bool CBrowserFrameWnd::event(QEvent* e) {
  if (e->type() == static_cast<QEvent::Type>(UM_BROWSER_RELAY)) {
    const auto* message = static_cast<widgets::WindowMessageEvent*>(e);
    relay(static_cast<int>(message->wParam()), message->lParam());
    return true;
  }
  return COwnerFrameWnd::event(e);
}

}  // namespace quorix::client::notesbrowser
