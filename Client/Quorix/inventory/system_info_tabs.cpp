#include "Client/Quorix/inventory/system_info_tabs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Client/Quorix/inventory/device_classes.h"
#include "Client/Quorix/records/code_page_1252.h"

namespace quorix::client {
namespace {

InfoText present(std::string text) { return {std::move(text), true}; }

// The inventory library's texts are the system's, in UTF-8; the tabs show
// 8-bit text of code page 1252, as the records of other PCs hold.
InfoText libraryText(const char* text) {
  return text != nullptr ? InfoText{cp1252FromUtf8(text), true} : InfoText{"", false};
}

template <std::size_t N>
std::string inlineText(const char (&field)[N]) {
  return cp1252FromUtf8(std::string_view(field, strnlen(field, N)));
}

template <class... Args>
std::string format(const char* pattern, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// " %s" of a text; the dialog shows an empty cell for a text the library
// left null.
std::string value(const InfoText& text) { return text.present ? " " + text.text : std::string(); }
std::string value(const std::string& text) { return " " + text; }

bool classHidden(const SystemInfoSource::DeviceClass& c, TabStyle style) {
  if (style == TabStyle::Dialog && (!c.name.present || c.name.text.empty())) return true;
  return isHiddenDeviceClass(c.name.text);
}

std::string className(const SystemInfoSource::DeviceClass& c, TabStyle style) {
  return style == TabStyle::Dialog ? deviceClassTitle(c.name.text) : c.name.text;
}

class CellWriter {
 public:
  explicit CellWriter(TabContent& content) : content_(content) {}
  void row(std::initializer_list<std::string> texts) {
    int col = 0;
    for (const std::string& text : texts) content_.cells.push_back({next_, col++, text});
    ++next_;
  }

 private:
  TabContent& content_;
  int next_ = 1;
};

TabContent generalTab(const SystemInfoSource& s, TabStyle style) {
  const bool view = style == TabStyle::View;
  TabContent t;
  t.userResizesColumns = true;
  t.cols = 3;
  t.rows = 16;
  if (view) t.rowHeightMinTwips = 270;
  t.formatString = view ? FormatString({{"Class", 19}, {"Field", 48}, {"Value", 79}})
                        : FormatString({{"Class", 16}, {"Field", 41}, {"Value", 67}});
  CellWriter w(t);
  w.row({"Processor", "Type", value(s.processorId)});
  w.row({"Processor", "Speed", value(s.processorSpeed)});
  w.row({"Processor", "Vendor", value(s.processorVendor)});
  w.row({"Processor", "Number of Processors", format(" %d", s.processorCount)});
  w.row({"Memory", "Size", format(" %0.1f MB", static_cast<double>(s.memoryMb))});
  w.row({"Windows", "Version", value(s.windowsName)});
  w.row({"Windows", "Version Number",
         format(" %u.%u,%u %s", s.windowsMajor, s.windowsMinor, s.windowsBuild, s.servicePack.c_str())});
  w.row({"Windows", "Product Id", value(s.productId)});
  w.row({"Windows", "Product Key", value(s.productKey)});
  w.row({"Windows", "Registered Organization", value(s.registeredOrganization)});
  w.row({"Windows", "Registered To", value(s.registeredOwner)});
  w.row({"Computer", "System Name", value(s.computerName)});
  w.row({"Computer", "User Name", value(s.userName)});
  w.row({"Computer", "IP Address", value(s.ipAddress)});
  w.row({"Computer", "System Up Time", value(s.upTime)});
  t.mergeFirstColumn = true;
  return t;
}

std::string gigabytesTabText(double size) { return format(" %0.2lf GB", size); }

TabContent drivesTab(const SystemInfoSource& s, TabStyle style) {
  TabContent t;
  t.cols = 4;
  t.rows = static_cast<int>(s.drives.size()) + 2;
  t.formatString = style == TabStyle::View
                       ? FormatString({{"Type", 29}, {"Drive", 18}, {"Total Space", 42}, {" Free Space", 40}})
                       : FormatString({{"Type", 27}, {"Drive", 13}, {"Total Space", 35}, {" Free Space", 38}});
  CellWriter w(t);
  for (const auto& d : s.drives) {
    if (d.type == "Floppy Drive") w.row({"Floppy Drives", value(d.name)});
  }
  double total = 0.0, free = 0.0;
  for (const auto& d : s.drives) {
    if (d.type != "Hard Drive") continue;
    w.row({"Hard Drives", value(d.name), gigabytesTabText(d.totalGb), gigabytesTabText(d.freeGb)});
    total += static_cast<double>(d.totalGb);
    free += static_cast<double>(d.freeGb);
  }
  w.row({"Hard Drives", " Total", gigabytesTabText(total), gigabytesTabText(free)});
  for (const auto& d : s.drives) {
    if (d.type == "CD-ROM Drive") w.row({"CD-ROM Drive", value(d.name)});
  }
  t.mergeFirstColumn = true;
  return t;
}

TabContent printersTab(const SystemInfoSource& s, TabStyle style) {
  TabContent t;
  t.cols = 4;
  t.rows = s.printers.empty() ? 2 : static_cast<int>(s.printers.size()) + 1;
  t.formatString = style == TabStyle::View
                       ? FormatString({{"Printers", 30}, {"Name", 53}, {"Printer Path", 32}, {"Status", 19}})
                       : FormatString({{"Printers", 24}, {"Name", 47}, {"Printer Path", 28}, {"Status", 18}});
  CellWriter w(t);
  for (const char* kind : {"Local", "Network"}) {
    const std::string heading = std::string(kind) + " Printers";
    for (const auto& p : s.printers) {
      if (p.kind == kind) w.row({heading, value(p.name), value(p.port), value(p.status)});
    }
  }
  t.mergeFirstColumn = true;
  return t;
}

TabContent devicesTab(const SystemInfoSource& s, TabStyle style) {
  TabContent t;
  t.cols = 4;
  int shown = 0;
  for (const auto& c : s.deviceClasses) {
    if (classHidden(c, style)) continue;
    shown += static_cast<int>(std::count_if(c.devices.begin(), c.devices.end(),
                                            [](const SystemInfoSource::Device& d) { return d.problem == 0; }));
  }
  t.rows = shown + 1;
  if (style == TabStyle::View) t.rows = std::max(t.rows, 2);
  t.formatString =
      style == TabStyle::View
          ? FormatString({{"Type", 17}, {"Devices", 52}, {"Friendly Name", 29}, {"Manufacturer", 27}})
          : FormatString({{"Type", 14}, {"Devices", 47}, {"Friendly Name", 24}, {"Manufacturer", 23}});
  CellWriter w(t);
  for (const auto& c : s.deviceClasses) {
    if (classHidden(c, style)) continue;
    const std::string name = className(c, style);
    for (const auto& d : c.devices) {
      if (d.problem == 0) w.row({name, value(d.deviceDesc), value(d.friendlyName), value(d.manufacturer)});
    }
  }
  t.mergeFirstColumn = true;
  return t;
}

TabContent softwareTab(const SystemInfoSource& s, TabStyle style) {
  TabContent t;
  t.clears = 2;
  t.cols = 1;
  t.rows = static_cast<int>(s.software.size()) + 1;
  t.fixedCols = 0;
  t.formatString = FormatString({{"Softwares", style == TabStyle::View ? 148 : 131}});
  CellWriter w(t);
  for (const InfoText& name : s.software) w.row({value(name)});
  return t;
}

}  // namespace

SystemInfoSource SourceFromRecords(const PcHardwareInfo* h, const PcSoftwareList* software) {
  SystemInfoSource s;
  if (h != nullptr) {
    s.hasHardware = true;
    s.processorId = present(h->processorId);
    s.processorSpeed = present(h->processorSpeed);
    s.processorVendor = present(h->processorVendor);
    s.processorCount = h->processorCount;
    s.memoryMb = h->memoryMb;
    s.windowsName = h->windowsName;
    s.windowsMajor = h->windowsMajor;
    s.windowsMinor = h->windowsMinor;
    s.windowsBuild = h->windowsBuild;
    s.servicePack = h->servicePack;
    s.productId = present(h->productId);
    s.productKey = present(h->productKey);
    s.registeredOrganization = present(h->registeredOrganization);
    s.registeredOwner = present(h->registeredOwner);
    s.ipAddress = h->ipAddress;
    s.computerName = present(h->computerName);
    s.userName = present(h->userName);
    s.upTime = present(h->upTime);
    for (const PcDriveNode& d : h->drives) s.drives.push_back({d.name, d.totalGb, d.freeGb, d.type});
    for (const PcPrinterNode& p : h->printers) {
      s.printers.push_back({present(p.name), present(p.port), p.kind, p.status});
    }
    for (const PcDeviceClassNode& c : h->deviceClasses) {
      SystemInfoSource::DeviceClass deviceClass{present(c.className), {}};
      for (const PcDeviceNode& d : c.devices) {
        deviceClass.devices.push_back(
            {present(d.deviceDesc), present(d.friendlyName), present(d.manufacturer), d.problem});
      }
      s.deviceClasses.push_back(std::move(deviceClass));
    }
  }
  if (software != nullptr) {
    s.hasSoftware = true;
    for (const PcSoftwareNode& p : software->programs) s.software.push_back(present(p.name));
  }
  return s;
}

SystemInfoSource SourceFromInventory(const InventoryRecords& r) {
  SystemInfoSource s;
  s.hasHardware = true;
  s.hasSoftware = true;
  s.processorId = libraryText(r.processor.identifier);
  s.processorSpeed = libraryText(r.processor.speed);
  s.processorVendor = libraryText(r.processor.vendor);
  s.processorCount = static_cast<std::int32_t>(r.processor.numberOfProcessors);
  s.memoryMb = r.memoryMB;
  s.windowsName = inlineText(r.windows.name);
  s.windowsMajor = r.windows.majorVersion;
  s.windowsMinor = r.windows.minorVersion;
  s.windowsBuild = r.windows.buildNumber;
  s.servicePack = inlineText(r.windows.servicePack);
  s.productId = libraryText(r.windows.ProductId);
  s.productKey = libraryText(r.windows.ProductKey);
  s.registeredOrganization = libraryText(r.windows.RegisteredOrganization);
  s.registeredOwner = libraryText(r.windows.RegisteredOwner);
  s.ipAddress = inlineText(r.ipAddress);
  s.computerName = libraryText(r.computerUser.computerName);
  s.userName = libraryText(r.computerUser.userName);
  s.upTime = libraryText(r.upTime);
  std::uint32_t taken = 0;
  for (const DriveDetails* d = r.drives; d != nullptr && taken < r.driveCount; d = d->next, ++taken) {
    s.drives.push_back({inlineText(d->name), d->totalGB, d->freeGB, inlineText(d->type)});
  }
  taken = 0;
  for (const PrinterDetails* p = r.printers; p != nullptr && taken < r.printerCount; p = p->next, ++taken) {
    s.printers.push_back({libraryText(p->name), libraryText(p->port), inlineText(p->location), inlineText(p->status)});
  }
  for (const DeviceClassNode* c = r.deviceClasses; c != nullptr; c = c->next) {
    SystemInfoSource::DeviceClass deviceClass{libraryText(c->className), {}};
    for (const DeviceNode* d = c->devices; d != nullptr; d = d->next) {
      deviceClass.devices.push_back(
          {libraryText(d->DeviceDesc), libraryText(d->FriendlyName), libraryText(d->Manufacturer), d->Problem});
    }
    s.deviceClasses.push_back(std::move(deviceClass));
  }
  for (const SoftwareNode* p = r.software; p != nullptr; p = p->next) s.software.push_back(libraryText(p->name));
  return s;
}

std::string FormatString(const std::vector<HeaderTitle>& titles) {
  std::string out;
  for (const HeaderTitle& t : titles) {
    if (!out.empty()) out += '|';
    std::string title = t.title;
    if (static_cast<int>(title.size()) < t.width) title.append(static_cast<std::size_t>(t.width) - title.size(), ' ');
    out += title;
  }
  return out;
}

std::optional<TabContent> FillTab(int tab, const SystemInfoSource& source, TabStyle style) {
  if (tab == kTabSoftware) {
    if (!source.hasSoftware) return std::nullopt;
    return softwareTab(source, style);
  }
  if (!source.hasHardware) return std::nullopt;
  switch (tab) {
    case kTabGeneral: return generalTab(source, style);
    case kTabDrives: return drivesTab(source, style);
    case kTabPrinters: return printersTab(source, style);
    case kTabDevices: return devicesTab(source, style);
    default: return std::nullopt;
  }
}

const char* TabSelectorText(int tab, TabStyle style) {
  static constexpr const char* kView[] = {"General    ", "Drives       ", "Printers     ", "Devices    ",
                                          "Software   "};
  static constexpr const char* kDialog[] = {"General   ", "Drives      ", "Printers    ", "Devices   ",
                                            "Software  "};
  if (tab < 0 || tab >= kTabCount) return "";
  return style == TabStyle::View ? kView[tab] : kDialog[tab];
}

int TabSelectorWidthTwips(TabStyle style) { return style == TabStyle::View ? 1520 : 1403; }

NetworkCountTexts InitialCountTexts() {
  NetworkCountTexts t;
  t.windows2000 = t.windows95 = t.windows98 = t.windowsNT = t.windowsME = t.windowsXP = "-  0";
  t.others = " 0";
  t.total = t.down = t.upWithoutClient = t.running = "0";
  return t;
}

NetworkCountTexts CountTextsFor(const CNetworkPcList& list) {
  NetworkCountTexts t;
  const int versions[] = {list.CountWindows2000(), list.CountWindows95(), list.CountWindows98(),
                          list.CountWindowsNT(),   list.CountWindowsME(), list.CountWindowsXP()};
  std::string* texts[] = {&t.windows2000, &t.windows95, &t.windows98, &t.windowsNT, &t.windowsME, &t.windowsXP};
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    *texts[i] = format("- %d", versions[i]);
    sum += versions[i];
  }
  t.total = format("%d", list.GetCount());
  t.others = format(" %d", std::max(0, list.GetCount() - sum));
  t.down = format("%2d", list.CountDown());
  t.upWithoutClient = format("%2d", list.CountUpWithoutClient());
  t.running = format("%2d", list.CountRunning());
  return t;
}

}  // namespace quorix::client
