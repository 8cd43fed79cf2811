#include "Client/Quorix/inventory/views/licence_view.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/inventory/views/admin_login_flow.h"
#include "Client/Quorix/inventory/views/admin_pictures.h"
#include "Client/Quorix/inventory/views/excel_exports.h"
#include "Client/Quorix/inventory/views/licence_dialogs.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/owner_menu.h"

namespace quorix::client::views {
namespace {

constexpr int kAlertColumn = 5;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kLicenceTextBlack = 0x000000;

struct ColumnAlignment {
  short header;
  short data;
};
constexpr ColumnAlignment kAlignments[kLicenceColumns] = {
    {widgets::flexAlignLeftCenter, widgets::flexAlignCenterCenter},
    {widgets::flexAlignLeftCenter, widgets::flexAlignLeftCenter},
    {widgets::flexAlignCenterCenter, widgets::flexAlignCenterCenter},
    {widgets::flexAlignCenterCenter, widgets::flexAlignCenterCenter},
    {widgets::flexAlignCenterCenter, widgets::flexAlignCenterCenter},
    {widgets::flexAlignCenterCenter, widgets::flexAlignCenterCenter},
};

constexpr int kGridTool = 1;
// Shadow, balloon shape, and staying while the pointer is over the tool.
constexpr std::uint32_t kTipStyle = 0x30001;

// The help tip's elements, in order, as the tip's content.
widgets::TipContent helpTipContent() {
  widgets::TipContent content;
  for (const TipElement& e : LicenceHelpTip()) {
    switch (e.kind) {
      case TipElement::FontFace: content.AddFontFace(QString::fromStdString(e.text)); break;
      case TipElement::FontSize: content.AddFontSize(e.value); break;
      case TipElement::Bold: content.AddBold(e.value != 0); break;
      case TipElement::Text: content.AddText(QString::fromStdString(e.text)); break;
      case TipElement::Bullet: content.AddBullet(e.value != 0); break;
    }
  }
  return content;
}

}  // namespace

CLicenceView::CLicenceView(QWidget* parent, std::function<ServerTarget()> target,
                           std::function<AdminCredentials()> credentials)
    : QWidget(parent),
      grid_(new widgets::CMSFlexGrid(this)),
      target_(std::move(target)),
      credentials_(std::move(credentials)),
      request_(target_, credentials_),
      wait_(new widgets::CWaitSign("Waiting for the server...", this, this)) {
  wait_->setAutoFillBackground(true);
  grid_->viewport()->installEventFilter(this);
  // Without the tip the view works all the same.
  tipCreated_ = tip_.Create(this, kTipStyle);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (grid_->horizontalHeader()->underMouse() && QGuiApplication::mouseButtons() != Qt::NoButton) firstSize_ = false;
  });
  choosePath_ = [this] { return chooseWorkbookPath(window(), "LicenceData.xlsx"); };
}

CLicenceView::~CLicenceView() = default;

void CLicenceView::post(PrivateMessage message, std::intptr_t wParam, std::intptr_t lParam) {
  QCoreApplication::postEvent(this, new PrivateMessageEvent(message, wParam, lParam));
}

void CLicenceView::InitGrid() {
  grid_->SetCols(kLicenceColumns);
  grid_->SetRows(2);
  grid_->SetFixedRows(1);
  grid_->SetFixedCols(0);
  grid_->SetScrollBars(widgets::flexScrollBarBoth);
  grid_->SetAllowUserResizing(widgets::flexResizeColumns);
  grid_->SetSelectionMode(widgets::flexSelectionByRow);
  grid_->SetRowHeightMin(280);
  grid_->SetHighLight(widgets::flexHighlightAlways);
  grid_->SetRow(0);
  for (int c = 0; c < kLicenceColumns; ++c) {
    grid_->SetCol(c);
    grid_->SetCellAlignment(kAlignments[c].header);
    grid_->SetText(kLicenceHeaders[c]);
  }
}

void CLicenceView::SizeColumns() {
  const auto widths = LicenceColumnWidths(grid_->viewport()->width() > 1 ? grid_->width() : width(), logicalDpiX());
  for (int c = 0; c < kLicenceColumns; ++c) grid_->SetColWidth(c, widths[static_cast<std::size_t>(c)]);
}

void CLicenceView::FillRow(int gridRow, const LicenceRecord& record) {
  const LicenceRowLook look = RowLook(gridRow, record);
  grid_->SetRow(gridRow);
  for (int c = 0; c < kLicenceColumns; ++c) {
    grid_->SetCol(c);
    grid_->SetCellFontBold(look.bold);
    grid_->SetCellForeColor(look.red ? kRed : kLicenceTextBlack);
    grid_->SetCellAlignment(kAlignments[c].data);
    grid_->SetText(client::fromCp1252(look.texts[static_cast<std::size_t>(c)]));
    if (c == kAlertColumn) {
      grid_->SetPictureType(widgets::flexPictureColor);
      grid_->SetCellAlignment(widgets::flexAlignCenterCenter);
      grid_->SetCellPictureAlignment(widgets::flexAlignCenterCenter);
      grid_->SetCellPicture(look.alertTicked ? alertOn_ : alertOff_);
    }
  }
}

void CLicenceView::OnInitialUpdate() {
  InitGrid();
  SizeColumns();
  if (tipCreated_) {
    tip_.Activate(false);
    tip_.DelTool(grid_->viewport(), kGridTool);
    tip_.SetMaxTipWidth(350);
    widgets::TipContent content = helpTipContent();
    tip_.AddTool(grid_->viewport(), content, grid_->viewport()->rect(), kGridTool);
    tip_.Activate(true);
  }
  startFetch();
  alertOff_ = adminPicture(IDB_ALERT_OFF);
  alertOn_ = adminPicture(IDB_ALERT_ON);
}

bool CLicenceView::askLoginAgain() {
  if (loginAskedAgain_) return false;
  loginAskedAgain_ = true;
  return LogInAsAdministrator(this, target_);
}

void CLicenceView::startFetch() {
  // Without a login (it went with a server that was lost) the request would
  // only be refused: the login is asked for first.
  if (credentials_().passwordHash.empty() && !askLoginAgain()) {
    titleAction_ = TitleAction::None;
    return;
  }
  // The request belongs to this view and drops its notice once the view
  // goes, so the notice may post to the view itself.
  request_.Start([this](std::intptr_t wParam, std::intptr_t lParam) {
    QCoreApplication::postEvent(this, new PrivateMessageEvent(PrivateMessage::UM_LICENCES_READY, wParam, lParam));
  });
  if (request_.busy()) wait_->start();
}

void CLicenceView::startChange(const TitleChange& change) {
  change_ = change;
  if (request_.Modify(change.displayIndex, change.name, change.licences, change.alertLimit, change.alertFlag) == 1) {
    wait_->start();
  }
}

void CLicenceView::actOnTitle(TitleAction action, int gridRow) {
  if (gridRow <= 0 || static_cast<std::size_t>(gridRow - 1) >= display_.size() || request_.busy()) return;
  userAsked();
  titleAction_ = action;
  actionTitle_ = display_[static_cast<std::size_t>(gridRow - 1)].name;
  startFetch();
}

void CLicenceView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  grid_->SetScrollBars(widgets::flexScrollBarNone);
  grid_->setGeometry(0, 0, event->size().width(), event->size().height());
  grid_->SetScrollBars(widgets::flexScrollBarBoth);
  // The sign of a wait for the server lies along the bottom of the table.
  const int signHeight = wait_->sizeHint().height();
  wait_->setGeometry(0, event->size().height() - signHeight, event->size().width(), signHeight);
  wait_->raise();
  // The columns share the width until the user sizes one himself.
  if (firstSize_) SizeColumns();
  if (tipCreated_) tip_.SetToolRect(grid_->viewport(), kGridTool, grid_->viewport()->rect());
}

void CLicenceView::onLicencesReady(std::intptr_t wParam, std::intptr_t lParam) {
  if (wParam == 0) return onFetched();
  onChanged(lParam);
}

void CLicenceView::onFetched() {
  RequestMessage message = request_.OnFetchDone();
  wait_->stop();
  if (request_.loginRefused() && !loginAskedAgain_) {
    // Asked again, the login carries the request on; refused or cancelled,
    // the login's own box has said why.
    if (askLoginAgain()) return startFetch();
    message = {};
  }
  if (message.any()) showMessage(message.text, MessageBoxButtons::Ok, message.icon);
  // Read again for one title, the table stays where the user had scrolled
  // it; read for its own sake, it shows from the top.
  const bool forTitle = titleAction_ != TitleAction::None;
  const int top = forTitle ? grid_->verticalScrollBar()->value() : 0;
  const int left = forTitle ? grid_->horizontalScrollBar()->value() : 0;
  display_ = BuildDisplayList(request_.GetList(), mode_);
  grid_->SetRedraw(false);
  grid_->Clear();
  InitGrid();
  // An empty table shows no rows: the header and one empty row, never the
  // rows of an earlier table that no longer answer clicks.
  grid_->SetRows(std::max<long>(2, static_cast<long>(display_.size()) + 1));
  for (std::size_t i = 0; i < display_.size(); ++i) FillRow(static_cast<int>(i) + 1, display_[i]);
  // No title is highlighted until the user picks one, and the table shows
  // from its first row and first column, whichever cell was written last.
  grid_->SetRow(0);
  grid_->SetCol(0);
  grid_->SetRedraw(true);
  grid_->verticalScrollBar()->setValue(top);
  grid_->horizontalScrollBar()->setValue(left);
  // What the user asked of a title, with the values just read; nothing
  // when the table could not be read.
  const TitleAction action = std::exchange(titleAction_, TitleAction::None);
  if (message.any() || request_.loginRefused()) return;
  if (action == TitleAction::Modify) openModifyDialog(actionTitle_);
  if (action == TitleAction::ToggleAlert) toggleAlert(actionTitle_);
}

void CLicenceView::onChanged(std::intptr_t lParam) {
  const LicenceRequest::ChangeOutcome outcome = request_.OnChangeDone();
  wait_->stop();
  if (!outcome.accepted) {
    if (request_.loginRefused() && !loginAskedAgain_) {
      if (askLoginAgain()) startChange(change_);
    } else if (outcome.message.any()) {
      showMessage(outcome.message.text, MessageBoxButtons::Ok, outcome.message.icon);
    }
  } else {
    const auto index = static_cast<std::size_t>(lParam);
    if (lParam >= 0 && index < display_.size() && !request_.GetList().empty()) {
      for (const LicenceRecord& r : request_.GetList()) {
        if (r.name != display_[index].name) continue;
        display_[index].licences = r.licences;
        display_[index].alertLimit = r.alertLimit;
        display_[index].alertFlag = r.alertFlag;
        break;
      }
      // The changed row is written in place: the table stays where the user
      // had scrolled it.
      const long current = grid_->GetRow();
      const int top = grid_->verticalScrollBar()->value();
      const int left = grid_->horizontalScrollBar()->value();
      FillRow(static_cast<int>(index) + 1, display_[index]);
      grid_->SetRow(current);
      grid_->verticalScrollBar()->setValue(top);
      grid_->horizontalScrollBar()->setValue(left);
    }
  }
  if (!request_.busy() && std::exchange(fetchAfterChange_, false)) {
    request_.Clear();
    startFetch();
  }
}

void CLicenceView::onShowInstalledPcs(int gridRow) {
  if (gridRow <= 0 || static_cast<std::size_t>(gridRow - 1) >= display_.size()) return;
  CSoftwareDlg dialog(this);
  dialog.m_machineList = display_[static_cast<std::size_t>(gridRow - 1)].machineList;
  dialog.exec();
}

void CLicenceView::onModifyLicences(int gridRow) { actOnTitle(TitleAction::Modify, gridRow); }

void CLicenceView::openModifyDialog(const std::string& name) {
  // The title as the server holds it now; one that has gone is not offered.
  const auto found = std::find_if(display_.begin(), display_.end(), [&](const LicenceRecord& r) { return r.name == name; });
  if (found == display_.end()) return;
  const LicenceRecord entry = *found;
  const int index = static_cast<int>(found - display_.begin());
  CModifyLicencesDlg dialog(this);
  dialog.m_name = entry.name;
  const bool unlimited = entry.licences == kUnlimitedLicences;
  dialog.m_licences = unlimited ? 0 : static_cast<int>(entry.licences);
  dialog.m_unlimited = unlimited ? 1 : 0;
  dialog.m_alertLimit = static_cast<int>(entry.alertLimit);
  dialog.m_alert = entry.alertFlag != 0 ? 1 : 0;
  if (dialog.exec() != QDialog::Accepted || request_.busy()) return;
  const std::uint32_t licences =
      dialog.m_unlimited == 1 ? kUnlimitedLicences : static_cast<std::uint32_t>(dialog.m_licences);
  startChange({index, entry.name, licences, static_cast<std::uint32_t>(dialog.m_alertLimit),
               static_cast<std::uint8_t>(dialog.m_alert == 1 ? 1 : 0)});
}

void CLicenceView::toggleAlert(const std::string& name) {
  const auto shown = std::find_if(display_.begin(), display_.end(), [&](const LicenceRecord& r) { return r.name == name; });
  if (shown == display_.end()) return;
  // The title's own licences and alert limit, as just read, and its alert
  // flag inverted.
  startChange({static_cast<int>(shown - display_.begin()), shown->name, shown->licences, shown->alertLimit,
               static_cast<std::uint8_t>(shown->alertFlag == 1 ? 0 : 1)});
}

void CLicenceView::onLicenceMenu(const QPoint& screenPoint) {
  widgets::COwnerMenu menu(this);
  menu.ShowBitmapColumn(false);
  menu.bitmapColumnWidth = 14;
  menu.disabledTextColour = 0xA8A8A8;
  menu.separatorColour = 0x808080;
  menu.AppendSideBar(0, new widgets::OwnerMenuSideBar(15, "Options", 0xFFB7B7, 0x000000, 0xFFFFFF));
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(ID_MODIFY_LICENCE, "&Modify Licence", 16));
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(ID_INSTALLED_PCS, "&Installed PCs", 16));
  menu.AppendSeparator(0, new widgets::OwnerMenuSeparator(2));
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(ID_VIEW_ALL, "View &All", 16));
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(ID_VIEW_ALERTABLE, "View A&lertable", 16));
  menu.AppendItem(0, new widgets::OwnerMenuTextItem(ID_VIEW_VIOLATED, "View &Violated", 16));
  if (const unsigned chosen = menu.TrackPopupMenu(screenPoint); chosen != 0) OnCommand(static_cast<int>(chosen));
}

void CLicenceView::setMode(LicenceDisplayMode mode) {
  mode_ = mode;
  userAsked();
  // A running fetch ends with the mode current then; a change under way
  // is followed by the fetch.
  if (request_.fetching()) return;
  if (request_.changing()) {
    fetchAfterChange_ = true;
    return;
  }
  request_.Clear();
  startFetch();
}

bool CLicenceView::OnCommand(int id) {
  switch (id) {
    case ID_VIEW_ALL: setMode(LicenceDisplayMode::All); return true;
    case ID_VIEW_ALERTABLE:
    case ID_VIEW_ALERTABLE_OLD: setMode(LicenceDisplayMode::Alertable); return true;
    case ID_VIEW_VIOLATED: setMode(LicenceDisplayMode::Violated); return true;
    case ID_MODIFY_LICENCE:
      post(PrivateMessage::UM_MODIFY_LICENCES, grid_->GetRow(), 0);
      return true;
    case ID_INSTALLED_PCS:
      post(PrivateMessage::UM_SHOW_INSTALLED_PCS, grid_->GetRow(), 0);
      return true;
    default: return false;
  }
}

void CLicenceView::OnRefreshView() {
  userAsked();
  if (request_.fetching()) return;
  if (request_.changing()) {
    fetchAfterChange_ = true;
    return;
  }
  request_.Clear();
  startFetch();
}

void CLicenceView::OnExportView() {
  const std::string path = choosePath_ ? choosePath_() : std::string();
  if (path.empty()) return;
  (void)ExportLicenceTable(path, display_);
}

bool CLicenceView::event(QEvent* e) {
  if (auto* message = dynamic_cast<PrivateMessageEvent*>(e)) {
    switch (message->name()) {
      case PrivateMessage::UM_LICENCES_READY: onLicencesReady(message->wParam(), message->lParam()); return true;
      case PrivateMessage::UM_SHOW_INSTALLED_PCS: onShowInstalledPcs(static_cast<int>(message->wParam())); return true;
      case PrivateMessage::UM_MODIFY_LICENCES: onModifyLicences(static_cast<int>(message->wParam())); return true;
      case PrivateMessage::UM_LICENCE_MENU: {
        const auto point = static_cast<std::uint32_t>(message->lParam());
        onLicenceMenu(QPoint(static_cast<std::int16_t>(point & 0xFFFF), static_cast<std::int16_t>(point >> 16)));
        return true;
      }
      default: break;
    }
  }
  return QWidget::event(e);
}

bool CLicenceView::eventFilter(QObject* watched, QEvent* e) {
  if (watched != grid_->viewport()) return QWidget::eventFilter(watched, e);
  if (tipCreated_) tip_.RelayEvent(e);
  const auto type = e->type();
  if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) return false;
  auto* mouse = static_cast<QMouseEvent*>(e);
  grid_->NoteMousePosition(mouse->position().toPoint());
  const long row = grid_->GetMouseRow();
  const long col = grid_->GetMouseCol();
  if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && col == kAlertColumn) {
    actOnTitle(TitleAction::ToggleAlert, static_cast<int>(row));
  } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton && row > 0) {
    grid_->SetRow(row);
    grid_->SetSelectionMode(widgets::flexSelectionByRow);
    grid_->viewport()->repaint();
    const QPoint at = mouse->globalPosition().toPoint();
    const auto packed = static_cast<std::intptr_t>((static_cast<std::uint32_t>(at.y() & 0xFFFF) << 16) |
                                                   static_cast<std::uint32_t>(at.x() & 0xFFFF));
    post(PrivateMessage::UM_LICENCE_MENU, 0, packed);
  } else if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton && row > 0 &&
             row < grid_->GetRows()) {
    if (col >= 0 && col <= 2) post(PrivateMessage::UM_SHOW_INSTALLED_PCS, row, 0);
    if (col == 3 || col == 4) post(PrivateMessage::UM_MODIFY_LICENCES, row, 0);
  }
  return false;
}

}  // namespace quorix::client::views
