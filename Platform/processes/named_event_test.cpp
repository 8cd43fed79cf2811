#include "Platform/processes/named_event.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Platform/testing/own_file_system.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

using namespace std::chrono_literals;

// Named semaphores live in /dev/shm as "sem.<name without the slash>".
std::string semaphoreFile(const std::string& systemName) { return "/dev/shm/sem." + systemName.substr(1); }

class NamedEventTest : public ::testing::Test {
 protected:
  void SetUp() override { setPathRootsForTesting({folder_ / "sys", folder_ / "data", folder_ / "run"}); }
  void TearDown() override { clearPathRootsForTesting(); }
  // The name of the event called name with the run-time folder at `run`;
  // empty when it has none.
  std::string systemNameAt(const std::string& run, std::string_view name = "QxTestEvent") {
    setPathRootsForTesting({folder_ / "sys", folder_ / "data", run});
    std::string systemName;
    if (!namedEventSystemName(name, systemName).ok()) return {};
    return systemName;
  }
  testing::TempFolder folder_;
};

TEST_F(NamedEventTest, TheNameCarriesTheEventsNameAndTheRunTimeFolder) {
  ASSERT_TRUE(makeFolders(folder_ / "run").ok());
  const std::string here = systemNameAt(folder_ / "run");
  EXPECT_EQ(here.rfind("/QxTestEvent.", 0), 0u) << here;
  EXPECT_EQ(here.find('/', 1), std::string::npos) << here;
  EXPECT_EQ(systemNameAt(folder_ / "run"), here);
  EXPECT_NE(systemNameAt(folder_ / "run", "QxOtherEvent"), systemNameAt(folder_ / "run"));
  testing::TempFolder other;
  ASSERT_TRUE(makeFolders(other / "run").ok());
  EXPECT_NE(systemNameAt(other / "run"), here);
  // No run-time folder, no name; opening the event makes the folder.
  std::string none = "unchanged";
  setPathRootsForTesting({folder_ / "sys", folder_ / "data", folder_ / "missing"});
  EXPECT_EQ(namedEventSystemName("QxTestEvent", none).error, ENOENT);
  EXPECT_EQ(none, "unchanged");
  EXPECT_TRUE(removeNamedEvent("QxTestEvent").ok());
  NamedEvent event;
  ASSERT_TRUE(event.open("QxTestEvent").ok());
  EXPECT_EQ(pathKind(folder_ / "missing"), PathKind::Folder);
}

// Programs meet on one event when they share a run-time folder, not when
// their folders' paths read the same: clients whose run-time folders are
// different mounts of one path (containers that share /dev/shm) or a folder
// put in the place of another have events of their own, and a folder
// reached by another path (a symbolic link) is the same folder.
TEST_F(NamedEventTest, TheNameIsTheRunTimeFolderItselfNotTheTextOfItsPath) {
  const std::string run = folder_ / "run";
  ASSERT_TRUE(makeFolders(run).ok());
  const std::string first = systemNameAt(run);
  ASSERT_FALSE(first.empty());

  ASSERT_EQ(::symlink(run.c_str(), (folder_ / "link").c_str()), 0);
  EXPECT_EQ(systemNameAt(folder_ / "link"), first) << "the same folder by another path";
  EXPECT_EQ(systemNameAt(run + "/."), first) << "the same folder by another path";

  ASSERT_EQ(::rename(run.c_str(), (folder_ / "run.old").c_str()), 0);
  ASSERT_TRUE(makeFolders(run).ok());
  EXPECT_NE(systemNameAt(run), first) << "another folder at the same path";
  const std::string second = systemNameAt(run);

  // Another mount at the same path, as a second container's run-time folder
  // is; seen from a thread with a mount namespace of its own.
  std::string mounted;
  const std::string why = quorix::testing::runWithOwnFileSystem(run, [&] { mounted = systemNameAt(run); });
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_FALSE(mounted.empty());
  EXPECT_NE(mounted, second) << "another mount at the same path";
  EXPECT_EQ(systemNameAt(run), second);
}

TEST_F(NamedEventTest, ASetWakesOneWaitAndClosingRemovesTheName) {
  NamedEvent waiting;
  ASSERT_TRUE(waiting.open("QxTestEvent").ok());
  ASSERT_TRUE(waiting.isOpen());
  EXPECT_EQ(pathKind(semaphoreFile(waiting.systemName())), PathKind::File);
  EXPECT_EQ(waiting.wait(20ms).code, EventCode::TimedOut);

  NamedEvent setter;  // as the other program holds it
  ASSERT_TRUE(setter.open("QxTestEvent").ok());
  EXPECT_EQ(setter.systemName(), waiting.systemName());
  ASSERT_TRUE(setter.set().ok());
  ASSERT_TRUE(setter.set().ok());
  EXPECT_EQ(waiting.wait(5s).code, EventCode::Set);
  // Both sets woke that one wait.
  EXPECT_EQ(waiting.wait(20ms).code, EventCode::TimedOut);

  // A set from another thread ends a wait in progress, with a time-out or
  // without one.
  std::thread later([&] { (void)setter.set(); });
  EXPECT_EQ(waiting.wait(10s).code, EventCode::Set);
  later.join();
  std::thread again([&] { (void)setter.set(); });
  EXPECT_EQ(waiting.waitUntilSet().code, EventCode::Set);
  again.join();

  const std::string file = semaphoreFile(waiting.systemName());
  waiting.close();
  EXPECT_FALSE(waiting.isOpen());
  EXPECT_EQ(pathKind(file), PathKind::Missing);
  setter.close();
}

// What a program killed before it closed its event leaves is removed by name.
TEST_F(NamedEventTest, TheNameOfAnEventNobodyClosedCanBeRemoved) {
  std::string file;
  {
    NamedEvent event;
    ASSERT_TRUE(event.open("QxTestEvent").ok());
    file = semaphoreFile(event.systemName());
    EXPECT_EQ(pathKind(file), PathKind::File);
    EXPECT_TRUE(removeNamedEvent("QxTestEvent").ok());
    EXPECT_EQ(pathKind(file), PathKind::Missing);
    EXPECT_TRUE(event.set().ok());  // an open event still works without its name
  }
  EXPECT_TRUE(removeNamedEvent("QxTestEvent").ok());  // none left: fine too
}

TEST_F(NamedEventTest, AClosedEventRefusesUse) {
  NamedEvent event;
  EXPECT_EQ(event.set().code, EventCode::Failed);
  EXPECT_EQ(event.wait(1ms).code, EventCode::Failed);
  EXPECT_EQ(event.waitUntilSet().code, EventCode::Failed);
  EXPECT_EQ(event.open("bad/name").code, EventCode::Failed);
  EXPECT_FALSE(event.isOpen());
}

}  // namespace
}  // namespace quorix::platform
