#include "Client/Quorix/app/tray_menu.h"

#include <QApplication>

#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"

namespace quorix::client {
namespace {

struct TrayMenuEntry {
  int commandId;   // 0 for the separator
  const char* text;
  int bitmapId;    // 0: no picture
  int pictureWidth;
  int pictureHeight;
};

// The entries below the side bar, top to bottom; a null text is the separator.
constexpr TrayMenuEntry kEntries[] = {
    {ID_REMINDERS, "&Reminders", widgets::IDB_REMINDERS, 16, 15},
    {ID_CHRONIVO, "Chron&ivo", widgets::IDB_CHRONIVO, 16, 16},
    {ID_TRACKER, "Pen&drake", widgets::IDB_PENDRAKE, 12, 16},
    {ID_MY_NETWORK, "&My Network", widgets::IDB_MY_NETWORK, 15, 14},
    {ID_NEW_NOTE, "&New Note", widgets::IDB_NEW_NOTE, 16, 16},
    {ID_SHOW_NOTES, "&Show Notes", widgets::IDB_SHOW_NOTES, 16, 16},
    {ID_HIDE_ALL_NOTES, "Hide &All", widgets::IDB_HIDE_ALL, 15, 16},
    {ID_SETTINGS, "&Preferences", widgets::IDB_PREFERENCES, 15, 14},
    {0, nullptr, 0, 0, 0},
    {ID_SYSTEM_INFO, "&My System", widgets::IDB_MY_SYSTEM, 16, 16},
    {ID_QUERY, "&Query", widgets::IDB_QUERY, 16, 16},
    {ID_ABOUT, "&About", widgets::IDB_ABOUT, 16, 16},
    {ID_QUIT, "&Quit", 0, 0, 0},
};

constexpr const char* kSideBarCaption = "Quorix";

}  // namespace

std::unique_ptr<widgets::COwnerMenu> buildTrayMenu() {
  auto menu = std::make_unique<widgets::COwnerMenu>();
  menu->bitmapColumnWidth = 14;
  menu->disabledTextColour = 0xA8A8A8;
  menu->separatorColour = 0x808080;
  menu->AppendSideBar(0, new widgets::OwnerMenuSideBar(15, kSideBarCaption, 0xFFB7B7, 0x000000, 0xFFFFFF));
  const std::uint32_t menuColour = widgets::toColorRef(QApplication::palette().color(QPalette::Window));
  for (const TrayMenuEntry& entry : kEntries) {
    if (entry.text == nullptr) {
      menu->AppendSeparator(0, new widgets::OwnerMenuSeparator(2));
    } else if (entry.bitmapId == 0) {
      menu->AppendItem(0, new widgets::OwnerMenuTextItem(entry.commandId, entry.text, 14));
    } else {
      menu->AppendItem(0, new widgets::OwnerMenuTextItem(entry.commandId, entry.text,
                                                         widgets::mappedBitmap(entry.bitmapId, 0xC0C0C0, menuColour),
                                                         entry.pictureWidth, entry.pictureHeight, 14));
    }
  }
  return menu;
}

}  // namespace quorix::client
