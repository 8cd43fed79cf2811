#include "Client/Quorix/inventory/views/quorix_doc.h"

namespace quorix::client::views {

DocumentView::~DocumentView() {
  if (document_ != nullptr) document_->RemoveView(this);
}

CQuorixDoc::~CQuorixDoc() {
  for (DocumentView* view : views_) view->document_ = nullptr;
}

void CQuorixDoc::AddView(DocumentView* view) {
  if (view == nullptr || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
  view->document_ = this;
}

void CQuorixDoc::RemoveView(DocumentView* view) {
  std::erase(views_, view);
  if (view != nullptr && view->document_ == this) view->document_ = nullptr;
}

void CQuorixDoc::UpdateAllViews(DocumentView* sender, int hint) {
  // A view may go while others update: walk a copy, skipping the gone.
  const std::vector<DocumentView*> views = views_;
  for (DocumentView* view : views) {
    if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end()) view->OnUpdate(sender, hint);
  }
}

}  // namespace quorix::client::views
