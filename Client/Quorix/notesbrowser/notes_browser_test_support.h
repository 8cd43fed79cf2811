// The notes browser's tests: a browser over a store in a temporary folder
// with notes in Inbox and Draft and a folder of the user's, opened through
// the browser manager as the tray opens it, and helpers that point at its
// rows and folders.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "Client/Quorix/notes/browser_manager.h"
#include "Client/Quorix/notes/post_office_test_support.h"
#include "Client/Quorix/notesbrowser/browser_frame_wnd.h"
#include "Client/Quorix/notesbrowser/browser_views.h"
#include "Client/Quorix/records/element_names.h"
#include "Client/Quorix/widgets/color_tree_ctrl.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::client::notesbrowser::testing {

namespace code = notes_code;

inline std::vector<std::uint8_t> rtf(const char* text) {
  const std::string body = std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ") + text + "\\par}";
  return {body.begin(), body.end()};
}

class NotesBrowserTest : public client::testing::PostOfficeTest {
 protected:
  void SetUp() override {
    widgets::testApplication();
    PostOfficeTest::SetUp();
    NoteRecord lunch = client::testing::noteWith("Lunch on Friday", kNoteFlagsReceivedNote);
    lunch.sender = "pc7";
    lunch.priority = kNotePriorityHigh;
    NoteRecord budget = client::testing::noteWith("Budget figures", kNoteFlagsReceivedNote);
    budget.sender = "admin";
    budget.priority = kNotePriorityNormal;
    lunchId_ = client::testing::saveNote(store_, "Inbox", lunch, rtf("See you at noon."));
    budgetId_ = client::testing::saveNote(store_, "Inbox", budget, rtf("Attached below."));
    client::testing::saveNote(store_, "Draft", client::testing::noteWith("Unfinished"), rtf("..."));
    ASSERT_EQ(store_.AddFolder("Plans"), code::kFolderAdded);
    browser_ = std::make_unique<CBrowserFrameWnd>(store_, *manager_, [this](const std::string& folder, std::uint32_t id) {
      opened_.emplace_back(folder, id);
      if (onOpen_) onOpen_(folder, id);
    });
    browser_->resize(760, 460);
    browser_->show();
    // Notes saved and deleted in note windows reach the browser through the
    // browser manager, as in the client.
    browsers_.setWindowMaker([this](bool, std::function<void()>) -> NotesBrowserWindow* { return browser_.get(); });
    browsers_.ShowBrowser();
    settle();
  }
  void TearDown() override {
    browsers_.OnBrowserClosed();
    browser_.reset();
    PostOfficeTest::TearDown();
  }
  PostOfficeServices services() override {
    PostOfficeServices s = PostOfficeTest::services();
    s.browser = &browsers_;
    return s;
  }
  void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  QStringList treeTexts() {
    QStringList texts;
    widgets::CColorTreeCtrl* tree = browser_->leftView()->tree();
    for (QTreeWidgetItem* item = tree->GetChildItem(tree->GetRootItem()); item != nullptr;
         item = tree->GetNextSiblingItem(item)) {
      texts << tree->GetItemText(item);
    }
    return texts;
  }
  widgets::CMSFlexGrid* grid() { return browser_->listView()->grid(); }
  // Where a grid row (1 for the first note) shows, in the grid's viewport.
  QPoint rowCentre(long row) {
    return grid()->visualRect(grid()->model()->index(static_cast<int>(row - 1), 1)).center();
  }
  void clickRow(long row, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(grid()->viewport(), button, keys, rowCentre(row));
    settle();
  }
  // Clicks the folder where the tree shows it.
  void clickFolder(const QString& name) {
    widgets::CColorTreeCtrl* tree = browser_->leftView()->tree();
    for (QTreeWidgetItem* item = tree->GetChildItem(tree->GetRootItem()); item != nullptr;
         item = tree->GetNextSiblingItem(item)) {
      if (tree->GetItemText(item) != name) continue;
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
      settle();
      return;
    }
    ADD_FAILURE() << "no folder " << name.toStdString();
  }
  void selectFolder(const QString& name) {
    widgets::CColorTreeCtrl* tree = browser_->leftView()->tree();
    for (QTreeWidgetItem* item = tree->GetChildItem(tree->GetRootItem()); item != nullptr;
         item = tree->GetNextSiblingItem(item)) {
      if (tree->GetItemText(item) == name) tree->SelectItem(item);
    }
    settle();
  }

  // Right-clicks the row and, in the note menu's submenu (Copy To or Move
  // To), chooses the folder; `offered` gets the submenu's folders.
  void chooseFolderInMenu(long row, const QString& submenu, const QString& folder, QStringList& offered,
                          const QString& screenshot = QStringLiteral("notes_browser_move_to")) {
    QTimer chooser;
    bool done = false;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<widgets::COwnerMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || done) return;
      done = true;
      for (QAction* entry : menu->actions()) {
        if (entry->text() != submenu || entry->menu() == nullptr) continue;
        auto* folders = qobject_cast<widgets::COwnerMenu*>(entry->menu());
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Right);
        if (folders == nullptr || !widgets::eventuallyInEventLoop([&] { return folders->isVisible(); }, 2000)) break;
        for (QAction* target : folders->actions()) {
          if (target->menu() == nullptr && !target->isSeparator()) offered << target->text();
          if (target->text() == folder) folders->setActiveAction(target);
        }
        widgets::saveScreenshot(*folders, screenshot);
        QTest::keyClick(folders, Qt::Key_Return);
        return;
      }
      menu->close();
    });
    chooser.start(20);
    clickRow(row, Qt::RightButton);
    widgets::eventuallyInEventLoop([&] { return done && QApplication::activePopupWidget() == nullptr; }, 5000);
    settle();
  }

  // Takes the body stream away from a stored note, so that copying or
  // moving that note fails.
  void breakBody(const std::string& folder, std::uint32_t id) {
    compound::Storage storage;
    ASSERT_EQ(store_.OpenFolder(folder, storage), code::kFoldersListed);
    std::u16string body;
    MakeBodyElementName(id, body);
    ASSERT_EQ(storage.destroyElement(body), compound::Result::ok);
    ASSERT_EQ(storage.commit(), compound::Result::ok);
  }
  std::vector<std::uint32_t> gridIds() {
    std::vector<std::uint32_t> ids;
    for (long r = 1; r < grid()->GetRows(); ++r) ids.push_back(static_cast<std::uint32_t>(grid()->GetRowData(r)));
    return ids;
  }

  std::uint32_t lunchId_ = 0;
  std::uint32_t budgetId_ = 0;
  CNotesBrowserManager browsers_;
  std::unique_ptr<CBrowserFrameWnd> browser_;
  std::vector<std::pair<std::string, std::uint32_t>> opened_;
  // What the browser's Open does besides being recorded (the main frame
  // shows the note).
  std::function<void(const std::string&, std::uint32_t)> onOpen_;
};

}  // namespace quorix::client::notesbrowser::testing
