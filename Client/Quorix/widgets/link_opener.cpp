#include "Client/Quorix/widgets/link_opener.h"

namespace quorix::widgets {
namespace {

LinkOpener* gOpener = nullptr;  // used on the UI thread only

}  // namespace

void setLinkOpener(LinkOpener* opener) { gOpener = opener; }

LinkOpener* linkOpener() { return gOpener; }

}  // namespace quorix::widgets
