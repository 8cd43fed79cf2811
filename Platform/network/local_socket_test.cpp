#include "Platform/network/local_socket.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Platform/files/file_io.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/network/wake_signal.h"

namespace quorix::platform {
namespace {

using namespace std::chrono_literals;

TEST(LocalSocket, OnlyTheOwnerMayUseTheSocketAndAConnectionCarriesBytesAndItsUser) {
  testing::TempFolder folder;
  const std::string path = folder / "run/control";
  Socket listener;
  ASSERT_TRUE(openLocalListener(path, listener).ok());
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((folder / "run").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);

  Socket client;
  ASSERT_TRUE(connectLocal(path, 1000ms, client).ok());
  ASSERT_EQ(waitReadable(listener.fd(), nullptr, 2000ms), WaitOutcome::Readable);
  Socket served;
  uid_t user = 12345;
  ASSERT_TRUE(acceptLocalConnection(listener, served, user).ok());
  EXPECT_EQ(user, currentUserId());
  ASSERT_TRUE(sendAll(client, "ping", 4, 1000ms).ok());
  char got[4] = {};
  ASSERT_TRUE(receiveExact(served, got, 4, 1000ms).ok());
  EXPECT_EQ(std::string(got, 4), "ping");
  EXPECT_EQ(acceptLocalConnection(listener, served, user).code, NetCode::TimedOut);
}

TEST(LocalSocket, ASocketLeftByAnEarlierRunIsReplacedButNoOtherFile) {
  testing::TempFolder folder;
  const std::string path = folder / "control";
  {
    Socket first;
    ASSERT_TRUE(openLocalListener(path, first).ok());
  }
  Socket second;
  EXPECT_TRUE(openLocalListener(path, second).ok());
  Socket client;
  EXPECT_TRUE(connectLocal(path, 1000ms, client).ok());

  const std::string plain = folder / "plain";
  ASSERT_TRUE(folder.writeFile("plain", {1, 2, 3}));
  Socket refused;
  EXPECT_FALSE(openLocalListener(plain, refused).ok());
  EXPECT_EQ(pathKind(plain), PathKind::File);
}

TEST(LocalSocket, NobodyListeningOrAPathTooLongIsAFailedConnect) {
  testing::TempFolder folder;
  Socket client;
  EXPECT_FALSE(connectLocal(folder / "nobody", 200ms, client).ok());
  EXPECT_FALSE(connectLocal(std::string(kMaxLocalSocketPath + 1, 'x'), 200ms, client).ok());
  Socket listener;
  EXPECT_FALSE(openLocalListener(std::string(kMaxLocalSocketPath + 1, 'x'), listener).ok());
}

}  // namespace
}  // namespace quorix::platform
