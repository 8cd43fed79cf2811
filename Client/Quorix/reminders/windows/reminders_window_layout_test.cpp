// The reminders window as a person meets it on a 1024 x 768 screen (the
// desktop's size): opened as the tray opens it, it has the same size
// whatever it lists, its short texts read whole and a long name or
// recurrence shows whole in its tip; a type and a reminder added with clicks
// on its buttons and typing in its dialogs are read whole too; a window the
// user has made narrower keeps its width, and a cut cell shows its whole
// text in the tip under the pointer; the panes' buttons and edges line up
// where the window shows them. Pictures go to build/screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include "Client/Quorix/reminders/reminder_test_support.h"
#include "Client/Quorix/reminders/windows/reminder_dialog.h"
#include "Client/Quorix/reminders/windows/reminder_list_view.h"
#include "Client/Quorix/reminders/windows/reminders_frame.h"
#include "Client/Quorix/reminders/windows/reminders_window_manager.h"
#include "Client/Quorix/reminders/windows/windows_support.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/flex_grid.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/shaped_button.h"
#include "Platform/testing/recorded_message_boxes.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::reminders::windows {
namespace {

using namespace store_code;
using testing::at;
using widgets::eventuallyInEventLoop;

// Each cell of the list that its column cuts, as "row, column: text".
std::vector<std::string> cutCells(const widgets::CMSFlexGrid& grid) {
  std::vector<std::string> cut;
  for (long row = 0; row < grid.GetRows(); ++row) {
    for (long col = 0; col < grid.GetCols(); ++col) {
      const QString text = grid.CutText(row, col);
      if (!text.isEmpty()) cut.push_back(std::to_string(row) + ", " + std::to_string(col) + ": " + text.toStdString());
    }
  }
  return cut;
}

// The window's tool button with this tip.
widgets::CShapedButton* toolButton(QWidget& window, const QString& tip) {
  for (auto* button : window.findChildren<widgets::CShapedButton*>()) {
    if (button->toolTip() == tip) return button;
  }
  ADD_FAILURE() << "no button " << tip.toStdString();
  return nullptr;
}

// Answers the next dialogs as a person does: the name typed into its name
// field, then a click on OK.
void answerDialogsWithName(const QString& name) {
  setDialogRunner([name](QDialog& dialog) {
    QLineEdit* field = nullptr;
    if (auto* reminder = qobject_cast<CReminderDlg*>(&dialog)) field = reminder->nameEdit();
    if (auto* type = qobject_cast<CReminderTypeDlg*>(&dialog)) field = type->nameEdit();
    if (field == nullptr) return int(QDialog::Rejected);
    dialog.show();
    field->selectAll();
    QTest::keyClicks(field, name);
    for (auto* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == "OK") QTest::mouseClick(button, Qt::LeftButton);
    }
    return dialog.result();
  });
}

// The band and frame blue of the window, COLORREF 0xE19373.
const QRgb kBand = qRgb(0x73, 0x93, 0xE1);

// Walking from `from` in steps of `step`, the first place in the picture
// whose colour is not the band's; `from` itself when none is.
QPoint firstOffBand(const QImage& picture, QPoint from, QPoint step) {
  for (QPoint at = from; picture.rect().contains(at); at += step) {
    if (picture.pixel(at) != kBand) return at;
  }
  return from;
}

class RemindersWindowLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::testApplicationOnScreen(1024, 768);
    client::setMessageBoxPresenter(&boxes_);
    ASSERT_EQ(store_.Open("Reminders"), kOpened);
  }
  void TearDown() override {
    manager_.reset();
    setDialogRunner(nullptr);
    client::setMessageBoxPresenter(nullptr);
    store_.Close();
  }
  void addReminder(const char* type, const char* name, const SystemTime& start,
                   const std::function<void(ReminderRecord&)>& more = nullptr) {
    testing::addReminder(store_, type, name, start, more);
  }
  // The window, opened as the tray's Reminders opens it, once its list
  // has loaded.
  CReminderFrameWnd* open() {
    manager_ = std::make_unique<CRemindersWindowManager>(&store_, nullptr);
    EXPECT_EQ(manager_->ShowRemindersWindow(), 1);
    CReminderFrameWnd* window = manager_->window();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    eventuallyInEventLoop([] { return false; }, 50);
    return window;
  }
  // True when the window lies within the screen's free area.
  static bool onScreen(const QWidget& window) {
    return QGuiApplication::primaryScreen()->availableGeometry().contains(window.frameGeometry());
  }

  quorix::testing::RecordedMessageBoxes boxes_;
  quorix::testing::TempFolder dir_{"qx_reminders_layout"};
  CReminderStore store_{dir_.path()};
  std::unique_ptr<CRemindersWindowManager> manager_;
};

// The window opens at one size, whatever it lists: the start times,
// advances and durations read whole, and a name or recurrence its column
// cuts shows whole in the tip under the pointer.
TEST_F(RemindersWindowLayoutTest, TheWindowOpensAtOneSizeAndCutTextsShowInTheirTips) {
  int emptyWidth = 0;
  {
    quorix::testing::TempFolder other{"qx_reminders_layout_empty"};
    CReminderStore empty{other.path()};
    ASSERT_EQ(empty.Open("Reminders"), kOpened);
    CRemindersWindowManager manager(&empty, nullptr);
    ASSERT_EQ(manager.ShowRemindersWindow(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager.window()));
    emptyWidth = manager.window()->width();
    manager.OnRemindersWindowClosed();
    empty.Close();
  }
  addReminder("Meetings", "Stand-up", at(2026, 9, 30, 3, 30));
  addReminder("Meetings", "Quarterly budget review with the whole finance department", at(2026, 11, 23, 10, 0),
              [](ReminderRecord& r) {
                r.advanceAmount = 15;
                r.recurrence.enabled = 1;
                r.recurrence.pattern = 1;
                r.recurrence.weekdays = {0, 1, 1, 1, 1, 1, 0};
              });
  CReminderFrameWnd* window = open();
  ASSERT_NE(window, nullptr);
  CReminderRightView* list = window->listView();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return list->Rows() == 3 && list->RowData(2) != 0; }));
  EXPECT_EQ(window->width(), emptyWidth);
  EXPECT_EQ(list->Text(1, 1), "Wed, Sep 30, 2026 03:30 AM");
  EXPECT_EQ(list->Text(2, 4), "Every week on Monday, Tuesday, Wednesday, Thursday, Friday");
  EXPECT_TRUE(onScreen(*window)) << window->frameGeometry().right();
  EXPECT_TRUE(widgets::saveScreenshot(*window, "reminders_window_one_size"));
  widgets::CMSFlexGrid* grid = list->grid();
  int tips = 0;
  for (int row = 1; row < list->Rows(); ++row) {
    for (int col = 0; col < grid->GetCols(); ++col) {
      const QString cut = grid->CutText(row, col);
      if (cut.isEmpty()) continue;
      SCOPED_TRACE(cut.toStdString());
      EXPECT_TRUE(col == 0 || col == 4) << "a short text is cut";
      const QPoint cell = grid->visualRect(grid->model()->index(row - 1, col)).center();
      QHelpEvent rest(QEvent::ToolTip, cell, grid->viewport()->mapToGlobal(cell));
      QApplication::sendEvent(grid->viewport(), &rest);
      EXPECT_EQ(QToolTip::text(), cut);
      QToolTip::hideText();
      ++tips;
    }
  }
  EXPECT_GT(tips, 0) << "the long name and recurrence were expected to be cut at the first size";
}

TEST_F(RemindersWindowLayoutTest, TypesAndRemindersAddedWithItsButtonsAreReadWhole) {
  CReminderFrameWnd* window = open();
  ASSERT_NE(window, nullptr);
  const int typeColumn = window->typeView()->width();
  answerDialogsWithName("Meetings");
  QTest::mouseClick(toolButton(*window, "Create new reminder type"), Qt::LeftButton);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return window->selectedTypeName == "Meetings"; }));
  answerDialogsWithName("Stand-up");
  QTest::mouseClick(toolButton(*window, "New reminder"), Qt::LeftButton);
  CReminderRightView* list = window->listView();
  ASSERT_TRUE(eventuallyInEventLoop([&] { return list->RowData(1) != 0; }));
  EXPECT_EQ(list->Text(1, 0), "    Stand-up");
  EXPECT_TRUE(eventuallyInEventLoop([&] { return cutCells(*list->grid()).empty(); }))
      << ::testing::PrintToString(cutCells(*list->grid()));
  EXPECT_TRUE(onScreen(*window));
  // The room went to the list, not to the type column.
  EXPECT_EQ(window->typeView()->width(), typeColumn);
  EXPECT_TRUE(widgets::saveScreenshot(*window, "reminders_window_row_added"));

  // The user makes the window narrower: it keeps that width when a longer
  // reminder comes, and the cells cut show their whole text in the tip.
  window->resize(window->width() - 160, window->height());
  ASSERT_TRUE(eventuallyInEventLoop([&] { return !cutCells(*list->grid()).empty(); }));
  const int narrowed = window->width();
  answerDialogsWithName("Read the whole quarterly budget review");
  QTest::mouseClick(toolButton(*window, "New reminder"), Qt::LeftButton);
  ASSERT_TRUE(eventuallyInEventLoop([&] { return list->Rows() == 3 && list->RowData(2) != 0; }));
  eventuallyInEventLoop([] { return false; }, 50);
  EXPECT_EQ(window->width(), narrowed);
  widgets::CMSFlexGrid* grid = list->grid();
  const QString name = grid->CutText(2, 0);
  ASSERT_EQ(name, "Read the whole quarterly budget review");
  const QPoint cell = grid->visualRect(grid->model()->index(1, 0)).center();
  QHelpEvent rest(QEvent::ToolTip, cell, grid->viewport()->mapToGlobal(cell));
  QApplication::sendEvent(grid->viewport(), &rest);
  EXPECT_EQ(QToolTip::text(), name);
  EXPECT_TRUE(widgets::saveScreenshot(*window, "reminders_window_narrowed"));
  QToolTip::hideText();
}

// What the window shows: the type pane's buttons at the height of the
// list's, the type pane's white area as wide as the panel below it, and
// the panes' outer edges level with the list pane's.
TEST_F(RemindersWindowLayoutTest, ThePanesButtonsAndEdgesLineUp) {
  addReminder("Meetings", "Stand-up", at(2026, 9, 30, 3, 30));
  CReminderFrameWnd* window = open();
  ASSERT_NE(window, nullptr);
  const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(widgets::saveScreenshot(*window, "reminders_window_panes"));
  const auto inWindow = [&](QWidget* widget, QPoint at) { return widget->mapTo(window, at); };
  CReminderLeftTopView* types = window->typeView();
  CReminderRightView* list = window->listView();
  QWidget* panel = window->panelView();

  // Down through the middle of each first, second and third button, from
  // the band's top: where the button starts.
  struct ButtonPair {
    const char* type;
    const char* list;
  };
  const ButtonPair pairs[] = {{"Create new reminder type", "New reminder"},
                              {"Modify reminder type", "Modify reminder properties"},
                              {"Delete reminder type", "Delete reminder"}};
  for (const ButtonPair& pair : pairs) {
    SCOPED_TRACE(pair.type);
    widgets::CShapedButton* typeButton = toolButton(*window, pair.type);
    widgets::CShapedButton* listButton = toolButton(*window, pair.list);
    ASSERT_TRUE(typeButton != nullptr && listButton != nullptr);
    const QPoint typeTop = firstOffBand(shown, inWindow(types, QPoint(typeButton->geometry().center().x(), 0)), {0, 1});
    const QPoint listTop = firstOffBand(shown, inWindow(list, QPoint(listButton->geometry().center().x(), 0)), {0, 1});
    EXPECT_EQ(typeTop.y(), listTop.y());
  }

  // Leftwards from the list pane's left edge, across the middle of the
  // type pane and of the panel: where each one's frame ends.
  const int barLeft = inWindow(list, QPoint(0, 0)).x() - 1;
  const QPoint typeRight = firstOffBand(shown, QPoint(barLeft, inWindow(types, types->rect().center()).y()), {-1, 0});
  const QPoint panelRight = firstOffBand(shown, QPoint(barLeft, inWindow(panel, panel->rect().center()).y()), {-1, 0});
  EXPECT_EQ(typeRight.x(), panelRight.x());

  // Down from the band above the panes, and up from the splitter's border
  // below them: the type pane's frame and the panel's end where the list
  // pane's do.
  const int typeColumn = inWindow(types, types->rect().center()).x();
  const int listColumn = inWindow(list, list->rect().center()).x();
  const int bandRow = inWindow(list, QPoint(0, 38)).y();
  EXPECT_EQ(firstOffBand(shown, QPoint(typeColumn, bandRow), {0, 1}).y(),
            firstOffBand(shown, QPoint(listColumn, bandRow), {0, 1}).y());
  const int bottomRow = inWindow(list, QPoint(0, list->height() + 1)).y();
  EXPECT_EQ(firstOffBand(shown, QPoint(typeColumn, bottomRow), {0, -1}).y(),
            firstOffBand(shown, QPoint(listColumn, bottomRow), {0, -1}).y());
}

}  // namespace
}  // namespace quorix::reminders::windows
