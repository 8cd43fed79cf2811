#include "Client/Quorix/remoteinstall/remote_installer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/remoteinstall/remote_install_orders.h"
#include "Client/Quorix/remoteinstall/remote_execute_input.h"
#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// True once a regular file exists at path (polled up to ten seconds).
bool fileAppears(const std::string& path) {
  return ::quorix::testing::eventually([&] { return platform::pathKind(path) == platform::PathKind::File; });
}

// A share "\\office-srv\apps" under the test's shares root, a temporary
// folder, and the fake server on 127.0.0.1 that collects what arrives.
class RemoteInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RememberWorkingDirectory(folder_.path());
    ASSERT_TRUE(platform::makeFolders(folder_ / "shares/office-srv/apps").ok());
    ASSERT_TRUE(platform::makeFolders(folder_ / "tmp").ok());
    RemoteInstallEnvironment env;
    env.server = [this] { return platform::Ipv4Endpoint{platform::kLoopbackAddress, server_.tcpPort()}; };
    env.temporaryFolder = folder_ / "tmp";
    env.sharesRoot = folder_ / "shares";
    env.start = [this](const std::string& program) {
      started_.push_back(program);
      return platform::startDetachedProgram({program}, folder_.path());
    };
    installer_ = std::make_unique<CRemoteInstaller>(env);
  }
  void TearDown() override { RememberWorkingDirectory(""); }

  void share(const std::string& name, const std::string& content, mode_t mode = 0644) {
    std::ofstream(folder_ / ("shares/office-srv/apps/" + name), std::ios::binary) << content;
    ::chmod((folder_ / ("shares/office-srv/apps/" + name)).c_str(), mode);
  }
  Bytes order(std::uint32_t id, const std::vector<std::string>& copy, const std::vector<std::string>& run) {
    Bytes bytes;
    EXPECT_TRUE(writeRemoteInstallOrder({id, "Tools", copy, run}, bytes));
    return bytes;
  }
  // The acknowledgement the fake server received next.
  bool nextAck(RemoteInstallAck& ack) {
    Bytes got;
    if (!server_.nextConnection(got, 10s) || got.size() < 6) return false;
    EXPECT_EQ(loadU16(got.data()), COPY_EXECUTE_APP_ACK);
    EXPECT_EQ(loadU32(got.data() + 2), got.size() - 6);
    return readRemoteInstallAck(std::span(got).subspan(6), ack) == DecodeError::None;
  }

  ::quorix::testing::TempFolder folder_;
  testing::FakeServer server_;
  std::unique_ptr<CRemoteInstaller> installer_;
  std::vector<std::string> started_;
};

TEST_F(RemoteInstallerTest, TheRequestReachesTheServerAsLaidOut) {
  ASSERT_EQ(installer_->SendRequest({"\\\\srv\\a"}, {}, "Up", "pc1;;pc2"), 1);
  Bytes got;
  ASSERT_TRUE(server_.nextConnection(got, 10s));
  const Bytes expected = {0x12, 0x10, 24, 0, 0, 0,                                      // code, length
                          0, 0, 0, 0, 2, 0, 'U', 'p', 8, 0, 'p', 'c', '1', ';', ';', 'p', 'c', '2',  // id, name, PCs
                          1, 0, 7, 0, '\\', '\\', 's', 'r', 'v', '\\', 'a',               // files to copy
                          0, 0};                                                           // files to execute
  Bytes fixed = expected;
  storeU32(fixed.data() + 2, static_cast<std::uint32_t>(fixed.size() - 6));
  EXPECT_EQ(got, fixed);
}

TEST_F(RemoteInstallerTest, AnOrderToExecuteCopiesRunsAndReportsPassed) {
  share("hello.sh", "#!/bin/sh\necho ran > ran-marker\n", 0755);
  ASSERT_EQ(installer_->OnRequest(order(9, {}, {"\\\\office-srv\\apps\\hello.sh"})), 1);
  RemoteInstallAck ack;
  ASSERT_TRUE(nextAck(ack));
  EXPECT_EQ(ack.sequenceId, 9u);
  EXPECT_EQ(ack.name, "Tools");
  EXPECT_EQ(ack.status, EXEC_PASSED);
  EXPECT_EQ(ack.message, "");
  EXPECT_EQ(started_, (std::vector<std::string>{folder_ / "tmp/hello.sh"}));
  EXPECT_TRUE(fileAppears(folder_ / "ran-marker"));
}

TEST_F(RemoteInstallerTest, AFileThatCannotStartIsReportedFailed) {
  share("notes.txt", "just words, not a program\n");
  EXPECT_EQ(installer_->OnRequest(order(3, {}, {"\\\\office-srv\\apps\\notes.txt"})), 0);
  RemoteInstallAck ack;
  ASSERT_TRUE(nextAck(ack));
  EXPECT_EQ(ack.status, COPY_FAILED);
}

TEST_F(RemoteInstallerTest, AMissingFirstFileStopsEverythingAfterIt) {
  share("second.dat", "2");
  share("run.sh", "#!/bin/sh\ntrue\n", 0755);
  EXPECT_EQ(installer_->OnRequest(order(4, {"\\\\office-srv\\apps\\missing.dat", "\\\\office-srv\\apps\\second.dat"},
                                        {"\\\\office-srv\\apps\\run.sh"})),
            0);
  RemoteInstallAck ack;
  ASSERT_TRUE(nextAck(ack));
  EXPECT_EQ(ack.status, COPY_FAILED);
  EXPECT_EQ(platform::pathKind(folder_ / "tmp/second.dat"), platform::PathKind::Missing);
  EXPECT_TRUE(started_.empty());
}

TEST_F(RemoteInstallerTest, CopiedFilesLandInTheTemporaryFolder) {
  share("a.dat", std::string(70'000, 'a'));
  share("run.sh", "#!/bin/sh\ntrue\n", 0755);
  ASSERT_EQ(installer_->OnRequest(order(5, {"\\\\office-srv\\apps\\a.dat"}, {"\\\\office-srv\\apps\\run.sh"})), 1);
  EXPECT_EQ(readText(folder_ / "tmp/a.dat"), std::string(70'000, 'a'));
  RemoteInstallAck ack;
  ASSERT_TRUE(nextAck(ack));
  EXPECT_EQ(ack.status, EXEC_PASSED);
}

struct HostileCase {
  const char* name;
  const char* path;
};

const HostileCase kHostile[] = {
    {"DotDotName", "\\\\office-srv\\apps\\.."},
    {"DotName", "\\\\office-srv\\apps\\."},
    {"SlashInName", "\\\\office-srv\\apps\\sub/../../escape.sh"},
    {"EmptyName", "\\\\office-srv\\apps\\"},
    {"ClimbsOutOfTheShares", "\\\\office-srv\\..\\..\\victim.sh"},
    {"LocalPath", "c:\\apps\\victim.sh"},
    {"NulInName", "\\\\office-srv\\apps\\vic\0tim.sh"},
};

class HostileOrder : public RemoteInstallerTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileOrder, IsRefusedAndReportedFailed) {
  std::ofstream(folder_ / "victim.sh") << "#!/bin/sh\necho ran > ran-marker\n";
  ::chmod((folder_ / "victim.sh").c_str(), 0755);
  std::string path = GetParam().path;
  if (std::string(GetParam().name) == "NulInName") path = std::string("\\\\office-srv\\apps\\vic\0tim.sh", 28);
  EXPECT_EQ(installer_->OnRequest(order(6, {}, {path})), 0);
  RemoteInstallAck ack;
  ASSERT_TRUE(nextAck(ack));
  EXPECT_EQ(ack.status, COPY_FAILED);
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(platform::pathKind(folder_ / "escape.sh"), platform::PathKind::Missing);
}

INSTANTIATE_TEST_SUITE_P(Names, HostileOrder, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteInstallerTest, EmptyMalformedOrOversizedOrdersSendNoAcknowledgement) {
  Bytes cut = order(7, {"\\\\office-srv\\apps\\a", "\\\\office-srv\\apps\\b"}, {});
  cut.resize(cut.size() - 5);
  EXPECT_EQ(installer_->OnRequest({}), 0);
  EXPECT_EQ(installer_->OnRequest(cut), 0);
  EXPECT_EQ(installer_->OnRequest(Bytes(0x10000, 0)), 0);
  Bytes got;
  EXPECT_FALSE(server_.nextConnection(got, 300ms));
}

TEST_F(RemoteInstallerTest, ARequestTooLargeOrWithNoServerIsNotSent) {
  EXPECT_EQ(installer_->SendRequest({std::string(0xFFFF, 'x')}, {}, "big", "pc"), 0);
  Bytes got;
  EXPECT_FALSE(server_.nextConnection(got, 300ms));
  RemoteInstallEnvironment none;
  none.server = [] { return platform::Ipv4Endpoint{0, 6501}; };
  CRemoteInstaller unconnected(none);
  EXPECT_EQ(unconnected.SendRequest({"\\\\s\\a"}, {}, "n", "pc"), 0);
  EXPECT_NE(readText(folder_ / kClientLogName).find("Socket Error! Unable to Connect Message! Remote Install, Code = "),
            std::string::npos);
}

struct InputCase {
  const char* name;
  RemoteExecuteInput input;
  RemoteExecuteCheck check;
  const char* pcNames;
};

const InputCase kInputs[] = {
    {"CommaAndBlankGiveTwoSeparators", {" Update ", "pc1, pc2", {"\\\\s\\a"}, ""}, RemoteExecuteCheck::Ok,
     "pc1;;pc2"},
    {"OneBlankGivesOne", {"U", "pc1 pc2", {}, " \\\\s\\run.sh "}, RemoteExecuteCheck::Ok, "pc1;pc2"},
    {"NoName", {" \t\n", "pc1", {"\\\\s\\a"}, ""}, RemoteExecuteCheck::NoName, ""},
    {"NoPc", {"U", "  ", {"\\\\s\\a"}, ""}, RemoteExecuteCheck::NoPcName, ""},
    {"NoFiles", {"U", "pc1", {"", ""}, "  "}, RemoteExecuteCheck::NoFiles, ""},
};

class RemoteExecuteCheckTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(RemoteExecuteCheckTest, NormalisesOrRefuses) {
  RemoteExecuteOrder out;
  EXPECT_EQ(checkRemoteExecute(GetParam().input, out), GetParam().check);
  if (GetParam().check == RemoteExecuteCheck::Ok) {
    EXPECT_EQ(out.pcNames, GetParam().pcNames);
    EXPECT_EQ(out.filesToCopy.size() + out.filesToExecute.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialog, RemoteExecuteCheckTest, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckChosenFile, SharesOnly) {
  EXPECT_EQ(checkChosenFile("\\\\srv\\apps\\x.exe"), ChosenFile::Accepted);
  EXPECT_EQ(checkChosenFile("C:\\apps\\x.exe"), ChosenFile::NotShared);
  EXPECT_EQ(checkChosenFile("/home/user/x"), ChosenFile::NotShared);
  EXPECT_EQ(checkChosenFile("x"), ChosenFile::Ignored);
  EXPECT_EQ(checkChosenFile(""), ChosenFile::Ignored);
}

}  // namespace
}  // namespace quorix::client

namespace quorix::client {
namespace {

struct ProgramFileCase {
  const char* name;
  std::string bytes;
  bool program;
};

TEST(IsProgramFile, TellsProgramsFromDocuments) {
  const ProgramFileCase cases[] = {
      {"elf", std::string("\x7f" "ELF\x02\x01", 6), true},
      {"script", "#!/bin/sh\necho hi\n", true},
      {"text", "Read me first\n", false},
      {"short", "#", false},
      {"empty", "", false},
  };
  quorix::testing::TempFolder folder;
  for (const ProgramFileCase& c : cases) {
    const std::string path = folder / c.name;
    ASSERT_TRUE(folder.writeFile(c.name, std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()))) << c.name;
    EXPECT_EQ(IsProgramFile(path), c.program) << c.name;
  }
  EXPECT_FALSE(IsProgramFile(folder / "missing"));
}

// Orders handed over from the message socket run on workers, one at a
// time: the next starts only once the last has been taken back, so their
// acknowledgements go in the order the orders came.
TEST_F(RemoteInstallerTest, OrdersRunApartOneAtATimeInTheOrderTheyCame) {
  std::atomic<int> notices{0};
  CRemoteInstallOrders orders([&] { ++notices; });
  for (const std::uint32_t id : {1u, 2u, 3u}) orders.Add(order(id, {}, {}), installer_->environment());
  EXPECT_TRUE(orders.running());
  EXPECT_EQ(orders.waiting(), 2u);
  std::vector<std::uint32_t> acknowledged;
  for (int ended = 1; ended <= 3; ++ended) {
    ASSERT_TRUE(::quorix::testing::eventually([&] { return notices.load() == ended; }));
    EXPECT_EQ(orders.waiting(), static_cast<std::size_t>(3 - ended));
    EXPECT_EQ(orders.OnOrderDone(), 1);
    RemoteInstallAck ack;
    ASSERT_TRUE(nextAck(ack));
    acknowledged.push_back(ack.sequenceId);
  }
  EXPECT_EQ(acknowledged, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_FALSE(orders.running());
  EXPECT_EQ(orders.OnOrderDone(), std::nullopt);
}

}  // namespace
}  // namespace quorix::client
