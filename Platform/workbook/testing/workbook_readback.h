// Saved workbooks as another program reads them: runs read_workbook.py
// (python3-openpyxl) on a file and gives its sheets, cells with their looks,
// merged areas and selections, so that tests check the file and not the
// layer that wrote it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/files/file_io.h"
#include "Platform/processes/process.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::testing {

struct ReadCell {
  char type = 's';       // 's' text, 'n' number
  bool bold = false;
  std::string colour;    // "FF0000", or "-" for the automatic colour
  std::string horizontal;  // "center"..., or "-"
  std::string vertical;
  std::string value;     // a number as Python prints it: "512", "511.5"
};

struct ReadSheet {
  std::string name;
  bool active = false;
  std::vector<std::string> selections;
  std::vector<std::string> merges;       // in the file's order
  std::map<std::string, double> columnWidths;  // by letter ("A"); columns of the default width are left out
  std::map<std::string, ReadCell> cells;  // by name ("A1"); cells without a value are left out

  // The value of a cell; "" for one without a value.
  std::string value(const std::string& cell) const {
    const auto it = cells.find(cell);
    return it == cells.end() ? std::string() : it->second.value;
  }
  // The highest row that holds a value; 0 for an empty sheet.
  unsigned lastRow() const {
    unsigned last = 0;
    for (const auto& [name, cell] : cells) {
      const std::size_t digits = name.find_first_of("0123456789");
      last = std::max(last, static_cast<unsigned>(std::stoul(name.substr(digits))));
    }
    return last;
  }
};

struct ReadBook {
  std::vector<ReadSheet> sheets;
  std::string problem;  // why the file could not be read; empty when it was
};

// The system's Python when it can import openpyxl; empty otherwise.
inline std::string pythonWithOpenpyxl() {
  const std::string python = "/usr/bin/python3";
  if (!platform::isExecutable(python)) return {};
  platform::ChildProcess probe;
  platform::StartOptions options;
  options.discardOutput = true;
  options.errorFile = "/dev/null";
  int status = -1;
  if (!probe.start({python, "-c", "import openpyxl"}, options).ok() ||
      !probe.wait(std::chrono::seconds(30), &status).ok()) {
    return {};
  }
  return status == 0 ? python : std::string();
}

namespace readback_detail {

inline std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

inline std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
    out.push_back(line.substr(from, tab - from));
  }
  out.push_back(line.substr(from));
  return out;
}

}  // namespace readback_detail

// The columns of the sheet too narrow for a text they hold, each as
// "C: Hard Drive(Total) (8.43)": a column's width (8.43 when the file gives
// none) counts the digits of the default font, and a text needs at least
// one per character (a number no more than the eleven the General format
// shows), up to 80.
inline std::vector<std::string> columnsCuttingTheirTexts(const ReadSheet& sheet) {
  std::map<std::string, std::pair<std::size_t, std::string>> longest;
  for (const auto& [name, cell] : sheet.cells) {
    const std::string column = name.substr(0, name.find_first_of("0123456789"));
    std::size_t characters = 0;
    for (const char c : cell.value) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (cell.type == 'n') characters = std::min<std::size_t>(characters, 11);
    auto& most = longest[column];
    if (characters > most.first) most = {characters, cell.value};
  }
  std::vector<std::string> cut;
  for (const auto& [column, text] : longest) {
    const auto given = sheet.columnWidths.find(column);
    const double width = given != sheet.columnWidths.end() ? given->second : 8.43;
    if (width < static_cast<double>(std::min<std::size_t>(text.first, 80))) {
      std::ostringstream line;
      line << column << ": " << text.second << " (" << width << ")";
      cut.push_back(line.str());
    }
  }
  return cut;
}

// What openpyxl reads from the workbook at path.
inline ReadBook readWorkbook(const std::string& path) {
  ReadBook book;
  const std::string python = pythonWithOpenpyxl();
  if (python.empty()) {
    book.problem = "python3-openpyxl is not installed";
    return book;
  }
  TempFolder folder("qx_readback");
  platform::StartOptions options;
  options.outputFile = folder / "out.txt";
  options.errorFile = folder / "err.txt";
  platform::ChildProcess reader;
  int status = -1;
  if (!reader.start({python, QUORIX_READ_WORKBOOK_SCRIPT, path}, options).ok() ||
      !reader.wait(std::chrono::seconds(120), &status).ok()) {
    book.problem = "the reader did not run";
    return book;
  }
  std::vector<std::uint8_t> out, err;
  (void)platform::readWholeFile(options.outputFile, 256u << 20, out);
  (void)platform::readWholeFile(options.errorFile, 1u << 20, err);
  if (status != 0) {
    book.problem = "openpyxl could not read the file: " + std::string(err.begin(), err.end());
    return book;
  }
  std::istringstream lines(std::string(out.begin(), out.end()));
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = readback_detail::fields(line);
    if (f[0] == "sheet" && f.size() == 3) {
      book.sheets.push_back({f[1], f[2] == "1", {}, {}, {}, {}});
    } else if (book.sheets.empty()) {
      continue;
    } else if (f[0] == "selection" && f.size() == 3) {
      book.sheets.back().selections.push_back(f[2]);
    } else if (f[0] == "column" && f.size() == 4) {
      book.sheets.back().columnWidths[f[2]] = std::stod(f[3]);
    } else if (f[0] == "merge" && f.size() == 3) {
      book.sheets.back().merges.push_back(f[2]);
    } else if (f[0] == "cell" && f.size() == 9) {
      book.sheets.back().cells[f[2]] = {f[3].empty() ? 's' : f[3][0], f[4] == "1", f[5], f[6], f[7],
                                        readback_detail::unescape(f[8])};
    }
  }
  return book;
}

}  // namespace quorix::testing
