#include "Client/Quorix/app/open_links.h"

#include <QDesktopServices>
#include <cerrno>

#include "Client/Quorix/settings/client_log.h"

namespace quorix::client {
namespace {

void open(const QString& address, const UrlStarter& start, const char* failure) {
  errno = 0;
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || !start || !start(url)) ShowError(failure, errno);
}

}  // namespace

void OpenInMailClient(const QString& address, const UrlStarter& start) {
  open(address, start, "Failed to load your default mail client!");
}

void OpenInWebBrowser(const QString& address, const UrlStarter& start) {
  open(address, start, "Failed to load your default web-browser!");
}

DesktopLinkOpener::DesktopLinkOpener() : start_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

void DesktopLinkOpener::OpenInMailClient(const QString& address) { client::OpenInMailClient(address, start_); }

void DesktopLinkOpener::OpenInWebBrowser(const QString& address) { client::OpenInWebBrowser(address, start_); }

}  // namespace quorix::client
