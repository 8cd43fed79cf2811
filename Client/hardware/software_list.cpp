// Installed software: the packages that the dpkg status file records as
// installed, each by its package name, sorted by name. Packages that are
// removed (only their configuration files left), half-installed, unpacked
// or half-configured are not installed and not listed. A package installed
// for two architectures is listed twice, next to itself.
//
// Reading and sorting the status file (thousands of packages, hundreds of
// kilobytes) is most of what an inventory costs, and the file changes only
// when packages are installed or removed: the sorted names are kept with
// the stamp of the file they came from (kept_readings.h) and listed again
// from memory while the file keeps that stamp (dpkg replaces the file
// whole, so every change gives it another one).
#include <memory>
#include <string>

#include "collectors.h"
#include "kept_readings.h"
#include "library_heap.h"
#include "sorted_order.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

constexpr std::size_t kMaxStatusFileBytes = 256u << 20;

// The third word of "Status: install ok installed" is the package's state.
bool isInstalledState(std::string_view status) {
  const std::size_t lastBlank = status.find_last_of(' ');
  const std::string_view state =
      lastBlank == std::string_view::npos ? status : status.substr(lastBlank + 1);
  return state == "installed" || state == "triggers-pending" || state == "triggers-awaited";
}

void releaseSoftwareChain(SoftwareNode* node) {
  releaseChain(node, [](SoftwareNode& program) { releaseBlock(program.name); });
}

constexpr std::string_view kStatusFile = "/var/lib/dpkg/status";

std::vector<std::string> sortedPackages(const SystemRoot& root) {
  std::vector<std::string> packages = readInstalledPackages(root);
  const std::vector<std::string_view> keys(packages.begin(), packages.end());
  const std::vector<std::size_t> order = insertionOrder(keys);
  std::vector<std::string> sorted;
  sorted.reserve(packages.size());
  for (const std::size_t index : order) sorted.push_back(std::move(packages[index]));
  return sorted;
}

}  // namespace

std::vector<std::string> readInstalledPackages(const SystemRoot& root) {
  std::vector<std::string> packages;
  std::string status;
  if (!root.readFile(kStatusFile, status, kMaxStatusFileBytes)) return packages;
  std::string_view name;
  bool installed = false;
  const auto endParagraph = [&] {
    if (!name.empty() && installed) packages.emplace_back(name);
    name = {};
    installed = false;
  };
  forEachLine(status, [&](std::string_view line) {
    if (trimSpace(line).empty()) {
      endParagraph();
      return;
    }
    if (line.front() == ' ' || line.front() == '\t') return;  // continuation of a field
    std::string_view key;
    std::string_view value;
    if (!splitField(line, ':', key, value)) return;
    if (equalNoCase(key, "Package")) {
      // A second package name without a blank line first starts a new record.
      if (!name.empty()) endParagraph();
      name = value;
    } else if (equalNoCase(key, "Status")) {
      installed = isInstalledState(value);
    }
  });
  endParagraph();
  return packages;
}

std::shared_ptr<const std::vector<std::string>> installedPackagesSorted(const SystemRoot& root) {
  // Shared, not copied: each poll reads the names once, into its nodes.
  static KeptReadings<bool, std::shared_ptr<const std::vector<std::string>>> kept;
  return kept.get(root, kStatusFile, true,
                  [&] { return std::make_shared<const std::vector<std::string>>(sortedPackages(root)); });
}

void collectSoftwareInfo(const SystemRoot& root, SoftwareNode** head) {
  if (head == nullptr) return;
  const std::shared_ptr<const std::vector<std::string>> kept = installedPackagesSorted(root);
  const std::vector<std::string>& packages = *kept;

  SoftwareNode* first = nullptr;
  SoftwareNode* last = nullptr;
  for (const std::string& package : packages) {
    auto* node = static_cast<SoftwareNode*>(allocateZeroed(sizeof(SoftwareNode)));
    if (node != nullptr) {
      linkAtEnd(first, last, node);
      node->name = allocateText(package);
    }
    if (node == nullptr || node->name == nullptr) {
      releaseSoftwareChain(first);
      return;
    }
  }
  *head = first;
}

void releaseSoftwareInfo(SoftwareNode** head) {
  if (head == nullptr) return;
  releaseSoftwareChain(*head);
  *head = nullptr;
}

}  // namespace quorix::hardware
