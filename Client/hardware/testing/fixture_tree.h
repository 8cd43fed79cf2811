// A fake system for the library's tests: a temporary directory that stands
// for "/" (the test writes the /proc, /sys, /etc and /var files it needs)
// and host services that answer from fields the test sets.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Client/hardware/system_root.h"

namespace quorix::hardware::testing {

// A library text for comparisons: "<null>" for a null pointer.
inline std::string shown(const char* text) { return text == nullptr ? "<null>" : text; }

// Makes every allocation after the first `count` fail while it lives, and
// ends that however the test leaves its scope.
class FailingAllocations {
 public:
  explicit FailingAllocations(long count);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

class FakeHostServices final : public HostServices {
 public:
  std::optional<std::string> host = std::string("pc-fixture");
  std::optional<std::string> user = std::string("alice");
  std::map<std::string, std::vector<IPv4Address>> addresses;
  std::vector<IPv4Address> interfaces;
  mutable int interfaceQuestions = 0;  // how often the interfaces were asked
  std::map<std::string, FilesystemSize> filesystems;
  std::optional<std::string> release = std::string("6.1.0-18-amd64");
  std::optional<std::uint32_t> timeStampMHz = 2400u;
  std::vector<PrinterFacts> printers;
  // How often the spooler and the resolver were asked.
  mutable int printerQuestions = 0;
  mutable int resolveQuestions = 0;
  // The device, mount, printer and network events so far, which a test
  // moves on to stand for an event; nullopt (as at first): no events are
  // watched, and every collection reads the tree (and asks the spooler and
  // the resolver) again.
  std::optional<std::uint64_t> deviceEvents;
  std::optional<std::uint64_t> mountEvents;
  std::optional<std::uint64_t> printerEvents;
  std::optional<std::uint64_t> networkEvents;

  bool hostName(std::string& out) const override;
  bool userName(std::string& out) const override;
  std::vector<IPv4Address> resolveIPv4(const std::string& name) const override;
  std::vector<IPv4Address> interfaceIPv4Addresses() const override {
    ++interfaceQuestions;
    return interfaces;
  }
  bool filesystemSize(const std::string& mountPoint, FilesystemSize& out) const override;
  bool kernelRelease(std::string& out) const override;
  std::optional<std::uint32_t> measureTimeStampMHz() const override { return timeStampMHz; }
  std::vector<PrinterFacts> listPrinters() const override {
    ++printerQuestions;
    return printers;
  }
  std::optional<std::uint64_t> deviceGeneration() const override { return deviceEvents; }
  std::optional<std::uint64_t> mountGeneration() const override { return mountEvents; }
  std::optional<std::uint64_t> printerGeneration() const override { return printerEvents; }
  std::optional<std::uint64_t> networkGeneration() const override { return networkEvents; }
};

class FixtureTree {
 public:
  FixtureTree();
  ~FixtureTree();
  FixtureTree(const FixtureTree&) = delete;
  FixtureTree& operator=(const FixtureTree&) = delete;

  // Writes a file at an absolute system path inside the tree, creating its
  // folders.
  void write(std::string_view absolute, std::string_view content);
  void makeDirectory(std::string_view absolute);
  // A symbolic link at absolute pointing to target (taken as written).
  void link(std::string_view absolute, std::string_view target);

  const std::string& directory() const { return directory_; }
  SystemRoot root() const { return SystemRoot(directory_, services); }

  FakeHostServices services;

 private:
  std::string directory_;
};

}  // namespace quorix::hardware::testing
