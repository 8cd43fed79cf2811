#include "Platform/workbook/xlsx_file.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>
#include <variant>
#include <vector>

#include "Platform/files/file_io.h"
#include "Platform/processes/process.h"
#include "Platform/workbook/cell_text.h"

namespace quorix::platform::workbook {
namespace {

constexpr lxw_row_t rowOf(std::uint32_t row) { return static_cast<lxw_row_t>(row - 1); }
constexpr lxw_col_t columnOf(std::uint32_t column) { return static_cast<lxw_col_t>(column - 1); }

// 0x00BBGGRR as the library's 0xRRGGBB; black has a value of its own there,
// since its 0 means "no colour".
lxw_color_t libraryColour(std::uint32_t colorref) {
  const std::uint32_t rgb = ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
  return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

lxw_format* makeFormat(lxw_workbook* book, const CellStyle& style) {
  lxw_format* format = workbook_add_format(book);
  if (format == nullptr) return nullptr;
  if (style.bold) format_set_bold(format);
  if (style.fontColor) format_set_font_color(format, libraryColour(*style.fontColor));
  switch (style.horizontal) {
    case HorizontalAlignment::General: break;
    case HorizontalAlignment::Left: format_set_align(format, LXW_ALIGN_LEFT); break;
    case HorizontalAlignment::Center: format_set_align(format, LXW_ALIGN_CENTER); break;
    case HorizontalAlignment::Right: format_set_align(format, LXW_ALIGN_RIGHT); break;
    case HorizontalAlignment::Fill: format_set_align(format, LXW_ALIGN_FILL); break;
    case HorizontalAlignment::Justify: format_set_align(format, LXW_ALIGN_JUSTIFY); break;
  }
  switch (style.vertical) {
    case VerticalAlignment::Bottom: break;
    case VerticalAlignment::Top: format_set_align(format, LXW_ALIGN_VERTICAL_TOP); break;
    case VerticalAlignment::Center: format_set_align(format, LXW_ALIGN_VERTICAL_CENTER); break;
    case VerticalAlignment::Justify: format_set_align(format, LXW_ALIGN_VERTICAL_JUSTIFY); break;
  }
  return format;
}

// Writes one sheet's content into the library's workbook.
class SheetWriter {
 public:
  SheetWriter(lxw_workbook* book, lxw_worksheet* out, const Worksheet& sheet) : book_(book), out_(out), sheet_(sheet) {}

  lxw_error write() {
    for (std::uint32_t r = 1; r <= sheet_.rowCount(); ++r) {
      const std::vector<Cell>& cells = sheet_.row(r);
      for (std::uint32_t c = 1; c <= cells.size(); ++c) {
        if (lxw_error e = writeCell(r, c, cells[c - 1]); e != LXW_NO_ERROR) return e;
      }
    }
    // The installed library counts a sheet's merged areas in 16 bits: past
    // 65,535 of them the file's count attribute wraps, though every area is
    // still written, and a reader that goes by the areas (openpyxl) gets them all.
    for (const CellArea& area : sheet_.merges()) {
      // The library blanks the whole area in the first cell's style; the
      // first cell's value goes back in after it.
      const Cell* first = sheet_.cellAt(area.first);
      const Cell blank;
      if (first == nullptr) first = &blank;
      lxw_format* format = nullptr;
      if (lxw_error e = formatFor(first->style, format); e != LXW_NO_ERROR) return e;
      if (lxw_error e = worksheet_merge_range(out_, rowOf(area.first.row), columnOf(area.first.column),
                                              rowOf(area.last.row), columnOf(area.last.column), "", format);
          e != LXW_NO_ERROR) {
        return e;
      }
      if (lxw_error e = writeCell(area.first.row, area.first.column, *first); e != LXW_NO_ERROR) return e;
    }
    for (const auto& [column, width] : sheet_.columnWidths()) {
      if (lxw_error e = worksheet_set_column(out_, columnOf(column), columnOf(column), width, nullptr);
          e != LXW_NO_ERROR) {
        return e;
      }
    }
    if (const std::optional<CellArea>& s = sheet_.selection()) {
      worksheet_set_selection(out_, rowOf(s->first.row), columnOf(s->first.column), rowOf(s->last.row),
                              columnOf(s->last.column));
    }
    return LXW_NO_ERROR;
  }

 private:
  lxw_error formatFor(std::uint32_t style, lxw_format*& out) {
    out = nullptr;
    if (style == 0) return LXW_NO_ERROR;
    if (formats_.size() <= style) formats_.resize(style + 1, nullptr);
    if (formats_[style] == nullptr) formats_[style] = makeFormat(book_, sheet_.style(style));
    out = formats_[style];
    return out != nullptr ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  }

  lxw_error writeCell(std::uint32_t r, std::uint32_t c, const Cell& cell) {
    lxw_format* format = nullptr;
    if (lxw_error e = formatFor(cell.style, format); e != LXW_NO_ERROR) return e;
    if (const auto* text = std::get_if<std::string>(&cell.value)) {
      // An empty text is written as a blank cell, as the program would keep
      // it. The file form holds no NUL, so the C string carries it whole.
      const std::string inFile = cellTextInFile(fitCellText(*text));
      return worksheet_write_string(out_, rowOf(r), columnOf(c), inFile.c_str(), format);
    }
    if (const auto* number = std::get_if<double>(&cell.value)) {
      if (std::isfinite(*number)) return worksheet_write_number(out_, rowOf(r), columnOf(c), *number, format);
      const char* text = std::isnan(*number) ? "nan" : (*number > 0 ? "inf" : "-inf");
      return worksheet_write_string(out_, rowOf(r), columnOf(c), text, format);
    }
    return format != nullptr ? worksheet_write_blank(out_, rowOf(r), columnOf(c), format) : LXW_NO_ERROR;
  }

  lxw_workbook* book_;
  lxw_worksheet* out_;
  const Worksheet& sheet_;
  std::vector<lxw_format*> formats_;
};

lxw_error fill(lxw_workbook* out, const Workbook& book) {
  for (int i = 1; i <= book.count(); ++i) {
    const Worksheet& sheet = book.sheet(i);
    lxw_worksheet* worksheet = workbook_add_worksheet(out, sheet.name().c_str());
    if (worksheet == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    if (lxw_error e = SheetWriter(out, worksheet, sheet).write(); e != LXW_NO_ERROR) return e;
    if (i == book.activeIndex()) worksheet_activate(worksheet);
  }
  return LXW_NO_ERROR;
}

WorkbookStatus failed(int error, lxw_error libraryError = LXW_NO_ERROR) {
  WorkbookStatus status{WorkbookCode::SaveFailed, error};
  if (libraryError != LXW_NO_ERROR) status.libraryText = lxw_strerror(libraryError);
  return status;
}

// The temporary file synced, renamed to path and the folder synced.
WorkbookStatus moveIntoPlace(const std::string& temporary, const std::string& path, bool replaceExisting) {
  File written;
  FileStatus s = openFile(temporary, OpenMode::Read, written);
  if (s.ok()) s = written.sync();
  if (s.ok()) s = written.close();
  if (s.ok()) s = replaceExisting ? renameFile(temporary, path) : renameWithoutReplacing(temporary, path);
  if (!s.ok()) {
    (void)removeFile(temporary);
    if (s.code == FileCode::AlreadyExists) return {WorkbookCode::FileExists};
    return failed(s.error != 0 ? s.error : EIO);
  }
  // The file has its name; a failed sync of the folder only risks the name
  // after a crash, which is reported all the same.
  s = syncParentFolder(path);
  return s.ok() ? WorkbookStatus{} : failed(s.error != 0 ? s.error : EIO);
}

}  // namespace

WorkbookStatus writeXlsxFile(const Workbook& book, const std::string& path, const SaveOptions& options) {
  if (path.empty()) return failed(ENOENT);
  if (!options.replaceExisting && pathKind(path) != PathKind::Missing) return {WorkbookCode::FileExists};
  const std::string temporary = path + ".tmp-" + std::to_string(processId());
  std::string folder = options.temporaryFolder;
  lxw_workbook_options libraryOptions{};
  libraryOptions.constant_memory = LXW_FALSE;
  libraryOptions.tmpdir = folder.empty() ? nullptr : folder.data();
  lxw_workbook* out = workbook_new_opt(temporary.c_str(), &libraryOptions);
  if (out == nullptr) return failed(ENOMEM);
  lxw_error filled = LXW_NO_ERROR;
  try {
    filled = fill(out, book);
  } catch (const std::bad_alloc&) {
    filled = LXW_ERROR_MEMORY_MALLOC_FAILED;
  }
  if (filled != LXW_NO_ERROR) {
    lxw_workbook_free(out);
    return failed(0, filled);
  }
  errno = 0;
  const lxw_error closed = workbook_close(out);
  if (closed != LXW_NO_ERROR) {
    // Only the file's own creation leaves a reason in errno.
    const int error = closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE ? errno : 0;
    (void)removeFile(temporary);
    return failed(error, closed);
  }
  return moveIntoPlace(temporary, path, options.replaceExisting);
}

}  // namespace quorix::platform::workbook
