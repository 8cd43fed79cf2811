// Saving a workbook as an Office Open XML workbook (.xlsx), the file that
// spreadsheet programs open, through libxlsxwriter.
//
// The file is written beside its target under a temporary name
// ("<path>.tmp-<pid>"), synced, and only then renamed to the target, and
// the folder synced: an existing file of that name keeps its bytes unless
// the whole new file was written. A failure removes the temporary file.
#pragma once

#include <string>

#include "Platform/workbook/workbook.h"
#include "Platform/workbook/workbook_status.h"

namespace quorix::platform::workbook {

// Every sheet in order with its cells, styles, merged areas (each holding
// the value of its first cell), column widths and selection, and the active
// sheet. Texts
// go through fitCellText and are written in their file form
// (cellTextInFile), so that any text reads back as fitted; a number that is not finite is saved as its text
// ("nan", "inf"), which no workbook file can hold as a number.
// FileExists (nothing written) when the options forbid replacing a file
// that is there; SaveFailed, with the errno or the library's words, when
// the file could not be written, synced or renamed.
WorkbookStatus writeXlsxFile(const Workbook& book, const std::string& path, const SaveOptions& options);

}  // namespace quorix::platform::workbook
