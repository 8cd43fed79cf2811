#include "Client/Quorix/notes/body/body_objects.h"

#include <gtest/gtest.h>

#include "Client/Quorix/notes/body/body_test_support.h"
#include "Common/byte_codec.h"

namespace quorix::client::body {
namespace {

TEST(BodyObjects, PackageRoundTripAndRefusals) {
  const PackagedFile file{QStringLiteral("report.xls"), QByteArray("\x00\x01\x02 data", 8)};
  const QByteArray encoded = encodePackage(file);
  const std::optional<PackagedFile> back = decodePackage(encoded);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->name, file.name);
  EXPECT_EQ(back->data, file.data);
  // Every shorter prefix is refused, never read past its end.
  for (qsizetype cut = 0; cut < encoded.size() - 8; ++cut) {
    EXPECT_FALSE(decodePackage(encoded.left(cut)).has_value()) << cut;
  }
  QByteArray otherClass = encoded;
  otherClass.replace("Package", "Paintbr");
  EXPECT_FALSE(decodePackage(otherClass).has_value());
}

TEST(BodyObjects, DibRoundTripKeepsPixels) {
  testing::guiApplication();
  QImage image(7, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) image.setPixel(x, y, qRgb(x * 30, y * 60, 90));
  PictureData picture;
  picture.kind = PictureKind::dib;
  picture.bytes = encodeDib(image);
  const QImage back = decodePicture(picture);
  ASSERT_EQ(back.size(), image.size());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(back.pixel(x, y), image.pixel(x, y));
}

TEST(BodyObjects, MetafileWithABitmapShowsIt) {
  testing::guiApplication();
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  const QByteArray dib = encodeDib(image);
  // A metafile header, one StretchDIBits record, the end record.
  ByteWriter w;
  w.writeU16(1), w.writeU16(9), w.writeU16(0x300), w.writeU32(0), w.writeU16(1), w.writeU32(0), w.writeU16(0);
  const auto words = static_cast<std::uint32_t>(3 + 11 + dib.size() / 2);
  w.writeU32(words), w.writeU16(0x0F43);
  for (int i = 0; i < 11; ++i) w.writeU16(0);
  w.writeBytes(dib.constData(), static_cast<std::size_t>(dib.size()));
  w.writeU32(3), w.writeU16(0);
  PictureData picture;
  picture.kind = PictureKind::windowsMetafile;
  picture.bytes = QByteArray(reinterpret_cast<const char*>(w.bytes().data()), static_cast<qsizetype>(w.size()));
  const QImage back = decodePicture(picture);
  ASSERT_EQ(back.size(), QSize(2, 2));
  EXPECT_EQ(back.pixel(1, 1), qRgb(1, 2, 3));
}

// Record sizes that cannot be right end the search for a bitmap: one of
// 2^31 words (twice that wraps to 0 in 32 bits), one shorter than its own
// head, one past the end.
TEST(BodyObjects, MetafileRecordsThatDoNotFitEndTheSearch) {
  for (const std::uint32_t words : {0x80000000u, 0xFFFFFFFFu, 0u, 2u, 1000u}) {
    SCOPED_TRACE(words);
    ByteWriter w;
    for (int i = 0; i < 9; ++i) w.writeU16(0);
    w.writeU32(words), w.writeU16(0x0001);
    for (int i = 0; i < 33; ++i) w.writeU8(0x11);
    PictureData picture;
    picture.kind = PictureKind::windowsMetafile;
    picture.bytes = QByteArray(reinterpret_cast<const char*>(w.bytes().data()), static_cast<qsizetype>(w.size()));
    EXPECT_EQ(picture.bytes.size(), 57);
    EXPECT_TRUE(decodePicture(picture).isNull());
  }
}

}  // namespace
}  // namespace quorix::client::body
