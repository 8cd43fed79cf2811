#include "Client/Quorix/inventory/views/excel_exports.h"

#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::client::views {
namespace {

// The exports need the workbook layer; without it they say so and write
// nothing.
constexpr const char* kNoWorkbooks = "Export to Microsoft Excel is not available.";

}  // namespace

void ExportSystemInformation(const std::vector<std::string>& pcNames) {
  if (pcNames.empty()) return;
  showMessage(kNoWorkbooks, MessageBoxButtons::Ok, MessageBoxIcon::Information);
}

bool ExportLicenceTable(const std::string&, const std::vector<LicenceRecord>&) {
  showMessage(kNoWorkbooks, MessageBoxButtons::Ok, MessageBoxIcon::Information);
  return false;
}

}  // namespace quorix::client::views
