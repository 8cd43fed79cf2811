#include "Client/Quorix/widgets/about_box_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "Client/Quorix/opener/desktop_opener.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/dialog_units.h"
#include "Client/Quorix/widgets/system_metrics.h"

namespace quorix::widgets {
namespace {

constexpr std::uint32_t kLinkColour = 0xFF0000;  // blue

}  // namespace

QLabel* CAboutBoxDlg::addStatic(const QString& text, const QRect& units) {
  auto* label = new QLabel(text, this);
  label->setGeometry(dialogUnitsToPixels(font(), units));
  return label;
}

QLabel* CAboutBoxDlg::addLink(const QString& text, const QRect& units) {
  QLabel* link = addStatic(text, units);
  QPalette palette = link->palette();
  palette.setColor(QPalette::WindowText, colorRef(kLinkColour));
  link->setPalette(palette);
  QFont underlined = link->font();
  underlined.setUnderline(true);
  link->setFont(underlined);
  link->setCursor(Qt::PointingHandCursor);
  return link;
}

CAboutBoxDlg::CAboutBoxDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kTitle));
  setFont(dialogFont());
  const QSize size = dialogUnitsToPixels(font(), QRect(0, 0, 185, 194)).size();
  setFixedSize(size);

  auto* banner = new QLabel(this);
  banner->setPixmap(loadBitmap(IDB_ABOUT_BANNER));
  banner->setAlignment(Qt::AlignCenter);
  banner->setGeometry(0, 0, size.width(), loadBitmap(IDB_ABOUT_BANNER).height() + 8);

  auto* group = new QGroupBox(this);
  group->setGeometry(dialogUnitsToPixels(font(), QRect(5, 42, 175, 126)));
  group->lower();

  makerName_ = addStatic(QString::fromLatin1(kMakerName), QRect(12, 49, 160, 11));
  QFont title;
  title.setStyleHint(QFont::Serif);
  title.setFamily(QStringLiteral("Serif"));
  title.setPixelSize(pointsToPixels(10));
  title.setWeight(QFont::Bold);
  makerName_->setFont(title);

  const char* const address[] = {"Unit 4, Harbour Court", "18 Wharf Road", "Westbridge", "WB2 7QX, United Kingdom"};
  int y = 62;
  for (const char* line : address) {
    addStatic(QString::fromLatin1(line), QRect(12, y, 160, 8));
    y += 9;
  }
  addStatic(QStringLiteral("Phone : +44 20 7946 0418"), QRect(12, 100, 160, 8));
  addStatic(QStringLiteral("Fax : +44 20 7946 0419"), QRect(12, 109, 160, 8));
  addStatic(QStringLiteral("E-Mail:"), QRect(12, 124, 36, 8));
  mailLink_ = addLink(QString::fromLatin1(kMailAddress), QRect(54, 124, 120, 8));
  addStatic(QStringLiteral("Order page : "), QRect(12, 136, 42, 8));
  orderLink_ = addLink(QString::fromLatin1(kOrderPage), QRect(54, 136, 120, 8));
  addStatic(QStringLiteral("Web Site :"), QRect(12, 148, 42, 8));
  webLink_ = addLink(QString::fromLatin1(kWebSite), QRect(54, 148, 120, 8));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setGeometry(dialogUnitsToPixels(font(), QRect(68, 174, 50, 14)));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutBoxDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // The links are tested in this order and only the first hit acts.
  if (mailLink_->geometry().contains(point)) {
    std::string link = "mailto:";
    link += kMailAddress;
    client::OpenInMailClient(link);
  } else if (orderLink_->geometry().contains(point)) {
    client::OpenInWebBrowser(kOrderPage);
  } else if (webLink_->geometry().contains(point)) {
    client::OpenInWebBrowser(kWebSite);
  }
  QDialog::mousePressEvent(event);
}

}  // namespace quorix::widgets
