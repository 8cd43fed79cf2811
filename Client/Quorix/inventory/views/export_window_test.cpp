// The export options dialog: its boxes, the export it runs with the PCs
// fetched from scripted servers under the please-wait window, the end that
// closes it, and the ends that keep it open after naming what went wrong.
// The saved workbooks are read back by python3-openpyxl.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "Client/Quorix/inventory/views/admin_windows_test_support.h"
#include "Client/Quorix/inventory/views/excel_exports.h"
#include "Client/Quorix/inventory/views/export_options_dlg.h"
#include "Client/Quorix/widgets/busy_dlg.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Platform/workbook/testing/workbook_readback.h"

namespace quorix::client::views {
namespace {

using client::testing::ScriptedServer;
using client::testing::whileModal;

InventoryReport pc(const std::string& name, std::vector<std::string> software) {
  InventoryReport r;
  r.processorIdentifier = "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz";
  r.processorSpeed = "1800 MHz";
  r.processorCount = 4;
  r.memoryMB = 8192.0f;
  r.windowsName = "Debian GNU/Linux 12 (bookworm)";
  r.computerName = name;
  r.drives = {{"C:", 233.67f, 120.25f, "Hard Drive"}};
  r.printers = {{"Brother HL-1110", "usb://Brother/HL-1110", 0, "Local", "Ready"}};
  r.deviceClasses = {{"Mouse", {{"USB Optical Mouse", "mouse0", "Logitech", 0, 0}}}};
  r.software = std::move(software);
  return r;
}

class ExportWindowTest : public ::testing::Test, public client::testing::AdminWindowsFixture {
 protected:
  void SetUp() override {
    if (quorix::testing::pythonWithOpenpyxl().empty()) GTEST_SKIP() << "python3-openpyxl is not installed";
  }
  void serve(const std::string& name, client::testing::Bytes reply) {
    servers_.push_back(std::make_unique<ScriptedServer>(
        client::testing::readExactly(client::testing::machineInfoRequest(name).size()), std::move(reply)));
    ports_.push(servers_.back()->port());
  }
  // Runs the export of names; inside runs in the options dialog.
  bool exportPcs(const std::vector<std::string>& names, const std::function<void(CExportOptionsDlg*)>& inside) {
    return whileModal<CExportOptionsDlg>([&] { ExportSystemInformation(names); }, inside);
  }
  std::string workbook() const { return folder_ / "SystemInfo.xlsx"; }

  std::vector<std::unique_ptr<ScriptedServer>> servers_;
};

TEST_F(ExportWindowTest, TheDialogTicksEveryBoxAndClosesWhenTheWorkbookIsSaved) {
  serve("Desk1", client::testing::machineInfoReply(pc("desk1", {"bash", "vim"})));
  serve("Desk2", client::testing::machineInfoReply(pc("desk2", {"emacs"})));
  widgets::CBusyDlg& busy = widgets::CBusyDlg::instance();
  const bool shown = exportPcs({"Desk1", "Desk2"}, [&](CExportOptionsDlg* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Export Options");
    for (int id : {IDC_EXPORT_PROCESSOR, IDC_EXPORT_MEMORY, IDC_EXPORT_WINDOWS, IDC_EXPORT_COMPUTER,
                   IDC_EXPORT_DRIVES, IDC_EXPORT_PRINTERS, IDC_EXPORT_DEVICES, IDC_EXPORT_SOFTWARE,
                   IDC_EXPORT_MERGE_CELLS}) {
      ASSERT_NE(dialog->checkBox(id), nullptr) << id;
      EXPECT_TRUE(dialog->checkBox(id)->isChecked()) << id;
    }
    EXPECT_TRUE(dialog->okButton()->isDefault());
    EXPECT_TRUE(widgets::saveScreenshot(*dialog, "export_options"));

    dialog->checkBox(IDC_EXPORT_DEVICES)->setChecked(false);
    dialog->checkBox(IDC_EXPORT_MERGE_CELLS)->setChecked(false);
    dialog->setSavePathChooser([&] { return workbook(); });
    dialog->okButton()->click();
    // Exporting: the buttons are off, the please-wait window is up, and
    // nothing closes the dialog.
    EXPECT_TRUE(dialog->exporting());
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_EQ(busy.nestingCount(), 1);
    EXPECT_TRUE(busy.isVisible());
    EXPECT_TRUE(widgets::saveScreenshot(busy, "export_busy"));
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());

    ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !dialog->isVisible(); }, 15000));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_devices, 0);
    EXPECT_EQ(dialog->m_mergeCells, 0);
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{"Export completed."});
  EXPECT_EQ(boxes_.icons, std::vector<platform::MessageBoxIcon>{platform::MessageBoxIcon::Information});
  EXPECT_EQ(busy.nestingCount(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  const quorix::testing::ReadBook book = quorix::testing::readWorkbook(workbook());
  ASSERT_EQ(book.problem, "");
  const quorix::testing::ReadSheet& sheet = book.sheets.at(0);
  EXPECT_EQ(sheet.value("A2"), "Desk1");
  EXPECT_EQ(sheet.value("E13"), "desk1");  // System Name, after 4 + 1 + 6 lines
  for (const auto& [cell, read] : sheet.cells) EXPECT_NE(read.value, "Devices") << cell;
  EXPECT_TRUE(sheet.merges.empty());
  EXPECT_EQ(sheet.value("E" + std::to_string(sheet.lastRow())), "emacs");
}

TEST_F(ExportWindowTest, SkippedPcsAreNamedAndTheDialogStaysOpenWithItsButtonsOn) {
  serve("Desk1", client::testing::machineInfoReply(pc("desk1", {"bash"})));
  serve("Lab", {0x10, 0x20});  // not the reply's code
  const bool shown = exportPcs({"Desk1", "Lab"}, [&](CExportOptionsDlg* dialog) {
    dialog->setSavePathChooser([&] { return workbook(); });
    dialog->okButton()->click();
    ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !dialog->exporting(); }, 15000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_EQ(widgets::CBusyDlg::instance().nestingCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    dialog->cancelButton()->click();
    EXPECT_FALSE(dialog->isVisible());
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{"The workbook was saved without 1 of the 2 PCs, whose information "
                                                   "could not be fetched:\nLab: Quorix server is not responding."});
  EXPECT_EQ(quorix::testing::readWorkbook(workbook()).sheets.at(0).value("A2"), "Desk1");
}

TEST_F(ExportWindowTest, AWorkbookThatCannotBeSavedSaysWhyAndKeepsTheDialog) {
  serve("Desk1", client::testing::machineInfoReply(pc("desk1", {"bash"})));
  const std::string nowhere = folder_ / "missing/SystemInfo.xlsx";
  const bool shown = exportPcs({"Desk1"}, [&](CExportOptionsDlg* dialog) {
    int asked = 0;
    dialog->setSavePathChooser([&] { return ++asked == 1 ? std::string() : nowhere; });
    dialog->okButton()->click();  // the save dialog was cancelled: nothing happens
    EXPECT_FALSE(dialog->exporting());
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    dialog->okButton()->click();
    ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !dialog->exporting(); }, 15000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->okButton()->isEnabled());
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{"Unable to save " + nowhere +
                                                   ".\nThe workbook could not be saved: No such file or directory."});
  EXPECT_EQ(widgets::CBusyDlg::instance().nestingCount(), 0);
}

TEST_F(ExportWindowTest, WithoutPcsOkDoesNothingAndNoDialogOpensForAnEmptyList) {
  EXPECT_FALSE(exportPcs({}, [](CExportOptionsDlg*) {}));
  CExportOptionsDlg dialog;
  dialog.setSavePathChooser([] {
    ADD_FAILURE() << "no save dialog without PCs";
    return std::string();
  });
  dialog.OnInitDialog();
  dialog.OnOK();
  EXPECT_FALSE(dialog.exporting());
  EXPECT_EQ(dialog.m_software, 1);
}

}  // namespace
}  // namespace quorix::client::views
