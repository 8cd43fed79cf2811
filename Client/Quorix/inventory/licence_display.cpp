#include "Client/Quorix/inventory/licence_display.h"

#include <cmath>
#include <cstdio>

#include "Client/Quorix/inventory/network_pc_list.h"
#include "Client/Quorix/inventory/validators.h"

namespace quorix::client {
namespace {

std::string number(const char* pattern, std::uint32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string trimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool IsViolated(const LicenceRecord& r) { return r.licences != kUnlimitedLicences && r.installations > r.licences; }

std::vector<LicenceRecord> BuildDisplayList(const std::vector<LicenceRecord>& list, LicenceDisplayMode mode) {
  std::vector<LicenceRecord> shown;
  for (const LicenceRecord& r : list) {
    const bool keep = mode == LicenceDisplayMode::All || (mode == LicenceDisplayMode::Alertable && r.alertFlag == 1) ||
                      (mode == LicenceDisplayMode::Violated && r.installations > r.licences);
    if (keep) shown.push_back(r);
  }
  return shown;
}

LicenceRowLook RowLook(int gridRow, const LicenceRecord& r) {
  LicenceRowLook look;
  look.red = IsViolated(r);
  look.bold = r.installations > r.alertLimit || look.red;
  look.alertTicked = r.alertFlag != 0;
  char row[32];
  std::snprintf(row, sizeof row, "%4d", gridRow);
  look.texts = {row,
                r.name,
                number("%3u", r.installations),
                r.licences == kUnlimitedLicences ? "Unlimited" : number("%3u", r.licences),
                number("%3u", r.alertLimit),
                ""};
  return look;
}

std::array<int, kLicenceColumns> LicenceColumnWidths(int clientWidthPx, int logPixelsX) {
  std::array<int, kLicenceColumns> widths{};
  double w = static_cast<double>(clientWidthPx - 1) * 1440.0 / (logPixelsX > 0 ? logPixelsX : 96);
  widths[0] = 540;
  w -= 540;
  const double unit = w / 100;
  // Each column takes away exactly the width it was given, so the last one
  // gets what is left and the row never passes the grid's width.
  widths[1] = static_cast<int>(std::trunc(unit * 45));
  w -= widths[1];
  for (int c = 2; c <= 4; ++c) {
    widths[static_cast<std::size_t>(c)] = static_cast<int>(std::trunc(unit * 15));
    w -= widths[static_cast<std::size_t>(c)];
  }
  widths[5] = static_cast<int>(std::trunc(w));
  return widths;
}

std::vector<std::string> InstalledPcNames(std::string list) {
  std::vector<std::string> names;
  for (std::size_t at = list.find(';'); !list.empty() && at != std::string::npos && at > 0; at = list.find(';')) {
    const std::string name = trimBlanks(CapitaliseName(list.substr(0, at)));
    list.erase(0, at + 1);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

const std::vector<TipElement>& LicenceHelpTip() {
  using K = TipElement::Kind;
  static const std::vector<TipElement> kTip = {
      {K::FontFace, "Courier New", 0},
      {K::FontSize, "", 9},
      {K::Bold, "", 1},
      {K::FontSize, "", 9},
      {K::Text, "Software Licence Management\n", 0},
      {K::Bold, "", 0},
      {K::FontSize, "", 9},
      {K::Text, "This view helps you manage the software licences of your whole network automatically.\n", 0},
      {K::Bold, "", 1},
      {K::FontSize, "", 9},
      {K::Text, "How to do...\n", 0},
      {K::Bold, "", 0},
      {K::FontSize, "", 9},
      {K::Text, "Listed here are the list of software installed across your LAN where Quorix is installed.\n", 0},
      {K::Bullet, "", 1},
      {K::FontSize, "", 9},
      {K::Text,
       "Double click on 'Software' or 'Installations' to view the list of PCs where the software is installed.\n", 0},
      {K::FontSize, "", 9},
      {K::Text, "Double click on 'Licences' or 'Alert Limit' to modify the licences.\n", 0},
      {K::FontSize, "", 9},
      {K::Text,
       "Click on Alert to enable or disable the alert for that software. A note will be sent when limit exceeds.\n",
       0},
      {K::FontSize, "", 9},
      {K::Text, "Right click to view the options.\n", 0},
      {K::Bullet, "", 0},
  };
  return kTip;
}

bool IsValidCost(std::string& cost) {
  return IsDecimalOrWildcard(cost) && cost.find('*') == std::string::npos;
}

}  // namespace quorix::client
