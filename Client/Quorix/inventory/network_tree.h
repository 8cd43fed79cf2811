// What the network tree shows, as plain values: the picture of each PC
// (its OS and state), which items can be selected and exported, and the
// saved queries read back from "QueryData".
//
// The tree's pictures are an image list indexed as:
//   0            "Entire Network"
//   1 .. 18      a PC with Windows 95, 98, NT, 2000, ME or XP: three per
//                version, for a running client, up without a client, down
//   19, 20, 24   a PC with any other OS text (or none): the generic PC
//                picture, up without a client, down, running client
//   21           "Query"
//   22           a saved query
//   23           a PC of a saved query's result
// A PC with any other OS is shown, selected, viewed and exported like every
// other PC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::client {

enum TreeImage : int {
  kImageEntireNetwork = 0,
  kImageWindows95 = 1,
  kImageWindows98 = 4,
  kImageWindowsNT = 7,
  kImageWindows2000 = 10,
  kImageWindowsME = 13,
  kImageWindowsXP = 16,
  kImageOtherUp = 19,
  kImageOtherDown = 20,
  kImageQueryRoot = 21,
  kImageSavedQuery = 22,
  kImageQueryPc = 23,
  kImageOtherRunning = 24,
  kTreeImageCount = 25,
};

inline constexpr const char* kEntireNetworkText = "Entire Network";
inline constexpr const char* kQueryRootText = "Query";

// The picture of a PC: its OS text compared exactly with the six Windows
// names, then its state. A state the tree does not know shows the "up
// without a client" picture of its group.
int PcImage(std::string_view osText, std::uint16_t state);

// Every PC picture: 1 .. 20, 23 and 24.
bool IsPcImage(int image);
// A selection that asks the server for a PC's information.
bool SelectsPc(int image);
// A selection the Export command works on: a PC, "Entire Network" or a
// saved query (everything but "Query").
bool IsExportableImage(int image);

// One child of the selected item: its text and picture.
struct TreeChild {
  std::string text;
  int image = 0;
};
// The PCs to export for a selected item: the item itself when it is a PC;
// for "Entire Network" or a saved query its PC children in tree order;
// nothing otherwise.
std::vector<std::string> ExportNames(const std::string& text, int image, const std::vector<TreeChild>& children);

// One saved query as the tree lists it.
struct SavedQueryEntry {
  std::string name;
  std::vector<std::string> pcs;  // capitalised, in the result's order
};

// The names of a saved result: every name followed by ";" (what follows the
// last ";" is dropped), each in lower case with a capital first letter.
std::vector<std::string> ResultNames(std::string_view result);

// Reads the saved queries of "QueryData" in file order. False as soon as a
// record cannot be read or a text runs past its record; out then holds the
// queries read before (and the names read of the failing one).
bool ReadSavedQueries(std::vector<SavedQueryEntry>& out);

}  // namespace quorix::client
