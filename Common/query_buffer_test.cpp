#include "Common/query_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Common/byte_codec.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every token "*": the query that applies nothing.
QueryRequest anyRequest() {
  QueryRequest r;
  for (std::string& token : r.scalar) token = "*";
  r.drives = {"*", "*", "*", "*", "*"};
  r.printers.count = r.printers.name = r.printers.port = r.printers.type = r.printers.status = "*";
  r.upTime = "*";
  r.deviceClassCount = "*";
  r.devices = {"*", "*", "*", "*", "*", "*", "*"};
  return r;
}

// Every token distinct, so a token in the wrong place shows.
QueryRequest distinctRequest() {
  QueryRequest r;
  for (int i = 0; i < 17; ++i) r.scalar[i] = "s" + std::to_string(i + 1);
  r.drives = {"2", "c:", "9.54", "1.5", "Hard Drive"};
  r.printers = {"1", "hp*", "LPT1:", 7, "Local", "Ready"};
  r.upTime = " 3 Days*";
  r.deviceClassCount = "4";
  r.devices = {"Net", "1", "d", "f", "m", "22", "11"};
  r.software = {"office*", "*", ""};
  return r;
}

void expectSame(const QueryRequest& a, const QueryRequest& b) {
  for (int i = 0; i < 17; ++i) EXPECT_EQ(a.scalar[i], b.scalar[i]) << i;
  EXPECT_EQ(a.drives.count, b.drives.count);
  EXPECT_EQ(a.drives.letter, b.drives.letter);
  EXPECT_EQ(a.drives.totalSize, b.drives.totalSize);
  EXPECT_EQ(a.drives.freeSize, b.drives.freeSize);
  EXPECT_EQ(a.drives.type, b.drives.type);
  EXPECT_EQ(a.printers.count, b.printers.count);
  EXPECT_EQ(a.printers.name, b.printers.name);
  EXPECT_EQ(a.printers.port, b.printers.port);
  EXPECT_EQ(a.printers.attributeByte, b.printers.attributeByte);
  EXPECT_EQ(a.printers.type, b.printers.type);
  EXPECT_EQ(a.printers.status, b.printers.status);
  EXPECT_EQ(a.upTime, b.upTime);
  EXPECT_EQ(a.deviceClassCount, b.deviceClassCount);
  EXPECT_EQ(a.devices.deviceClass, b.devices.deviceClass);
  EXPECT_EQ(a.devices.count, b.devices.count);
  EXPECT_EQ(a.devices.description, b.devices.description);
  EXPECT_EQ(a.devices.friendlyName, b.devices.friendlyName);
  EXPECT_EQ(a.devices.manufacturer, b.devices.manufacturer);
  EXPECT_EQ(a.devices.problem, b.devices.problem);
  EXPECT_EQ(a.devices.status, b.devices.status);
  EXPECT_EQ(a.software, b.software);
}

TEST(QueryBuffer, AnyQueryByteForByte) {
  Bytes expected;
  const auto any = [&] { expected.insert(expected.end(), {1, 0, '*'}); };
  for (int i = 0; i < 25; ++i) any();  // criteria 1 to 19.3
  expected.push_back(kPrinterAttributeAny);
  for (int i = 0; i < 11; ++i) any();  // criteria 19.5 to 22.7
  expected.insert(expected.end(), {0, 0});  // no software patterns
  Bytes packed;
  ASSERT_EQ(encodeQueryBuffer(anyRequest(), packed), QueryBufferResult::Ok);
  EXPECT_EQ(packed, expected);
  EXPECT_EQ(queryBufferSize(anyRequest()), expected.size());
}

TEST(QueryBuffer, RoundTripKeepsEveryFieldInItsPlace) {
  Bytes packed;
  ASSERT_EQ(encodeQueryBuffer(distinctRequest(), packed), QueryBufferResult::Ok);
  EXPECT_EQ(queryBufferSize(distinctRequest()), packed.size());
  QueryRequest back;
  ASSERT_EQ(decodeQueryBuffer(packed, back), QueryBufferError::None);
  expectSame(back, distinctRequest());
}

struct WriteLimitCase {
  const char* name;
  std::function<void(QueryRequest&)> change;
  QueryBufferResult result;
};

void PrintTo(const WriteLimitCase& c, std::ostream* out) { *out << c.name; }

class QueryBufferWriteLimitTest : public ::testing::TestWithParam<WriteLimitCase> {};

TEST_P(QueryBufferWriteLimitTest, RefusesWhatTheReaderCouldNotTake) {
  QueryRequest request = anyRequest();
  GetParam().change(request);
  Bytes packed{1, 2, 3};
  EXPECT_EQ(encodeQueryBuffer(request, packed), GetParam().result);
  if (GetParam().result == QueryBufferResult::Ok) {
    QueryRequest back;
    EXPECT_EQ(decodeQueryBuffer(packed, back), QueryBufferError::None);
    expectSame(back, request);
  } else {
    EXPECT_TRUE(packed.empty());
  }
}

// The any query takes 111 bytes; one of its "*" tokens (3 bytes) is replaced.
INSTANTIATE_TEST_SUITE_P(
    Limits, QueryBufferWriteLimitTest,
    ::testing::Values(
        WriteLimitCase{"LargestBuffer", [](QueryRequest& r) { r.scalar[15] = std::string(0xFFFF - 110, 'x'); },
                       QueryBufferResult::Ok},
        WriteLimitCase{"OneByteOverTheBuffer",
                       [](QueryRequest& r) { r.scalar[15] = std::string(0xFFFF - 109, 'x'); },
                       QueryBufferResult::BufferTooLong},
        WriteLimitCase{"TokenOverU16", [](QueryRequest& r) { r.devices.status = std::string(0x10000, 'x'); },
                       QueryBufferResult::TokenTooLong},
        WriteLimitCase{"PatternOverU16", [](QueryRequest& r) { r.software = {std::string(0x10000, 'x')}; },
                       QueryBufferResult::TokenTooLong},
        WriteLimitCase{"MostPatterns", [](QueryRequest& r) { r.software.assign(kMaxQuerySoftwarePatterns, "p"); },
                       QueryBufferResult::Ok},
        WriteLimitCase{"OnePatternTooMany",
                       [](QueryRequest& r) { r.software.assign(kMaxQuerySoftwarePatterns + 1, "p"); },
                       QueryBufferResult::TooManyPatterns},
        WriteLimitCase{"AttributeByteApplied", [](QueryRequest& r) { r.printers.attributeByte = 3; },
                       QueryBufferResult::Ok}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage to the packed distinct query (software count at its end minus the
// three patterns: 9 + 3 + 2 bytes).
struct MalformedQuery {
  const char* name;
  std::function<void(Bytes&)> damage;
  QueryBufferError error;
  std::size_t patternsRead;
};

void PrintTo(const MalformedQuery& c, std::ostream* out) { *out << c.name; }

class QueryBufferMalformedTest : public ::testing::TestWithParam<MalformedQuery> {};

TEST_P(QueryBufferMalformedTest, RefusedAsAWholeOrReadAsFarAsTheCountSays) {
  Bytes packed;
  ASSERT_EQ(encodeQueryBuffer(distinctRequest(), packed), QueryBufferResult::Ok);
  GetParam().damage(packed);
  QueryRequest back;
  ASSERT_EQ(decodeQueryBuffer(packed, back), GetParam().error);
  if (GetParam().error == QueryBufferError::None) {
    EXPECT_EQ(back.software.size(), GetParam().patternsRead);
  }
}

std::size_t countAt(const Bytes& b) { return b.size() - (9 + 3 + 2) - 2; }

INSTANTIATE_TEST_SUITE_P(
    Inputs, QueryBufferMalformedTest,
    ::testing::Values(
        MalformedQuery{"Empty", [](Bytes& b) { b.clear(); }, QueryBufferError::Short, 0},
        MalformedQuery{"HalfFirstLength", [](Bytes& b) { b.resize(1); }, QueryBufferError::Short, 0},
        MalformedQuery{"FirstTokenPastTheEnd", [](Bytes& b) { storeU16(b.data(), 0xFFFF); }, QueryBufferError::Short,
                      0},
        MalformedQuery{"NoAttributeByte",
                      [](Bytes& b) {
                        // Cut just before the raw byte: 25 tokens are there.
                        ByteReader r(b);
                        std::string token;
                        for (int i = 0; i < 25; ++i) ASSERT_EQ(r.readString16(token), DecodeError::None);
                        b.resize(r.position());
                      },
                      QueryBufferError::Short, 0},
        MalformedQuery{"NoSoftwareCount", [](Bytes& b) { b.resize(countAt(b)); }, QueryBufferError::Short, 0},
        MalformedQuery{"HalfSoftwareCount", [](Bytes& b) { b.resize(countAt(b) + 1); }, QueryBufferError::Short, 0},
        MalformedQuery{"CountOverThePatterns", [](Bytes& b) { b[countAt(b)] = 4; }, QueryBufferError::Short, 0},
        MalformedQuery{"LastPatternCut", [](Bytes& b) { b.pop_back(); }, QueryBufferError::Short, 0},
        MalformedQuery{"CountOfTheLowByteOnly", [](Bytes& b) { b[countAt(b) + 1] = 0x7F; }, QueryBufferError::None, 3},
        MalformedQuery{"NegativeCountReadsNone", [](Bytes& b) { b[countAt(b)] = 0x80; }, QueryBufferError::None, 0},
        MalformedQuery{"FewerThanWritten", [](Bytes& b) { b[countAt(b)] = 1; }, QueryBufferError::None, 1},
        MalformedQuery{"TrailingBytesIgnored", [](Bytes& b) { b.insert(b.end(), {0xFF, 0xFF}); },
                      QueryBufferError::None, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix
