#include "Client/Quorix/inventory/network_tree.h"

#include "Client/Quorix/inventory/keyed_record_file.h"
#include "Client/Quorix/inventory/network_pc_list.h"
#include "Client/Quorix/records/client_codec.h"

namespace quorix::client {

int PcImage(std::string_view osText, std::uint16_t state) {
  struct Version {
    const char* os;
    int image;
  };
  static constexpr Version kVersions[] = {{"Windows 95", kImageWindows95},     {"Windows 98", kImageWindows98},
                                          {"Windows NT", kImageWindowsNT},     {"Windows 2000", kImageWindows2000},
                                          {"Windows ME", kImageWindowsME},     {"Windows XP", kImageWindowsXP}};
  for (const Version& v : kVersions) {
    if (osText == v.os) {
      if (state == kPcRunning) return v.image;
      if (state == kPcDown) return v.image + 2;
      return v.image + 1;
    }
  }
  if (state == kPcRunning) return kImageOtherRunning;
  if (state == kPcDown) return kImageOtherDown;
  return kImageOtherUp;
}

bool IsPcImage(int image) {
  return (image >= kImageWindows95 && image <= kImageOtherDown) || image == kImageQueryPc ||
         image == kImageOtherRunning;
}

bool SelectsPc(int image) { return IsPcImage(image); }

bool IsExportableImage(int image) {
  return IsPcImage(image) || image == kImageEntireNetwork || image == kImageSavedQuery;
}

std::vector<std::string> ExportNames(const std::string& text, int image, const std::vector<TreeChild>& children) {
  std::vector<std::string> names;
  if (IsPcImage(image)) {
    names.push_back(text);
  } else if (image == kImageEntireNetwork || image == kImageSavedQuery) {
    for (const TreeChild& child : children) {
      if (IsPcImage(child.image)) names.push_back(child.text);
    }
  }
  return names;
}

std::vector<std::string> ResultNames(std::string_view result) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t end = result.find(';'); end != std::string_view::npos; end = result.find(';', start)) {
    names.push_back(CapitaliseName(result.substr(start, end - start)));
    start = end + 1;
  }
  return names;
}

bool ReadSavedQueries(std::vector<SavedQueryEntry>& out) {
  std::uint16_t count = 0;
  if (RecordFileCount(kQueryDataFileName, &count) != 1) return false;
  for (std::uint16_t n = 0; n < count; ++n) {
    std::vector<std::uint8_t> data;
    std::uint32_t length = 0;
    std::uint16_t id = 0;
    if (RecordFileReadAt(kQueryDataFileName, n, &data, &length, &id) != 1) return false;
    // The record's texts are read with its length taken as 16 bits, as it
    // was written; a longer record cannot be one of ours.
    if (data.size() > 0xFFFF) return false;
    const auto size = static_cast<std::uint16_t>(data.size());
    std::string name, query, result;
    int offset = 0;
    if (size == 0 || GetCString(data.data(), name, size, &offset) != 1) return false;
    out.push_back({name, {}});
    if (GetCString(data.data(), query, size, &offset) != 1 || GetCString(data.data(), result, size, &offset) != 1) {
      return false;
    }
    out.back().pcs = ResultNames(result);
  }
  return true;
}

}  // namespace quorix::client
