// SystemInfoExcelExport: writes the inventory of a list of PCs into a new
// workbook, one block of lines per PC on one worksheet, and saves it. Each
// PC is fetched from the server with the exporter's own CPcSystemInfo, one
// at a time in list order: the next is requested only after the last was
// written, so one request is outstanding at a time.
//
// Columns: A "PC Name", B "Category", C "Class", D "Field", E "Value", the
// headings bold in row 1, the PCs' lines from row 2 on. A category is
// written when its option is 1; with Merge Cells on, each PC's column A,
// each category's column B, each class's column C and the software's
// columns B to D are merged and centred.
//
// States: idle -> exporting (Start: the workbook is open and a PC is being
// fetched; OnPcInfoDone writes it and asks for the next) -> idle (after the
// last PC: the workbook is saved and closed, and the notify window hears
// UM_EXPORT_DONE, for which outcome() tells what happened).
//
// A PC whose fetch fails is skipped and named in the outcome with the
// reason, and the export goes on; when the server cannot be reached at all
// the PCs not yet fetched are skipped with the same reason instead of each
// waiting for its own failure. When every PC was skipped nothing is saved.
// Rows are 32-bit: a list that would run past the worksheet's last row
// stops the export, and nothing is saved.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/pc_system_info.h"
#include "Client/Quorix/inventory/workbook_session.h"

namespace quorix::client {

// What the exporter tells its window; run on any thread, it must only queue
// the message (UM_PC_INFO_DONE or UM_EXPORT_DONE) for the window's thread.
enum class ExportNotice { PcInfoDone, ExportDone };
using ExportNotify = std::function<void(ExportNotice)>;

struct SkippedPc {
  std::string name;
  std::string reason;
  bool operator==(const SkippedPc&) const = default;
};

struct SystemInfoExportOutcome {
  bool saved = false;
  std::size_t written = 0;  // PCs whose information was fetched
  std::vector<SkippedPc> skipped;
};

// The box for an export that skipped PCs: what happened to the workbook and
// each skipped PC with its reason (the first 20; then how many more).
std::string SkippedPcsSummary(const SystemInfoExportOutcome& outcome);

class SystemInfoExcelExport {
 public:
  explicit SystemInfoExcelExport(std::function<ServerTarget()> target = CurrentServerTarget,
                                 WorkbookSession::Opener opener = WorkbookSession::OpenApplication);
  virtual ~SystemInfoExcelExport();

  void SetOptions(int processor, int memory, int windows, int computer, int drives, int printers, int devices,
                  int software, int merge);

  // 0 when the list is empty, an export runs, or the workbook cannot be
  // opened (after its message). Otherwise 1: the first PC is requested.
  int Start(const std::vector<std::string>& names, ExportNotify notify, const std::string& path);
  // Requests the first pending PC, to be reported to notify.
  void RequestNextPc(ExportNotify notify);
  // On the window's thread, for UM_PC_INFO_DONE: writes the PC whose fetch
  // ended (or skips it) and asks for the next, or ends the export and posts
  // UM_EXPORT_DONE. A notice while no fetch has ended does nothing. 1.
  int OnPcInfoDone();

  bool exporting() const { return exporting_; }
  const SystemInfoExportOutcome& outcome() const { return outcome_; }

  // The workbook's parts, as the export runs them.
  bool StartExcel();
  void FinishWorkbook();
  void WriteHeader();
  void WritePc(const std::string& name, const PcHardwareInfo* hardware, const PcSoftwareList* software);
  void MergeCells(std::uint32_t firstRow, char firstColumn, std::uint32_t lastRow, char lastColumn);
  void WriteProcessor(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row);
  void WriteMemory(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row);
  void WriteWindows(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row);
  void WriteComputer(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row);
  void WriteDrives(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row);
  void WritePrinters(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row);
  void WriteDevices(const std::string& name, const PcHardwareInfo& info, std::uint32_t& row);
  void WriteSoftware(const std::string& name, const PcSoftwareList& list, std::uint32_t& row);

  std::uint32_t nextRow() const { return nextRow_; }

 private:
  // One line: A to E from left to right.
  void WriteLine(std::uint32_t& row, const std::string& name, const char* category, const std::string& cls,
                 const char* field, workbook::CellValue value);
  // Skips the first pending PC (and, when the server cannot be reached, all
  // of them) for reason.
  void SkipPending(const std::string& reason, bool serverUnreachable);
  // Requests pending PCs until one fetch runs; ends the export when none is left.
  void Advance();
  void EndExport();

  ExportNotify notify_;
  WorkbookSession session_;
  std::vector<std::string> pending_;
  CPcSystemInfo pcInfo_;
  std::uint32_t nextRow_ = 1;
  std::string path_;
  int processor_ = 0, memory_ = 0, windows_ = 0, computer_ = 0, drives_ = 0, printers_ = 0, devices_ = 0,
      software_ = 0, merge_ = 0;
  bool exporting_ = false;
  SystemInfoExportOutcome outcome_;
};

}  // namespace quorix::client
