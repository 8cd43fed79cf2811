// The printer watch on real file events: a fixture tree stands for "/" and a
// folder in it for the user's home; each row changes the print service's
// files the way the service, its tools or the user do, and the next
// question tells (or does not) of a change.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "printer_events.h"
#include "testing/case_names.h"
#include "testing/fixture_tree.h"

namespace quorix::hardware {
namespace {

using testing::FixtureTree;
using testing::PrintTo;

constexpr const char* kHome = "/home/alice";

struct PrinterWatchCase {
  const char* name;
  std::function<void(FixtureTree&)> before;  // the tree before the watch is set
  std::function<void(FixtureTree&)> change;
  bool moves;
};

class PrinterWatchChanges : public ::testing::TestWithParam<PrinterWatchCase> {};

TEST_P(PrinterWatchChanges, TheNextQuestionTellsOfAChangeOnce) {
  const PrinterWatchCase& c = GetParam();
  FixtureTree tree;
  tree.write("/etc/cups/cupsd.conf", "Listen localhost:631\n");
  tree.makeDirectory("/run");
  tree.makeDirectory(kHome);
  c.before(tree);
  PrinterChangeWatch watch(tree.directory(), kHome);
  ASSERT_EQ(watch.generation(), 0u);
  EXPECT_EQ(watch.generation(), 0u);

  c.change(tree);
  EXPECT_EQ(watch.generation(), c.moves ? 1u : 0u);
  // The change was taken: asked again, the count stays.
  EXPECT_EQ(watch.generation(), c.moves ? 1u : 0u);
}

const auto nothing = [](FixtureTree&) {};

INSTANTIATE_TEST_SUITE_P(
    Files, PrinterWatchChanges,
    ::testing::Values(
        PrinterWatchCase{"a queue added", nothing,
                         [](FixtureTree& tree) { tree.write("/etc/cups/printers.conf", "<Printer laser>\n"); },
                         true},
        PrinterWatchCase{"the printers file replaced by a rename",
                         [](FixtureTree& tree) { tree.write("/etc/cups/printers.conf", "<Printer laser>\n"); },
                         [](FixtureTree& tree) {
                           tree.write("/etc/cups/printers.conf.N", "<Printer laser>\nState Stopped\n");
                           std::filesystem::rename(tree.directory() + "/etc/cups/printers.conf.N",
                                                   tree.directory() + "/etc/cups/printers.conf");
                         },
                         true},
        PrinterWatchCase{"a class added", nothing,
                         [](FixtureTree& tree) { tree.write("/etc/cups/classes.conf", "<Class office>\n"); }, true},
        PrinterWatchCase{"another server chosen", nothing,
                         [](FixtureTree& tree) { tree.write("/etc/cups/client.conf", "ServerName print\n"); }, true},
        PrinterWatchCase{"the user's default printer",
                         [](FixtureTree& tree) { tree.makeDirectory(std::string(kHome) + "/.cups"); },
                         [](FixtureTree& tree) { tree.write(std::string(kHome) + "/.cups/lpoptions", "Default laser\n"); },
                         true},
        PrinterWatchCase{"the user's first settings", nothing,
                         [](FixtureTree& tree) { tree.write(std::string(kHome) + "/.cups/lpoptions", "Default laser\n"); },
                         true},
        PrinterWatchCase{"the service started", nothing,
                         [](FixtureTree& tree) { tree.write("/run/cups/cups.sock", ""); }, true},
        PrinterWatchCase{"the service ended", [](FixtureTree& tree) { tree.write("/run/cups/cups.sock", ""); },
                         [](FixtureTree& tree) { std::filesystem::remove(tree.directory() + "/run/cups/cups.sock"); },
                         true},
        PrinterWatchCase{"the service's folder removed",
                         [](FixtureTree& tree) { tree.write("/etc/cups/printers.conf", "<Printer laser>\n"); },
                         [](FixtureTree& tree) { std::filesystem::remove_all(tree.directory() + "/etc/cups"); }, true},
        PrinterWatchCase{"another file of the service", nothing,
                         [](FixtureTree& tree) { tree.write("/etc/cups/cupsd.conf", "Listen *:631\n"); }, false},
        PrinterWatchCase{"another file of the user", nothing,
                         [](FixtureTree& tree) { tree.write(std::string(kHome) + "/notes.txt", "lunch\n"); }, false},
        PrinterWatchCase{"another folder of /etc", nothing,
                         [](FixtureTree& tree) { tree.write("/etc/cron.d/backup", "0 1 * * * root true\n"); },
                         false}),
    testing::rowNameOfTest);

// The print service installed after the watch was set: its folder is
// watched from the moment it is made, so the queue added into it counts.
TEST(PrinterWatch, AFolderMadeLaterIsWatchedFromThen) {
  FixtureTree tree;
  tree.makeDirectory("/etc");
  PrinterChangeWatch watch(tree.directory(), "");
  ASSERT_EQ(watch.generation(), 0u);
  tree.makeDirectory("/etc/cups");
  EXPECT_EQ(watch.generation(), 1u);
  EXPECT_EQ(watch.generation(), 1u);
  tree.write("/etc/cups/printers.conf", "<Printer laser>\n");
  EXPECT_EQ(watch.generation(), 2u);
  EXPECT_EQ(watch.generation(), 2u);
}

}  // namespace
}  // namespace quorix::hardware
