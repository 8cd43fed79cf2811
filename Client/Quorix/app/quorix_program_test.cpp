// Starts the Quorix program itself (offscreen, with its files and ports in a
// temporary directory and on 127.0.0.1) and talks to it as a server would.
#include <gtest/gtest.h>

#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/testing/waiting_connections.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Client/Quorix/app/program_test_fixture.h"
#include "Client/Quorix/reminders/reminder_store.h"
#include "Common/inventory_reader.h"
#include "Common/wire_codes.h"
#include "Platform/processes/named_event.h"
#include "Platform/files/paths.h"
#include "Platform/processes/process.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {
namespace {

using testing::Bytes;
using testing::FakeServer;

using ProgramTest = testing::QuorixProgramTest;

TEST_F(ProgramTest, FindsTheServerAnswersPollsAndRefusesASecondInstance) {
  startProgram(dir_ + "/first.err");
  Bytes datagram;
  std::uint16_t clientPort = 0;
  ASSERT_TRUE(server_.nextDatagram(datagram, std::chrono::seconds(20), &clientPort));
  EXPECT_EQ(datagram, (Bytes{0x01, 0x10}));

  server_.sendCode(clientPort, SERVER_REPLY);
  server_.sendCode(clientPort, STATUS_POLL);
  Bytes answer;
  ASSERT_TRUE(server_.nextConnection(answer, std::chrono::seconds(10)));
  EXPECT_EQ(answer, (Bytes{0x03, 0x10, 0x04, 0x10}));

  platform::ChildProcess& second = startProgram(dir_ + "/second.err");
  int status = -1;
  ASSERT_TRUE(second.wait(std::chrono::seconds(60), &status).ok());
  EXPECT_EQ(status, 1);  // exited (not killed) with status 1
  EXPECT_NE(readFile(dir_ + "/second.err").find("Quorix is already running. You can run only one instance of Quorix."),
            std::string::npos);
  // The first instance still serves.
  server_.sendCode(clientPort, CLIENT_STATUS);
  ASSERT_TRUE(server_.nextConnection(answer, std::chrono::seconds(10)));
  EXPECT_EQ(answer, (Bytes{0x27, 0x10}));
  // The inventory poll is answered with this PC's whole InventoryBuffer.
  server_.sendCode(clientPort, SYSTEM_INFO);
  ASSERT_TRUE(server_.nextConnection(answer, std::chrono::seconds(20)));
  ASSERT_GT(answer.size(), 2u);
  EXPECT_EQ(answer[0], 0x02);
  EXPECT_EQ(answer[1], 0x10);
  InventoryReport report;
  EXPECT_EQ(readInventoryBuffer(std::span<const std::uint8_t>(answer).subspan(2), report),
            InventoryReadError::None);
  EXPECT_FALSE(report.computerName.empty());
  EXPECT_FALSE(report.software.empty());
  // Its settings file records the start.
  EXPECT_NE(readFile(dir_ + "/config/quorix/Quorix.settings").find("SplashScreen = string:\"Show\""),
            std::string::npos);
}

// SIGTERM while an alarm pop-up shows (it refuses to be closed as a window)
// ends the program at once, with one goodbye to the server.
TEST_F(ProgramTest, SigtermEndsTheProgramWithAnAlarmOpenAndSaysGoodbyeOnce) {
  {
    // A reminder due now: it rings as start-up ends, before the client
    // announces itself.
    reminders::CReminderStore store(dir_);
    ASSERT_EQ(store.Open("Reminders"), reminders::store_code::kOpened);
    reminders::ReminderTypeRecord type;
    type.name = "Work";
    ASSERT_EQ(store.AddType(&type), reminders::store_code::kTypeAdded);
    reminders::ReminderRecord due;
    due.name = "Stand-up";
    due.start = store.clock().localTime();
    due.start.second = 0;
    due.start.milliseconds = 0;
    due.action.beep = 0;
    ASSERT_EQ(store.AddReminder(&type, &due), reminders::store_code::kReminderAdded);
    ASSERT_EQ(store.Close(), reminders::store_code::kClosed);
  }
  platform::ChildProcess& client = startProgram(dir_ + "/client.err");
  Bytes datagram;
  ASSERT_TRUE(server_.nextDatagram(datagram, std::chrono::seconds(30)));
  EXPECT_EQ(datagram, (Bytes{0x01, 0x10}));  // CLI_FINDSERVER: start-up has ended
  client.signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client.wait(std::chrono::seconds(30), &status).ok()) << readFile(dir_ + "/client.err");
  EXPECT_EQ(status, 0);
  int goodbyes = 0;
  while (server_.nextDatagram(datagram, std::chrono::milliseconds(500))) {
    if (datagram == Bytes{0x17, 0x10}) ++goodbyes;  // CLIENT_DOWN
  }
  EXPECT_EQ(goodbyes, 1);
}

// A server that asks for an answer and then does not take the connection
// (its queue of connections is full): SIGTERM while the client waits for
// it ends the program within a second all the same.
TEST_F(ProgramTest, SigtermWhileAPollAnswerWaitsOnTheServerEndsWithinASecond) {
  // A listener whose one place in its queue is taken: no further connection
  // is taken.
  platform::Socket full;
  platform::Ipv4Endpoint at;
  ASSERT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 0, full).ok());
  ASSERT_TRUE(platform::localEndpoint(full, at).ok());
  platform::Socket queued;
  ASSERT_TRUE(platform::connectTcp({platform::kLoopbackAddress, at.port}, std::chrono::seconds(5), queued).ok());

  platform::StartOptions options = programOptions(dir_ + "/client.err");
  pointLinkAt(options, at.port, 0);
  platform::ChildProcess& client = startProgram(options);
  Bytes datagram;
  std::uint16_t clientPort = 0;
  ASSERT_TRUE(server_.nextDatagram(datagram, std::chrono::seconds(30), &clientPort));
  server_.sendCode(clientPort, SERVER_REPLY);
  server_.sendCode(clientPort, STATUS_POLL);
  ASSERT_TRUE(quorix::testing::eventually([&] { return quorix::testing::connectionWaitingToBeTaken(at.port); },
                                          std::chrono::seconds(20), std::chrono::milliseconds(10)))
      << "the client did not try to answer the poll";

  const auto signalled = std::chrono::steady_clock::now();
  client.signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client.wait(std::chrono::seconds(60), &status).ok()) << readFile(dir_ + "/client.err");
  const auto took = std::chrono::steady_clock::now() - signalled;
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(status, 0);
  std::cout << "SIGTERM while a poll answer waits on its server: ended in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

// SIGTERM while the splash shows ends the program before it announces itself.
TEST_F(ProgramTest, SigtermDuringTheSplashEndsTheProgram) {
  platform::ChildProcess& client = startProgram(dir_ + "/client.err");
  // The settings file records the start before the splash shows.
  const std::string settings = dir_ + "/config/quorix/Quorix.settings";
  ASSERT_TRUE(quorix::testing::eventually(
      [&] { return readFile(settings).find("SplashScreen") != std::string::npos; }, std::chrono::seconds(30),
      std::chrono::milliseconds(5)));
  client.signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client.wait(std::chrono::seconds(30), &status).ok()) << readFile(dir_ + "/client.err");
  EXPECT_EQ(status, 0);
  Bytes datagram;
  EXPECT_FALSE(server_.nextDatagram(datagram, std::chrono::milliseconds(500)));  // it never announced itself
}

}  // namespace
}  // namespace quorix::client
