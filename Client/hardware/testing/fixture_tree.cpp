#include "fixture_tree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "Client/hardware/library_heap.h"

namespace quorix::hardware::testing {

FailingAllocations::FailingAllocations(long count) { failAllocationsAfter(count); }

FailingAllocations::~FailingAllocations() { resetAllocationFailures(); }

bool FakeHostServices::hostName(std::string& out) const {
  if (!host) return false;
  out = *host;
  return true;
}

bool FakeHostServices::userName(std::string& out) const {
  if (!user) return false;
  out = *user;
  return true;
}

std::vector<IPv4Address> FakeHostServices::resolveIPv4(const std::string& name) const {
  ++resolveQuestions;
  const auto it = addresses.find(name);
  return it == addresses.end() ? std::vector<IPv4Address>() : it->second;
}

bool FakeHostServices::filesystemSize(const std::string& mountPoint, FilesystemSize& out) const {
  const auto it = filesystems.find(mountPoint);
  if (it == filesystems.end()) return false;
  out = it->second;
  return true;
}

bool FakeHostServices::kernelRelease(std::string& out) const {
  if (!release) return false;
  out = *release;
  return true;
}

FixtureTree::FixtureTree() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qxhw-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
}

FixtureTree::~FixtureTree() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void FixtureTree::write(std::string_view absolute, std::string_view content) {
  const std::filesystem::path path = directory_ + std::string(absolute);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write fixture file " + path.string());
}

void FixtureTree::makeDirectory(std::string_view absolute) {
  std::filesystem::create_directories(directory_ + std::string(absolute));
}

void FixtureTree::link(std::string_view absolute, std::string_view target) {
  const std::filesystem::path path = directory_ + std::string(absolute);
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::create_symlink(std::string(target), path);
}

}  // namespace quorix::hardware::testing
