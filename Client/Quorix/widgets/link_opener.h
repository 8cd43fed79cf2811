// How the kit's windows open a mail address or a web address: through one
// opener that the program installs (the desktop's default mail program and
// web browser) and that tests replace. Without an opener nothing opens.
#pragma once

#include <QString>

namespace quorix::widgets {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // `address` is a whole "mailto:" address.
  virtual void OpenInMailClient(const QString& address) = 0;
  virtual void OpenInWebBrowser(const QString& address) = 0;
};

// Installs the opener (not owned); null removes it.
void setLinkOpener(LinkOpener* opener);
LinkOpener* linkOpener();

}  // namespace quorix::widgets
