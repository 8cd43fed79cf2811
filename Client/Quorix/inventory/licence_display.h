// What the licence view shows, as plain values: which titles a display mode
// keeps, how each grid row looks (texts, bold, red, the alert picture), the
// column widths, the PCs of a title's machine list, and the help tip's text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/licence_request.h"

namespace quorix::client {

enum class LicenceDisplayMode : std::uint8_t {
  All = 0,        // every title
  Alertable = 1,  // titles with alerts on
  Violated = 2,   // titles installed on more PCs than they have licences
};

// The titles of list that mode keeps, in the list's order.
std::vector<LicenceRecord> BuildDisplayList(const std::vector<LicenceRecord>& list, LicenceDisplayMode mode);

// Installations above the licences (never for unlimited licences).
bool IsViolated(const LicenceRecord& record);

inline constexpr int kLicenceColumns = 6;
inline constexpr const char* kLicenceHeaders[kLicenceColumns] = {"Sl.No",    "Software",    "Installations",
                                                                 "Licences", "Alert Limit", "Alert"};

// One grid row: bold when the installations pass the alert limit or the
// licences, red when they pass the licences; the sixth column shows the
// ticked or the empty alert box.
struct LicenceRowLook {
  std::array<std::string, kLicenceColumns> texts;
  bool bold = false;
  bool red = false;
  bool alertTicked = false;
};
LicenceRowLook RowLook(int gridRow, const LicenceRecord& record);

// The column widths in twips for a grid of clientWidthPx pixels on a screen
// of logPixelsX pixels per inch.
std::array<int, kLicenceColumns> LicenceColumnWidths(int clientWidthPx, int logPixelsX);

// The PCs of a machine list in list order: the text before each ";", in
// lower case with a capital first letter and without surrounding blanks;
// the walk ends at an empty element or when no ";" is left.
std::vector<std::string> InstalledPcNames(std::string machineList);

// One element of the help tip, in order: a font face, a size, bold on or
// off, a text, bullets on or off.
struct TipElement {
  enum Kind { FontFace, FontSize, Bold, Text, Bullet } kind;
  std::string text;  // FontFace and Text
  int value = 0;     // FontSize; 1 or 0 for Bold and Bullet
};
const std::vector<TipElement>& LicenceHelpTip();

// The check of the licence information dialog's cost: trimmed in place,
// digits with at most one point that is not the last character.
bool IsValidCost(std::string& cost);

}  // namespace quorix::client
