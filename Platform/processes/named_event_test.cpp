#include "Platform/processes/named_event.h"

#include <gtest/gtest.h>

#include <thread>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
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
  testing::TempFolder folder_;
};

TEST_F(NamedEventTest, TheNameCarriesTheRunTimeDirectory) {
  const std::string here = namedEventSystemName("QxTestEvent");
  EXPECT_EQ(here.rfind("/QxTestEvent.", 0), 0u) << here;
  EXPECT_EQ(here.size(), std::string("/QxTestEvent.").size() + 16);
  EXPECT_EQ(here.find('/', 1), std::string::npos);
  EXPECT_EQ(namedEventSystemName("QxTestEvent"), here);
  testing::TempFolder other;
  setPathRootsForTesting({other / "sys", other / "data", other / "run"});
  EXPECT_NE(namedEventSystemName("QxTestEvent"), here);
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
  const std::string file = semaphoreFile(namedEventSystemName("QxTestEvent"));
  {
    NamedEvent event;
    ASSERT_TRUE(event.open("QxTestEvent").ok());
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
