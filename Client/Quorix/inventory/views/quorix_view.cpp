#include "Client/Quorix/inventory/views/quorix_view.h"

#include <QPainter>
#include <QPainterPath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/inventory/views/admin_host.h"
#include "Client/Quorix/inventory/views/admin_pictures.h"
#include "Client/Quorix/inventory/views/dialog_units.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/records/cp1252_text.h"

namespace quorix::client::views {
namespace {

// The form's size: 400 by 267 dialog units.
constexpr int kFormWidth = 600;
constexpr int kFormHeight = 434;

const char* const kOsBox = "                Machines running OS                 ";
const char* const kStateBox = "                   Machine status                   ";

enum CountId : int {
  IDC_WIN95 = 1098,
  IDC_WIN98 = 1100,
  IDC_WINNT = 1101,
  IDC_WIN2000 = 1102,
  IDC_OTHERS = 1103,
  IDC_WINME = 1104,
  IDC_RUNNING = 1105,
  IDC_UP_NO_CLIENT = 1106,
  IDC_DOWN = 1107,
  IDC_TOTAL = 1108,
  IDC_WINXP = 1109,
};

struct Placed {
  int id;  // 0: a fixed text
  const char* text;
  QRect dlu;
};

const Placed kTexts[] = {
    {IDC_WIN95, "", {40, 226, 30, 14}},       {IDC_WIN98, "", {40, 245, 30, 13}},
    {IDC_WINNT, "", {102, 225, 32, 15}},      {IDC_WIN2000, "", {103, 244, 32, 15}},
    {IDC_WINME, "", {167, 225, 32, 15}},      {IDC_WINXP, "", {167, 244, 32, 15}},
    {0, "Others : ", {75, 258, 26, 8}},       {IDC_OTHERS, "", {102, 258, 24, 8}},
    {0, "Total no of nodes : ", {256, 225, 62, 8}}, {IDC_TOTAL, "", {317, 226, 23, 9}},
    {IDC_RUNNING, "", {234, 235, 18, 8}},     {0, "System(s) up and QuorixClient running", {257, 235, 126, 8}},
    {IDC_UP_NO_CLIENT, "", {234, 244, 17, 8}}, {0, "System(s) up and QuorixClient not running", {257, 244, 137, 8}},
    {IDC_DOWN, "", {234, 254, 17, 8}},        {0, "System(s) Down", {257, 254, 53, 8}},
};

struct PlacedIcon {
  int picture;
  int x, y;
};
const PlacedIcon kIcons[] = {{IDI_COUNT_WIN95, 17, 222},   {IDI_COUNT_WIN98, 17, 239}, {IDI_COUNT_WINNT, 81, 222},
                             {IDI_COUNT_WIN2000, 81, 239}, {IDI_COUNT_WINME, 145, 222}, {IDI_COUNT_WINXP, 145, 239}};

QFont tahoma(int pixelHeight) {
  QFont font;
  font.setFamilies({"Tahoma", "DejaVu Sans Condensed"});
  font.setPixelSize(pixelHeight);
  font.setWeight(QFont::Bold);
  return font;
}

}  // namespace

// The form itself: its children and the painted title band, summary boxes
// and legend. It is at least 600 x 434 pixels and grows with the view: the
// two grids take the added room, and what lies below them moves down with
// the form's bottom.
class SystemInfoForm : public QWidget {
 public:
  explicit SystemInfoForm(CQuorixView* view) : view_(view) {
    setMinimumSize(kFormWidth, kFormHeight);
    resize(kFormWidth, kFormHeight);
    setFont(adminDialogFont());
  }

  // A child that keeps its first geometry and moves down as the form grows.
  void addBelowGrids(QWidget* child) { below_.emplace_back(child, child->geometry()); }
  // A grid that grows with the form (sideways too when wide is true).
  void addGrowing(QWidget* grid, bool wide) { growing_.push_back({grid, grid->geometry(), wide}); }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int dx = width() - kFormWidth, dy = height() - kFormHeight;
    for (const Growing& g : growing_) {
      g.widget->setGeometry(g.first.adjusted(0, 0, g.wide ? dx : 0, dy));
    }
    for (const auto& [child, first] : below_) child->setGeometry(first.translated(0, dy));
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const int dy = height() - kFormHeight;
    // Vertical lines across the form from (31, 32, 192) to (176, 200, 240),
    // 598 of them at the form's first width.
    const int lines = width() - 2;
    const double start[3] = {31, 32, 192}, end[3] = {176, 200, 240};
    double value[3] = {start[0], start[1], start[2]};
    for (int i = 0; i < lines; ++i) {
      const QColor colour(static_cast<int>(value[0] + 0.49), static_cast<int>(value[1] + 0.49),
                          static_cast<int>(value[2] + 0.49));
      p.setPen(QPen(colour, 1));
      p.drawLine(i, 0, i, 40);
      p.drawLine(i, 330 + dy, i, 338 + dy);
      for (int c = 0; c < 3; ++c) value[c] += (end[c] - start[c]) / lines;
    }
    p.setFont(tahoma(logicalDpiY() * 11 / 72 + (logicalDpiY() * 11 % 72 >= 36 ? 1 : 0)));
    p.setPen(Qt::white);
    p.drawText(QRect(10, 10, width() - 20, 30), Qt::AlignLeft | Qt::AlignTop, view_->titleText());
    p.translate(0, dy);

    p.setFont(tahoma(logicalDpiY() * 10 / 72));
    const int w1 = p.fontMetrics().horizontalAdvance(kOsBox);
    const int w2 = p.fontMetrics().horizontalAdvance(kStateBox);
    const QColor band(31, 32, 192);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(band, 1));
    p.setBrush(band);
    p.drawRoundedRect(QRectF(10, 340, w1 + 20, 21), 10, 10);
    p.drawRoundedRect(QRectF(w1 + 50, 340, w2 + 20, 21), 10, 10);
    p.setPen(Qt::white);
    p.drawText(QRect(20, 341, w1, 20), Qt::AlignLeft | Qt::AlignTop, kOsBox);
    p.drawText(QRect(w1 + 60, 341, w2, 20), Qt::AlignLeft | Qt::AlignTop, kStateBox);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(w1 + 66, 383, 10, 10), widgets::colorRef(kRunningColour));
    p.fillRect(QRect(w1 + 66, 400, 10, 10), widgets::colorRef(kUpWithoutClientColour));
    p.fillRect(QRect(w1 + 66, 417, 10, 10), widgets::colorRef(kDownColour));
  }

 private:
  struct Growing {
    QWidget* widget;
    QRect first;
    bool wide;
  };
  CQuorixView* view_;
  std::vector<std::pair<QWidget*, QRect>> below_;
  std::vector<Growing> growing_;
};

RememberedTab& CQuorixView::rememberedTab() {
  static RememberedTab tab;
  return tab;
}

CQuorixView::CQuorixView(QWidget* parent) : QScrollArea(parent), form_(new SystemInfoForm(this)) {
  setFrameShape(QFrame::NoFrame);
  tabs_ = new widgets::CMSFlexGrid(form_);
  tabs_->setGeometry(dluRect(0, 24, 71, 181));
  form_->addGrowing(tabs_, false);
  StyleTabGrid(*tabs_);
  content_ = new widgets::CMSFlexGrid(form_);
  content_->setGeometry(dluRect(71, 24, 328, 181));
  form_->addGrowing(content_, true);
  StyleContentGrid(*content_);
  KeepContentColumnsFitted(*content_);
  for (const PlacedIcon& icon : kIcons) {
    auto* picture = new QLabel(form_);
    picture->setPixmap(adminPicture(icon.picture));
    picture->setGeometry(dluX(icon.x), dluY(icon.y), 28, 28);
    form_->addBelowGrids(picture);
  }
  // A fixed text takes at least the room its words need; a count that
  // follows one on its row starts after it.
  int lastRight = 0, lastTop = -1;
  for (const Placed& text : kTexts) {
    auto* label = new QLabel(QString::fromLatin1(text.text), form_);
    QRect at = dluRect(text.dlu.x(), text.dlu.y(), text.dlu.width(), text.dlu.height() + 2);
    if (text.id == 0) {
      at.setWidth(std::max(at.width(), label->sizeHint().width()));
      lastRight = at.right();
      lastTop = at.top();
    } else {
      if (std::abs(at.top() - lastTop) <= 2 && at.left() <= lastRight) at.moveLeft(lastRight + 3);
      counts_.push_back({text.id, label});
    }
    label->setGeometry(at);
    form_->addBelowGrids(label);
  }
  // The form fills the view and grows with it; below its first size the
  // view scrolls.
  setWidget(form_);
  setWidgetResizable(true);
  connect(tabs_, &widgets::CMSFlexGrid::Click, this, [this] { ShowSelectedTab(); });
}

QSize CQuorixView::formSize() { return {kFormWidth, kFormHeight}; }

QString CQuorixView::countText(int id) const {
  for (const auto& [countId, label] : counts_) {
    if (countId == id) return label->text();
  }
  return {};
}

QString CQuorixView::titleText() const {
  QString title = "System Information";
  if (GetDocument() != nullptr && !GetDocument()->selectedMachineName.empty()) {
    title += " - " + client::fromCp1252(GetDocument()->selectedMachineName);
  }
  return title;
}

void CQuorixView::setCounts(const NetworkCountTexts& t) {
  const std::pair<int, const std::string*> texts[] = {
      {IDC_WIN2000, &t.windows2000}, {IDC_WIN95, &t.windows95},   {IDC_WIN98, &t.windows98},
      {IDC_WINNT, &t.windowsNT},     {IDC_WINME, &t.windowsME},   {IDC_WINXP, &t.windowsXP},
      {IDC_OTHERS, &t.others},       {IDC_TOTAL, &t.total},       {IDC_DOWN, &t.down},
      {IDC_UP_NO_CLIENT, &t.upWithoutClient}, {IDC_RUNNING, &t.running}};
  for (const auto& [id, text] : texts) {
    for (auto& [countId, label] : counts_) {
      if (countId == id) label->setText(QString::fromStdString(*text));
    }
  }
}

void CQuorixView::OnInitialUpdate() {
  SetupTabGrid(*tabs_, TabStyle::View);
  setCounts(InitialCountTexts());
  tabs_->SetRow(0);
  tabs_->SetCol(0);
  ShowSelectedTab();
}

void CQuorixView::ShowSelectedTab() {
  const int tab = SelectCurrentTab(*tabs_, rememberedTab());
  AdminHost* host = adminHost();
  if (host == nullptr) return;
  // With no PC chosen (the tree's "Entire Network", say) the records of the
  // PC chosen before, or of a fetch that ends after the choice, show
  // nowhere.
  if (GetDocument() != nullptr && GetDocument()->selectedMachineName.empty()) {
    ShowNoContent(*content_);
    return;
  }
  CPcSystemInfo& info = host->pcInfo();
  const SystemInfoSource source = SourceFromRecords(info.GetHardwareInfo(), info.GetSoftwareInfo());
  if (const auto content = FillTab(tab, source, TabStyle::View)) ShowTabContent(*content_, *content);
}

void CQuorixView::OnUpdate(DocumentView*, int hint) {
  if (hint == kHintNoPcSelected) {
    ShowSelectedTab();
    form_->update(QRect(0, 0, form_->width(), 40));
    return;
  }
  if (hint != kHintPcInfoArrived) return;
  if (AdminHost* host = adminHost()) setCounts(CountTextsFor(host->pcList()));
  ShowSelectedTab();
  form_->update(QRect(0, 0, form_->width(), 40));
}

void CQuorixView::OnRefreshView() { postToMainWindow(ID_UPDATE_DATABASE); }

}  // namespace quorix::client::views
