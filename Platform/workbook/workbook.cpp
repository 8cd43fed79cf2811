#include "Platform/workbook/workbook.h"

#include "Platform/workbook/xlsx_file.h"

namespace quorix::platform::workbook {

Workbook::Workbook(int sheetCount, SaveOptions options) : options_(std::move(options)) {
  for (int i = 1; i <= sheetCount; ++i) sheets_.push_back(std::make_unique<Worksheet>(*this, "Sheet" + std::to_string(i)));
}

Worksheet* Workbook::item(int index) {
  return index >= 1 && index <= count() ? sheets_[static_cast<std::size_t>(index - 1)].get() : nullptr;
}

void Workbook::activate(const Worksheet& sheet) {
  for (int i = 1; i <= count(); ++i) {
    if (sheets_[static_cast<std::size_t>(i - 1)].get() == &sheet) active_ = i;
  }
}

WorkbookStatus Workbook::saveAs(const std::string& path) { return writeXlsxFile(*this, path, options_); }

}  // namespace quorix::platform::workbook
