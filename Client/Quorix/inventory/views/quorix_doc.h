// CQuorixDoc: the document of the network window and of the licence window.
// It holds the name of the PC whose information the views show (empty at
// first) and the views that show it; UpdateAllViews tells each view but the
// sender what changed.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace quorix::client::views {

// What changed, as UpdateAllViews passes it on.
enum UpdateHint : int {
  kHintPcListFetched = 1,  // the PC list was fetched again (or the saved queries cleared)
  kHintQueriesChanged = 2,
  kHintPcInfoArrived = 3,
  kHintLicencesChanged = 4,
  kHintNoPcSelected = 5,  // the tree's selection left the PCs ("Entire Network", a saved query)
};

class CQuorixDoc;

// A view of the document, with the messages and commands the frames hand to
// their active view.
class DocumentView {
 public:
  virtual ~DocumentView();
  virtual void OnUpdate(DocumentView* sender, int hint) = 0;
  // UM_REFRESH_VIEW and UM_EXPORT_VIEW.
  virtual void OnRefreshView() {}
  virtual void OnExportView() {}
  // A command offered to the view before the main frame runs it; true when
  // the view handled it.
  virtual bool OnCommand(int /*id*/) { return false; }

  CQuorixDoc* GetDocument() const { return document_; }

 private:
  friend class CQuorixDoc;
  CQuorixDoc* document_ = nullptr;
};

class CQuorixDoc {
 public:
  ~CQuorixDoc();

  std::string selectedMachineName;

  void AddView(DocumentView* view);
  void RemoveView(DocumentView* view);
  const std::vector<DocumentView*>& views() const { return views_; }
  void UpdateAllViews(DocumentView* sender, int hint);

 private:
  std::vector<DocumentView*> views_;
};

}  // namespace quorix::client::views
