// The pictures of the administrator views, drawn for this program at first
// use and kept by resource id: the network tree's images (pure green where
// a PC's state colour goes), the OS icons of the network counts, the tab
// icons, the licence grid's alert boxes, the banners and the picture
// buttons of the System Information dialog.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <cstdint>

namespace quorix::client::views {

enum AdminPictureId : int {
  IDB_TREE_NETWORK = 234,
  IDB_TREE_WIN95 = 238,
  IDB_TREE_WIN98 = 239,
  IDB_TREE_WINNT = 240,
  IDB_TREE_WIN2000 = 241,
  IDB_TREE_OTHER_PC = 242,
  IDB_TREE_QUERY_ROOT = 243,
  IDB_TREE_SAVED_QUERY = 244,
  IDB_TREE_QUERY_PC = 245,
  IDB_TREE_WINXP = 297,
  IDB_TREE_WINME = 298,
  IDI_COUNT_WIN95 = 230,
  IDI_COUNT_WIN98 = 231,
  IDI_COUNT_WINNT = 232,
  IDI_COUNT_WIN2000 = 233,
  IDI_COUNT_WINME = 299,
  IDI_COUNT_WINXP = 300,
  IDI_TAB_GENERAL = 155,
  IDI_TAB_DRIVES = 158,
  IDI_TAB_PRINTERS = 159,
  IDI_TAB_DEVICES = 161,
  IDI_TAB_SOFTWARE = 162,
  IDB_ALERT_OFF = 306,
  IDB_ALERT_ON = 307,
  IDB_SYSINFO_BANNER = 157,
  IDB_SYSINFO_OK = 143,
  IDB_SYSINFO_OK_PRESSED = 142,
  IDB_LOGIN_BANNER = 295,
  IDB_QUERY_PAGE = 400,  // the small picture under each query page's title
};

// The picture of an id; a null pixmap for an unknown id.
QPixmap adminPicture(int id);

// A tree image: the picture with every pure green pixel (0, 255, 0) turned
// into colour (COLORREF).
QPixmap stateColoured(int id, std::uint32_t colour);

// The state colours of the tree and of the legend beside the counts.
inline constexpr std::uint32_t kRunningColour = 0xFF0000;      // blue
inline constexpr std::uint32_t kUpWithoutClientColour = 0x000000;  // black
inline constexpr std::uint32_t kDownColour = 0x0000FF;         // red

}  // namespace quorix::client::views
