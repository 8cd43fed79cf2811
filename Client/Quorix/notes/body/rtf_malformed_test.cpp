// Damaged rich text is read as far as it makes sense, never crashes the
// reader and never makes it read outside its input.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "Client/Quorix/notes/body/body_test_support.h"

namespace quorix::client::body {
namespace {

struct MalformedCase {
  const char* name;
  QByteArray rtf;
  const char* text;  // what it reads as; null: anything
};

class MalformedRtf : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedRtf, ReadsWithoutCrashing) {
  auto document = testing::readDocument(GetParam().rtf);
  if (GetParam().text != nullptr) {
    EXPECT_EQ(document->toPlainText().remove(QChar::ObjectReplacementCharacter), QString::fromUtf8(GetParam().text));
  }
  // What was read can always be written again.
  EXPECT_TRUE(writeRtf(*document).startsWith("{\\rtf1"));
}

QByteArray deepGroups(int depth) { return "{\\rtf1 " + QByteArray(depth, '{') + "deep" + QByteArray(depth, '}') + "}"; }

// A metafile whose one record claims 2^31 words: twice that wraps to 0 in 32
// bits, a record that never moves on.
QByteArray metafileOfAWrappingRecord() {
  QByteArray wmf(18, '\0');
  wmf.append(QByteArray::fromHex("00000080" "0100"));
  wmf.append(QByteArray(33, '\x11'));
  return "{\\rtf1 a{\\pict\\wmetafile8\\picw10\\pich10 " + wmf.toHex() + "}b}";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MalformedRtf,
    ::testing::Values(
        MalformedCase{"Empty", "", ""},
        MalformedCase{"OnlyTheStart", "{\\rtf", ""},
        MalformedCase{"NeverClosed", "{\\rtf1 abc {\\b def", "abc def"},
        MalformedCase{"TooManyCloses", "{\\rtf1 abc}}}} def", "abc def"},
        MalformedCase{"BackslashAtTheEnd", "{\\rtf1 abc\\", "abc"},
        MalformedCase{"BrokenHexEscape", "{\\rtf1 a\\'zzb\\'4}", "azzb4"},
        MalformedCase{"HexEscapeAtTheEnd", "{\\rtf1 a\\'4", "a4"},
        MalformedCase{"HugeParameters", "{\\rtf1\\fs99999999999999\\f-99999999999 \\li99999999 \\uc999999 x\\u-99999999 y}", nullptr},
        MalformedCase{"UnicodeWithoutFallback", "{\\rtf1\\uc0 a\\u1046 b}", "a\u0416b"},
        MalformedCase{"BinLongerThanTheInput", "{\\rtf1 a{\\pict\\bin999999 xyz}", "a"},
        MalformedCase{"PictureCutShort", "{\\rtf1 a{\\pict\\pngblip\\picw4\\pich4 89504e470d0a1a0a0000", "a"},
        MalformedCase{"PictureNotAPicture", "{\\rtf1 a{\\pict\\dibitmap0 0102030405060708090a0b}b}", "ab"},
        MalformedCase{"ObjectWithDamagedData", "{\\rtf1 a{\\object{\\*\\objclass Package}{\\*\\objdata 0105000002000000ffffff}}b}", "ab"},
        MalformedCase{"FontTableDamaged", "{\\rtf1{\\fonttbl{\\f0 Arial;{\\f1}}{\\f}x", nullptr},
        MalformedCase{"ColourTableDamaged", "{\\rtf1{\\colortbl\\red999;\\green-5\\blue;;}\\cf9 x\\cf-1 y}", "xy"},
        MalformedCase{"FieldWithoutResult", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"", ""},
        MalformedCase{"VeryDeepGroups", deepGroups(5000), "deep"},
        // Read in one pass: a million groups opened and never closed.
        MalformedCase{"MillionGroupsNeverClosed", "{\\rtf1 " + QByteArray(1'000'000, '{') + "deep", "deep"},
        MalformedCase{"MillionStarredGroups", "{\\rtf1 x" + QByteArray(1'000'000, '{') + "\\*\\y", "x"},
        MalformedCase{"MetafileRecordThatWraps", metafileOfAWrappingRecord(), "ab"},
        MalformedCase{"LongControlWord", "{\\rtf1 \\" + QByteArray(10000, 'a') + " x}", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Random damage to a real body: bytes flipped, cut short at every length.
TEST(MalformedRtf, DamagedRealBodiesNeverCrash) {
  const QByteArray good =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Times New Roman;}{\\f1\\fnil\\fcharset2 Symbol;}}"
      "{\\colortbl ;\\red0\\green0\\blue0;}\\pard\\qc{\\f0\\fs20\\cf1\\b Hello}\\par"
      "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}\\fi-320\\li520 item\\par"
      "{\\pict\\dibitmap0\\picw1\\pich1 28000000010000000100000001001800000000000400000000000000000000000000000000000000ff000000}"
      "{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 01050000020000000800000050616b6167650000000000000000}}}";
  for (qsizetype cut = 0; cut <= good.size(); cut += 7) testing::readDocument(good.left(cut));
  QRandomGenerator random(12345);
  for (int round = 0; round < 300; ++round) {
    QByteArray damaged = good;
    for (int i = 0; i < 4; ++i) {
      damaged[random.bounded(static_cast<int>(damaged.size()))] = static_cast<char>(random.bounded(256));
    }
    auto document = testing::readDocument(damaged);
    writeRtf(*document);
  }
  SUCCEED();
}

}  // namespace
}  // namespace quorix::client::body
