#include "Client/Quorix/inventory/views/child_frames.h"

#include <QApplication>
#include <QSplitter>
#include <QVBoxLayout>

#include "Client/Quorix/inventory/views/left_view.h"
#include "Client/Quorix/inventory/views/licence_view.h"
#include "Client/Quorix/inventory/views/quorix_view.h"

namespace quorix::client::views {
namespace {

// The tree's width when the window opens.
constexpr int kTreeFirstWidth = 190;

}  // namespace

bool DocumentFrame::OnRefreshView() {
  DocumentView* view = GetActiveView();
  if (view == nullptr) return false;
  view->OnRefreshView();
  return true;
}

bool DocumentFrame::OnExportView() {
  DocumentView* view = GetActiveView();
  if (view == nullptr) return false;
  view->OnExportView();
  return true;
}

CChildFrame::CChildFrame(CQuorixDoc& document, QWidget* parent)
    : DocumentFrame(parent), splitter_(new QSplitter(Qt::Horizontal, this)) {
  setWindowTitle("My Network");
  left_ = new CLeftView(splitter_);
  right_ = new CQuorixView(splitter_);
  splitter_->addWidget(left_);
  splitter_->addWidget(right_);
  splitter_->setSizes({kTreeFirstWidth, 100});
  splitter_->setStretchFactor(1, 1);
  splitter_->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);
  document.AddView(left_);
  document.AddView(right_);
}

QSize CChildFrame::sizeShowingAll() const {
  const QSize form = right_->formSize();
  const int frame = 2 * right_->frameWidth();
  return {kTreeFirstWidth + splitter_->handleWidth() + form.width() + frame, form.height() + frame};
}

DocumentView* CChildFrame::GetActiveView() const {
  // The pane that has the focus, else the tree.
  const QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && (focus == right_ || right_->isAncestorOf(focus))) return right_;
  return left_;
}

void CChildFrame::InitialUpdateFrame() {
  left_->OnInitialUpdate();
  right_->OnInitialUpdate();
}

CLicenceFrm::CLicenceFrm(CQuorixDoc& document, QWidget* parent, std::function<ServerTarget()> target)
    : DocumentFrame(parent), view_(new CLicenceView(this, std::move(target))) {
  setWindowTitle("Licence");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  document.AddView(view_);
}

DocumentView* CLicenceFrm::GetActiveView() const { return view_; }

void CLicenceFrm::InitialUpdateFrame() { view_->OnInitialUpdate(); }

}  // namespace quorix::client::views
