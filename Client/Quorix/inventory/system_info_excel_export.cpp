#include "Client/Quorix/inventory/system_info_excel_export.h"

#include <cstdio>
#include <new>

#include "Client/Quorix/inventory/device_classes.h"
#include "Client/Quorix/inventory/request_channel.h"

namespace quorix::client {
namespace {

constexpr const char* kRequestNotStarted = "The request could not be started.";
constexpr std::size_t kSummaryNames = 20;

std::string gigabytesCell(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%0.2lf GB", value);
  return text;
}

std::string versionNumber(const PcHardwareInfo& info) {
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u,%u ", info.windowsMajor, info.windowsMinor, info.windowsBuild);
  return text + info.servicePack;
}

}  // namespace

std::string SkippedPcsSummary(const SystemInfoExportOutcome& outcome) {
  const std::size_t total = outcome.written + outcome.skipped.size();
  std::string text = outcome.saved ? "The workbook was saved without " + std::to_string(outcome.skipped.size()) +
                                         " of the " + std::to_string(total) +
                                         " PCs, whose information could not be fetched:"
                                   : std::string("No PC's information could be fetched, so the workbook was not saved:");
  for (std::size_t i = 0; i < outcome.skipped.size() && i < kSummaryNames; ++i) {
    text += "\n" + outcome.skipped[i].name + ": " + outcome.skipped[i].reason;
  }
  if (outcome.skipped.size() > kSummaryNames) {
    text += "\n... and " + std::to_string(outcome.skipped.size() - kSummaryNames) + " more.";
  }
  return text;
}

SystemInfoExcelExport::SystemInfoExcelExport(std::function<ServerTarget()> target, WorkbookSession::Opener opener)
    : session_(std::move(opener)), pcInfo_(std::move(target)) {}

SystemInfoExcelExport::~SystemInfoExcelExport() { pending_.clear(); }

void SystemInfoExcelExport::SetOptions(int processor, int memory, int windows, int computer, int drives, int printers,
                                       int devices, int software, int merge) {
  processor_ = processor;
  memory_ = memory;
  windows_ = windows;
  computer_ = computer;
  drives_ = drives;
  printers_ = printers;
  devices_ = devices;
  software_ = software;
  merge_ = merge;
}

int SystemInfoExcelExport::Start(const std::vector<std::string>& names, ExportNotify notify, const std::string& path) {
  path_ = path;
  if (names.empty() || exporting_) return 0;
  // A start that failed before leaves nothing behind: each PC once.
  pending_ = names;
  outcome_ = {};
  nextRow_ = 1;
  if (!StartExcel()) {
    pending_.clear();
    return 0;
  }
  exporting_ = true;
  notify_ = std::move(notify);
  Advance();
  return 1;
}

void SystemInfoExcelExport::RequestNextPc(ExportNotify notify) {
  notify_ = std::move(notify);
  if (pending_.empty()) return;
  // The fetch forgets its window after each notice: set it every time.
  ExportNotify window = notify_;
  pcInfo_.SetNotifyWindow([window](bool) {
    if (window) window(ExportNotice::PcInfoDone);
  });
  (void)pcInfo_.Request(pending_.front());
}

void SystemInfoExcelExport::Advance() {
  while (!pending_.empty()) {
    RequestNextPc(notify_);
    if (pcInfo_.busy()) return;
    // No worker could be made: no notice will come for this PC.
    SkipPending(kRequestNotStarted, false);
  }
  EndExport();
}

int SystemInfoExcelExport::OnPcInfoDone() {
  if (!exporting_ || pending_.empty()) return 1;
  const CPcSystemInfo::Outcome fetched = pcInfo_.OnRequestDone();
  // Every ended fetch carries a success or a failure's message; anything
  // else is a notice for no fetch of this export.
  if (pcInfo_.busy() || (!fetched.success && !fetched.message.any())) return 1;
  if (fetched.success) {
    try {
      WritePc(pending_.front(), pcInfo_.GetHardwareInfo(), pcInfo_.GetSoftwareInfo());
    } catch (const std::bad_alloc&) {
      session_.Fail({workbook::WorkbookCode::OutOfMemory});
    }
    ++outcome_.written;
    pcInfo_.ReleaseHardwareInfo();
    pcInfo_.ReleaseSoftwareInfo();
    pending_.erase(pending_.begin());
  } else {
    const std::string& reason = fetched.message.text;
    SkipPending(reason, reason == kConnectFailedText || reason == kSocketInitFailedText);
  }
  // A write that failed stops the export where it is.
  if (session_.failed()) pending_.clear();
  Advance();
  return 1;
}

void SystemInfoExcelExport::SkipPending(const std::string& reason, bool serverUnreachable) {
  const std::size_t count = serverUnreachable ? pending_.size() : std::min<std::size_t>(1, pending_.size());
  for (std::size_t i = 0; i < count; ++i) outcome_.skipped.push_back({pending_[i], reason});
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
}

void SystemInfoExcelExport::EndExport() {
  FinishWorkbook();
  pending_.clear();
  exporting_ = false;
  if (notify_) notify_(ExportNotice::ExportDone);
}

bool SystemInfoExcelExport::StartExcel() {
  if (!session_.Start()) return false;
  WriteHeader();
  nextRow_ = 2;
  return true;
}

void SystemInfoExcelExport::FinishWorkbook() {
  // A workbook without one fetched PC would replace a file with headings
  // alone: when every PC was skipped it is not saved.
  const bool anyFetched = outcome_.written > 0 || outcome_.skipped.empty();
  outcome_.saved = session_.Finish(anyFetched ? path_ : std::string());
}

void SystemInfoExcelExport::WriteHeader() {
  session_.TakeAnchor();
  const char* headings[] = {"PC Name", "Category", "Class", "Field", "Value"};
  for (std::uint32_t column = 1; column <= 5; ++column) {
    session_.WriteCell(1, column, std::string(headings[column - 1]));
  }
  workbook::Range header;
  if (!session_.RangeOf('A', 1, 'E', 1, header)) return;
  header.select();
  header.setFontBold(true);
}

void SystemInfoExcelExport::WriteLine(std::uint32_t& row, const std::string& name, const char* category,
                                      const std::string& cls, const char* field, workbook::CellValue value) {
  session_.WriteCell(row, 1, name);
  session_.WriteCell(row, 2, std::string(category));
  session_.WriteCell(row, 3, cls);
  session_.WriteCell(row, 4, std::string(field));
  session_.WriteCell(row, 5, std::move(value));
  ++row;
}

void SystemInfoExcelExport::MergeCells(std::uint32_t firstRow, char firstColumn, std::uint32_t lastRow,
                                       char lastColumn) {
  if (merge_ == 0) return;
  workbook::Range range;
  if (!session_.RangeOf(firstColumn, firstRow, lastColumn, lastRow, range)) return;
  range.select();
  range.merge();
  range.setVerticalAlignment(workbook::VerticalAlignment::Center);
  range.setHorizontalAlignment(workbook::HorizontalAlignment::Center);
}

void SystemInfoExcelExport::WritePc(const std::string& name, const PcHardwareInfo* hardware,
                                    const PcSoftwareList* software) {
  const std::uint32_t pcFirst = nextRow_;
  // Runs one category's writer when its option is 1 and merges column(s)
  // B (to last) over the lines it wrote.
  const auto category = [&](int option, char lastColumn, const auto& writer) {
    const std::uint32_t first = nextRow_;
    if (option == 1) writer();
    if (nextRow_ > first) MergeCells(first, 'B', nextRow_ - 1, lastColumn);
  };
  if (hardware != nullptr) {
    const PcHardwareInfo& info = *hardware;
    const std::uint32_t general = nextRow_;
    if (processor_ == 1) WriteProcessor(name, info, nextRow_);
    if (memory_ == 1) WriteMemory(name, info, nextRow_);
    if (windows_ == 1) WriteWindows(name, info, nextRow_);
    if (computer_ == 1) WriteComputer(name, info, nextRow_);
    if (nextRow_ > general) MergeCells(general, 'B', nextRow_ - 1, 'B');
    category(drives_, 'B', [&] { WriteDrives(name, info, nextRow_); });
    category(printers_, 'B', [&] { WritePrinters(name, info, nextRow_); });
    category(devices_, 'B', [&] { WriteDevices(name, info, nextRow_); });
  }
  if (software != nullptr) category(software_, 'D', [&] { WriteSoftware(name, *software, nextRow_); });
  if (nextRow_ > pcFirst) MergeCells(pcFirst, 'A', nextRow_ - 1, 'A');
}

void SystemInfoExcelExport::WriteProcessor(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row) {
  const std::uint32_t first = row;
  WriteLine(row, name, "General", "Processor", "Type", info.processorId);
  WriteLine(row, name, "General", "Processor", "Speed", info.processorSpeed);
  WriteLine(row, name, "General", "Processor", "Vendor", info.processorVendor);
  WriteLine(row, name, "General", "Processor", "No Of Processors", static_cast<double>(info.processorCount));
  MergeCells(first, 'C', row - 1, 'C');
}

void SystemInfoExcelExport::WriteMemory(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row) {
  const std::uint32_t first = row;
  WriteLine(row, name, "General", "Memory", "Size", static_cast<double>(info.memoryMb));
  MergeCells(first, 'C', row - 1, 'C');
}

void SystemInfoExcelExport::WriteWindows(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row) {
  const std::uint32_t first = row;
  WriteLine(row, name, "General", "Windows", "Version", info.windowsName);
  WriteLine(row, name, "General", "Windows", "Version Number", versionNumber(info));
  WriteLine(row, name, "General", "Windows", "Product Id", info.productId);
  WriteLine(row, name, "General", "Windows", "Product Key", info.productKey);
  WriteLine(row, name, "General", "Windows", "Registered Org", info.registeredOrganization);
  WriteLine(row, name, "General", "Windows", "Registered To", info.registeredOwner);
  MergeCells(first, 'C', row - 1, 'C');
}

void SystemInfoExcelExport::WriteComputer(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row) {
  const std::uint32_t first = row;
  WriteLine(row, name, "General", "Computer", "System Name", info.computerName);
  WriteLine(row, name, "General", "Computer", "User Name", info.userName);
  WriteLine(row, name, "General", "Computer", "IP Address", info.ipAddress);
  WriteLine(row, name, "General", "Computer", "System Up Time", info.upTime);
  MergeCells(first, 'C', row - 1, 'C');
}

void SystemInfoExcelExport::WriteDrives(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row) {
  float totalSum = 0.0f, freeSum = 0.0f;
  for (const char* type : {"Floppy Drive", "Hard Drive", "CD-ROM Drive"}) {
    const std::uint32_t first = row;
    const bool hard = std::string(type) == "Hard Drive";
    for (const PcDriveNode& drive : info.drives) {
      if (drive.type != type) continue;
      WriteLine(row, name, "Drives", drive.type, "Drive", drive.name);
      WriteLine(row, name, "Drives", drive.type, "Total Space", hard ? gigabytesCell(drive.totalGb) : std::string());
      WriteLine(row, name, "Drives", drive.type, "Free Space", hard ? gigabytesCell(drive.freeGb) : std::string());
      if (hard) {
        totalSum += drive.totalGb;
        freeSum += drive.freeGb;
      }
    }
    if (row > first) MergeCells(first, 'C', row - 1, 'C');
  }
  const std::uint32_t first = row;
  WriteLine(row, name, "Drives", "Hard Drive(Total)", "Tatal Space", gigabytesCell(totalSum));
  WriteLine(row, name, "Drives", "Hard Drive(Total)", "Free Space", gigabytesCell(freeSum));
  MergeCells(first, 'C', row - 1, 'C');
}

void SystemInfoExcelExport::WritePrinters(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row) {
  for (const char* kind : {"Local", "Network"}) {
    const std::uint32_t first = row;
    for (const PcPrinterNode& printer : info.printers) {
      if (printer.kind != kind) continue;
      WriteLine(row, name, "Printers", printer.kind, "Name", printer.name);
      WriteLine(row, name, "Printers", printer.kind, "Printer Path", printer.port);
      WriteLine(row, name, "Printers", printer.kind, "Status", printer.status);
    }
    if (row > first) MergeCells(first, 'C', row - 1, 'C');
  }
}

void SystemInfoExcelExport::WriteDevices(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row) {
  for (const PcDeviceClassNode& deviceClass : info.deviceClasses) {
    if (deviceClass.className.empty() || isHiddenDeviceClass(deviceClass.className)) continue;
    const std::string shown = deviceClassTitle(deviceClass.className);
    const std::uint32_t first = row;
    for (const PcDeviceNode& device : deviceClass.devices) {
      if (device.problem != 0) continue;
      WriteLine(row, name, "Devices", shown, "Description", device.deviceDesc);
      WriteLine(row, name, "Devices", shown, "Frindly Name", device.friendlyName);
      WriteLine(row, name, "Devices", shown, "Manufacturer", device.manufacturer);
    }
    if (row > first) MergeCells(first, 'C', row - 1, 'C');
  }
}

void SystemInfoExcelExport::WriteSoftware(const std::string& name, const PcSoftwareList& list, std::uint32_t& row) {
  for (const PcSoftwareNode& program : list.programs) {
    WriteLine(row, name, "Software", "Software", "Software", program.name);
  }
}

}  // namespace quorix::client
