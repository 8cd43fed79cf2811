#include "Common/remote_install.h"

#include <gtest/gtest.h>

#include "Common/wire_codes.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RemoteInstallRequest, IsLaidOutFieldByField) {
  RemoteInstallRequest request;
  request.name = "Up";
  request.pcNames = "a;b";
  request.filesToCopy = {"\\\\s\\x"};
  request.filesToExecute = {};
  Bytes bytes;
  ASSERT_TRUE(writeRemoteInstallRequest(request, bytes));
  const Bytes expected = {0, 0, 0, 0,                               // sequence id
                          2, 0, 'U', 'p',                           // name
                          3, 0, 'a', ';', 'b',                      // PC names
                          1, 0, 5, 0, '\\', '\\', 's', '\\', 'x',   // files to copy
                          0, 0};                                    // files to execute
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(RequestSize(request), expected.size());
  RemoteInstallRequest back;
  ASSERT_EQ(readRemoteInstallRequest(bytes, back), DecodeError::None);
  EXPECT_EQ(back.pcNames, "a;b");
  EXPECT_EQ(back.filesToCopy, request.filesToCopy);
}

TEST(RemoteInstallAck, IsLaidOutFieldByField) {
  RemoteInstallAck ack{7, "Up", EXEC_PASSED, ""};
  Bytes bytes;
  ASSERT_TRUE(writeRemoteInstallAck(ack, bytes));
  EXPECT_EQ(bytes, (Bytes{7, 0, 0, 0, 2, 0, 'U', 'p', 0x16, 0x10, 0, 0}));
  EXPECT_EQ(AckSize(ack), bytes.size());
}

TEST(RemoteInstallRequest, OverTheLimitIsRefusedNotWrapped) {
  RemoteInstallRequest request;
  request.name = "big";
  // 4 + 5 + 2 + 2 + 2 = 15 bytes around the one path.
  request.filesToCopy = {std::string(0xFFFF - 15 - 2 + 1, 'x')};
  Bytes bytes{1};
  EXPECT_EQ(RequestSize(request), 0x10000u);
  EXPECT_FALSE(writeRemoteInstallRequest(request, bytes));
  EXPECT_TRUE(bytes.empty());
  request.filesToCopy[0].pop_back();
  EXPECT_TRUE(writeRemoteInstallRequest(request, bytes));
  EXPECT_EQ(bytes.size(), 0xFFFFu);
}

TEST(RemoteInstallOrder, RoundTripsAndPassesOverEmptyPaths) {
  RemoteInstallOrder order{42, "Tools", {"\\\\srv\\a", "", "\\\\srv\\b"}, {"", "\\\\srv\\run.sh"}};
  Bytes bytes;
  ASSERT_TRUE(writeRemoteInstallOrder(order, bytes));
  EXPECT_EQ(bytes.size(), OrderSize(order));
  RemoteInstallOrder back;
  ASSERT_EQ(readRemoteInstallOrder(bytes, back), DecodeError::None);
  EXPECT_EQ(back.sequenceId, 42u);
  EXPECT_EQ(back.name, "Tools");
  EXPECT_EQ(back.filesToCopy, (std::vector<std::string>{"\\\\srv\\a", "\\\\srv\\b"}));
  EXPECT_EQ(back.filesToExecute, (std::vector<std::string>{"\\\\srv\\run.sh"}));
}

struct MalformedOrderCase {
  const char* name;
  Bytes bytes;
  DecodeError error;
};

const MalformedOrderCase kMalformed[] = {
    {"Empty", {}, DecodeError::ShortInput},
    {"ShortSequence", {1, 0, 0}, DecodeError::ShortInput},
    {"NameRunsPastEnd", {0, 0, 0, 0, 9, 0, 'a'}, DecodeError::ShortInput},
    {"NoCopyCount", {0, 0, 0, 0, 0, 0}, DecodeError::ShortInput},
    {"CutInsideCopyList", {0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 'a'}, DecodeError::ShortInput},
    {"PathLongerThanRest", {0, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 'a'}, DecodeError::ShortInput},
    {"NoExecuteCount", {0, 0, 0, 0, 0, 0, 0, 0}, DecodeError::ShortInput},
    {"CutInsideExecuteList", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 3, 0, 'a'}, DecodeError::ShortInput},
    {"OverTheLimit", Bytes(0x10000, 0), DecodeError::OverCap},
};

class MalformedOrder : public ::testing::TestWithParam<MalformedOrderCase> {};

TEST_P(MalformedOrder, IsRefusedWithoutTouchingTheOutput) {
  RemoteInstallOrder order{5, "kept", {}, {}};
  EXPECT_EQ(readRemoteInstallOrder(GetParam().bytes, order), GetParam().error);
  EXPECT_EQ(order.sequenceId, 5u);
  EXPECT_EQ(order.name, "kept");
}

INSTANTIATE_TEST_SUITE_P(Orders, MalformedOrder, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MalformedAck, CutStatusIsRefused) {
  RemoteInstallAck ack;
  EXPECT_EQ(readRemoteInstallAck(Bytes{0, 0, 0, 0, 0, 0, 0x16}, ack), DecodeError::ShortInput);
}

}  // namespace
}  // namespace quorix
