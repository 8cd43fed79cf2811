// What the five tabs of a PC's system information show (General, Drives,
// Printers, Devices, Software), as plain values: the content grid's shape,
// its header (the grid's format string) and the text of every cell. The
// network window's view shows a remote PC's records; the System Information
// dialog shows the local PC's inventory, with a few differences of layout
// and wording (TabStyle). The windows only hand these values to their grid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Client/Quorix/link/inventory_snapshot.h"
#include "Client/Quorix/inventory/network_pc_list.h"
#include "Client/Quorix/inventory/pc_system_info.h"

namespace quorix::client {

enum class TabStyle { View, Dialog };

enum SystemInfoTab : int { kTabGeneral = 0, kTabDrives, kTabPrinters, kTabDevices, kTabSoftware, kTabCount };

// A text of the source; absent where the inventory library left it null
// (the dialog shows an empty cell for it).
struct InfoText {
  std::string text;
  bool present = true;
};

// One PC's facts as the tabs read them.
struct SystemInfoSource {
  struct Drive {
    std::string name;
    float totalGb = 0.0f;
    float freeGb = 0.0f;
    std::string type;
  };
  struct Printer {
    InfoText name;
    InfoText port;
    std::string kind;
    std::string status;
  };
  struct Device {
    InfoText deviceDesc;
    InfoText friendlyName;
    InfoText manufacturer;
    std::uint32_t problem = 0;
  };
  struct DeviceClass {
    InfoText name;
    std::vector<Device> devices;
  };

  bool hasHardware = false;
  bool hasSoftware = false;
  InfoText processorId, processorSpeed, processorVendor;
  std::int32_t processorCount = 0;
  float memoryMb = 0.0f;
  std::string windowsName;
  std::uint32_t windowsMajor = 0, windowsMinor = 0, windowsBuild = 0;
  std::string servicePack;
  InfoText productId, productKey, registeredOrganization, registeredOwner;
  std::string ipAddress;
  InfoText computerName, userName, upTime;
  std::vector<Drive> drives;
  std::vector<Printer> printers;
  std::vector<DeviceClass> deviceClasses;
  std::vector<InfoText> software;
};

// The records of a remote PC (either may be null: that part is missing).
SystemInfoSource SourceFromRecords(const PcHardwareInfo* hardware, const PcSoftwareList* software);
// The local inventory as the inventory library filled it.
SystemInfoSource SourceFromInventory(const InventoryRecords& records);

struct GridCell {
  int row = 0;
  int col = 0;
  std::string text;
};

// One fill of the content grid.
struct TabContent {
  int clears = 1;  // how often the grid is cleared first
  int cols = 0;
  int rows = 0;
  int fixedRows = 1;
  int fixedCols = 1;
  std::optional<bool> userResizesColumns;   // set only when given
  std::optional<int> rowHeightMinTwips;     // set only when given
  std::string formatString;                 // the header: titles joined by "|"
  std::vector<GridCell> cells;
  bool mergeFirstColumn = false;
};

// The titles joined by "|", each padded with blanks to its width.
struct HeaderTitle {
  const char* title;
  int width;
};
std::string FormatString(const std::vector<HeaderTitle>& titles);

// The content of a tab; none when the source lacks the record the tab needs
// (the grid then keeps what it showed).
std::optional<TabContent> FillTab(int tab, const SystemInfoSource& source, TabStyle style);

// The tab selector's row texts and its column width in twips.
const char* TabSelectorText(int tab, TabStyle style);
int TabSelectorWidthTwips(TabStyle style);

// The texts under the tabs: how many PCs run each Windows version, are in
// each state, and in all.
struct NetworkCountTexts {
  std::string windows2000, windows95, windows98, windowsNT, windowsME, windowsXP;
  std::string others;
  std::string total;
  std::string down, upWithoutClient, running;
};
// Before any list arrived.
NetworkCountTexts InitialCountTexts();
// From a list. Others is the total less the six versions, never below 0: a
// list with no other PC shows " 0" rather than an older number.
NetworkCountTexts CountTextsFor(const CNetworkPcList& list);

}  // namespace quorix::client
