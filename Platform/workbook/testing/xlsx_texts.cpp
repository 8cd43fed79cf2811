#include "Platform/workbook/testing/xlsx_texts.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorix::testing {
namespace {

constexpr std::uint64_t kMaxPartBytes = 256u << 20;

void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What the parse of one part collects: the shared strings (each <si>'s
// <t> texts joined) or the sheet's cells (reference, type and value or
// inline text).
struct PartReader {
  std::vector<std::string> strings;
  struct Cell {
    std::string reference, type, value;
  };
  std::vector<Cell> cells;
  std::string text;
  bool inText = false, inValue = false;
};

void startElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& r = *static_cast<PartReader*>(data);
  const std::string element = name;
  if (element == "si") {
    r.strings.emplace_back();
  } else if (element == "t") {
    r.inText = true;
    r.text.clear();
  } else if (element == "c") {
    r.cells.emplace_back();
    for (int i = 0; attributes[i] != nullptr; i += 2) {
      if (std::string(attributes[i]) == "r") r.cells.back().reference = attributes[i + 1];
      if (std::string(attributes[i]) == "t") r.cells.back().type = attributes[i + 1];
    }
  } else if (element == "v") {
    r.inValue = true;
    r.text.clear();
  }
}

void endElement(void* data, const XML_Char* name) {
  auto& r = *static_cast<PartReader*>(data);
  const std::string element = name;
  if (element == "t" && r.inText) {
    r.inText = false;
    if (!r.cells.empty() && r.cells.back().type == "inlineStr") {
      r.cells.back().value += r.text;
    } else if (!r.strings.empty()) {
      r.strings.back() += r.text;
    }
  } else if (element == "v" && r.inValue) {
    r.inValue = false;
    if (!r.cells.empty()) r.cells.back().value = r.text;
  }
}

void characters(void* data, const XML_Char* text, int length) {
  auto& r = *static_cast<PartReader*>(data);
  if (r.inText || r.inValue) r.text.append(text, static_cast<std::size_t>(length));
}

// Parses one part; the problem, or empty.
std::string parse(const std::string& name, const std::string& bytes, PartReader& into) {
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
  if (!parser) return "no XML parser";
  XML_SetUserData(parser.get(), &into);
  XML_SetElementHandler(parser.get(), startElement, endElement);
  XML_SetCharacterDataHandler(parser.get(), characters);
  if (XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_ERROR) {
    return name + " is not well-formed XML: " + XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
           std::to_string(XML_GetCurrentLineNumber(parser.get()));
  }
  return {};
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string decodeCellEscapes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      std::uint32_t c = 0;
      bool hex = true;
      for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int v = hexValue(text[k]);
        hex = hex && v >= 0;
        c = c * 16 + static_cast<std::uint32_t>(v < 0 ? 0 : v);
      }
      if (hex) {
        appendUtf8(out, c);
        i += 7;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

XlsxTexts readXlsxTexts(const std::string& path) {
  XlsxTexts result;
  std::unique_ptr<void, decltype(&unzClose)> zip(unzOpen64(path.c_str()), unzClose);
  if (!zip) {
    result.problem = "not a zip file";
    return result;
  }
  PartReader strings, sheet;
  bool sawSheet = false;
  for (int at = unzGoToFirstFile(zip.get()); at == UNZ_OK; at = unzGoToNextFile(zip.get())) {
    unz_file_info64 info{};
    char name[512];
    if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      result.problem = "an unreadable zip entry";
      return result;
    }
    const std::string part = name;
    if (!endsWith(part, ".xml") && !endsWith(part, ".rels")) continue;
    if (info.uncompressed_size > kMaxPartBytes || unzOpenCurrentFile(zip.get()) != UNZ_OK) {
      result.problem = part + " cannot be read";
      return result;
    }
    std::string bytes(static_cast<std::size_t>(info.uncompressed_size), '\0');
    const int read = bytes.empty() ? 0 : unzReadCurrentFile(zip.get(), bytes.data(), static_cast<unsigned>(bytes.size()));
    if (unzCloseCurrentFile(zip.get()) != UNZ_OK || read != static_cast<int>(bytes.size())) {
      result.problem = part + " is damaged";
      return result;
    }
    PartReader ignored;
    PartReader& into = part == "xl/sharedStrings.xml" ? strings : part == "xl/worksheets/sheet1.xml" ? sheet : ignored;
    sawSheet = sawSheet || &into == &sheet;
    result.problem = parse(part, bytes, into);
    if (!result.problem.empty()) return result;
  }
  if (!sawSheet) {
    result.problem = "no first sheet";
    return result;
  }
  for (const PartReader::Cell& cell : sheet.cells) {
    if (cell.type == "inlineStr") {
      result.cells[cell.reference] = decodeCellEscapes(cell.value);
    } else if (cell.type == "s") {
      std::size_t index = 0;
      const auto [end, error] = std::from_chars(cell.value.data(), cell.value.data() + cell.value.size(), index);
      if (error != std::errc() || end != cell.value.data() + cell.value.size() || index >= strings.strings.size()) {
        result.problem = "cell " + cell.reference + " names a shared string that is not there";
        return result;
      }
      result.cells[cell.reference] = decodeCellEscapes(strings.strings[index]);
    }
  }
  return result;
}

}  // namespace quorix::testing
