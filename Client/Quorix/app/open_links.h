// Opening the user's mail program with a mail address, or the web browser
// with a web address, for the links of the about box. The desktop's default
// program for the address's scheme opens it. A start that fails shows
// "Failed to load your default mail client!" or "Failed to load your default
// web-browser!" with the error number.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

#include "Client/Quorix/widgets/link_opener.h"

namespace quorix::client {

// Hands an address to the desktop; true when a program took it.
using UrlStarter = std::function<bool(const QUrl&)>;

void OpenInMailClient(const QString& address, const UrlStarter& start);
void OpenInWebBrowser(const QString& address, const UrlStarter& start);

// The opener the program installs for the kit's windows, starting through
// the desktop's services.
class DesktopLinkOpener : public widgets::LinkOpener {
 public:
  DesktopLinkOpener();
  explicit DesktopLinkOpener(UrlStarter start) : start_(std::move(start)) {}
  void OpenInMailClient(const QString& address) override;
  void OpenInWebBrowser(const QString& address) override;

 private:
  UrlStarter start_;
};

}  // namespace quorix::client
