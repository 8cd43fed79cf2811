#include "Client/Quorix/notes/body/body_objects.h"

#include <QBuffer>

#include "Client/Quorix/records/cp1252_text.h"
#include "Common/byte_codec.h"

namespace quorix::client::body {

namespace {

constexpr std::uint32_t kOleVersion = 0x00000501;
constexpr std::uint32_t kEmbeddedFormat = 2;

// The size of a DIB's colour table and pixels, or -1 when the header is
// not one this reader knows.
qsizetype dibFileSize(const QByteArray& dib, std::uint32_t* pixelOffset) {
  if (dib.size() < 40) return -1;
  ByteReader r(dib.constData(), static_cast<std::size_t>(dib.size()));
  std::uint32_t headerSize = 0;
  r.readU32(headerSize);
  if (headerSize < 40 || headerSize > static_cast<std::uint32_t>(dib.size())) return -1;
  std::uint32_t width = 0, height = 0;
  std::uint16_t planes = 0, bits = 0;
  std::uint32_t compression = 0, imageSize = 0, xppm = 0, yppm = 0, used = 0;
  r.readU32(width), r.readU32(height), r.readU16(planes), r.readU16(bits);
  r.readU32(compression), r.readU32(imageSize), r.readU32(xppm), r.readU32(yppm), r.readU32(used);
  std::uint32_t colours = used;
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  if (colours > 256) return -1;
  std::uint32_t masks = (compression == 3 && headerSize == 40) ? 12 : 0;
  *pixelOffset = 14 + headerSize + masks + colours * 4;
  return dib.size() + 14;
}

// A DIB as a BMP file, for QImage to decode.
QImage decodeDib(const QByteArray& dib) {
  std::uint32_t pixelOffset = 0;
  const qsizetype fileSize = dibFileSize(dib, &pixelOffset);
  if (fileSize < 0) return {};
  ByteWriter w;
  w.writeU8('B');
  w.writeU8('M');
  w.writeU32(static_cast<std::uint32_t>(fileSize));
  w.writeU32(0);
  w.writeU32(pixelOffset);
  w.writeBytes(dib.constData(), static_cast<std::size_t>(dib.size()));
  const auto& bytes = w.bytes();
  QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
  if (image.width() > kMaxPicturePixels || image.height() > kMaxPicturePixels) return {};
  return image;
}

// A device-dependent bitmap: rows of widthBytes bytes, top row first.
QImage decodeDeviceBitmap(const PictureData& p) {
  if (p.width <= 0 || p.height <= 0 || p.width > kMaxPicturePixels || p.height > kMaxPicturePixels) return {};
  const int bits = p.bitsPerPixel;
  if (bits != 1 && bits != 24 && bits != 32) return {};
  const qsizetype rowBytes = p.widthBytes > 0 ? p.widthBytes : ((p.width * bits + 15) / 16) * 2;
  if (rowBytes * p.height > p.bytes.size() || rowBytes * 8 < static_cast<qsizetype>(p.width) * bits) return {};
  QImage image(p.width, p.height, QImage::Format_RGB32);
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint8_t*>(p.bytes.constData()) + rowBytes * y;
    for (int x = 0; x < p.width; ++x) {
      QRgb colour;
      if (bits == 1) {
        colour = (row[x / 8] & (0x80 >> (x % 8))) != 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      } else {
        const std::uint8_t* px = row + x * (bits / 8);
        colour = qRgb(px[2], px[1], px[0]);
      }
      image.setPixel(x, y, colour);
    }
  }
  return image;
}

// The first bitmap a Windows metafile draws (StretchDIBits, DIBStretchBlt
// or DIBBitBlt records); a metafile of other drawing records has none.
QImage decodeMetafileBitmap(const QByteArray& wmf) {
  ByteReader r(wmf.constData(), static_cast<std::size_t>(wmf.size()));
  // A placeable metafile starts with its own 22-byte header.
  std::uint32_t key = 0;
  if (r.readU32(key) == DecodeError::None && key == 0x9AC6CDD7) {
    r = ByteReader(wmf.constData(), static_cast<std::size_t>(wmf.size()));
    r.skip(22);
  } else {
    r = ByteReader(wmf.constData(), static_cast<std::size_t>(wmf.size()));
  }
  if (r.skip(18) != DecodeError::None) return {};
  while (r.remaining() >= 6) {
    const std::size_t start = r.position();
    std::uint32_t words = 0;
    std::uint16_t function = 0;
    r.readU32(words);
    r.readU16(function);
    // The size in 64 bits (a count of 2^31 words must not wrap to 0); a
    // record shorter than its own six-byte head would never move on.
    const std::uint64_t recordBytes = std::uint64_t{words} * 2;
    if (recordBytes < 6 || recordBytes > r.remaining() + 6) return {};
    // Parameter words before the DIB: StretchDIBits 11, DIBStretchBlt 10, DIBBitBlt 8.
    int skipWords = -1;
    if (function == 0x0F43) skipWords = 11;
    if (function == 0x0B41) skipWords = 10;
    if (function == 0x0940) skipWords = 8;
    if (skipWords >= 0) {
      const std::size_t dibStart = start + 6 + static_cast<std::size_t>(skipWords) * 2;
      const std::size_t end = start + static_cast<std::size_t>(recordBytes);
      if (dibStart < end) {
        return decodeDib(wmf.mid(static_cast<qsizetype>(dibStart), static_cast<qsizetype>(end - dibStart)));
      }
      return {};
    }
    if (function == 0) return {};
    r = ByteReader(wmf.constData(), static_cast<std::size_t>(wmf.size()));
    r.skip(start + static_cast<std::size_t>(recordBytes));
  }
  return {};
}

void writeAnsiz(ByteWriter& w, const QByteArray& text) {
  w.writeBytes(text.constData(), static_cast<std::size_t>(text.size()));
  w.writeU8(0);
}

bool readAnsiz(ByteReader& r, QByteArray& out) {
  out.clear();
  for (;;) {
    std::uint8_t c = 0;
    if (r.readU8(c) != DecodeError::None) return false;
    if (c == 0) return true;
    out.append(static_cast<char>(c));
  }
}

bool readLengthPrefixed(ByteReader& r, QByteArray& out) {
  std::uint32_t length = 0;
  if (r.readU32(length) != DecodeError::None || length > r.remaining()) return false;
  std::string bytes;
  if (r.readBytes(length, bytes) != DecodeError::None) return false;
  out = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  while (out.endsWith('\0')) out.chop(1);
  return true;
}

QByteArray codePageName(const QString& name) {
  QByteArray bytes = QByteArray::fromStdString(client::toCp1252(name));
  bytes.replace('\0', '_');
  return bytes;
}

}  // namespace

QImage decodePicture(const PictureData& p) {
  if (p.bytes.isEmpty() || p.bytes.size() > kMaxObjectBytes) return {};
  QImage image;
  switch (p.kind) {
    case PictureKind::png: image = QImage::fromData(p.bytes, "PNG"); break;
    case PictureKind::jpeg: image = QImage::fromData(p.bytes, "JPEG"); break;
    case PictureKind::dib: image = decodeDib(p.bytes); break;
    case PictureKind::deviceBitmap: image = decodeDeviceBitmap(p); break;
    case PictureKind::windowsMetafile: image = decodeMetafileBitmap(p.bytes); break;
    default: return {};
  }
  if (image.width() > kMaxPicturePixels || image.height() > kMaxPicturePixels) return {};
  return image;
}

QByteArray encodeDib(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  const int rowBytes = (image.width() * 3 + 3) & ~3;
  ByteWriter w;
  w.writeU32(40);
  w.writeU32(static_cast<std::uint32_t>(image.width()));
  w.writeU32(static_cast<std::uint32_t>(image.height()));
  w.writeU16(1);
  w.writeU16(24);
  w.writeU32(0);
  w.writeU32(static_cast<std::uint32_t>(rowBytes * image.height()));
  w.writeU32(3780), w.writeU32(3780), w.writeU32(0), w.writeU32(0);
  const std::string padding(static_cast<std::size_t>(rowBytes - image.width() * 3), '\0');
  for (int y = image.height() - 1; y >= 0; --y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      w.writeU8(row[x * 3 + 2]);
      w.writeU8(row[x * 3 + 1]);
      w.writeU8(row[x * 3]);
    }
    w.writeBytes(padding);
  }
  const auto& bytes = w.bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray encodePackage(const PackagedFile& file) {
  const QByteArray name = codePageName(file.name);
  const QByteArray temporary = "C:\\TEMP\\" + name;
  ByteWriter native;
  native.writeU16(2);
  writeAnsiz(native, name);
  writeAnsiz(native, name);
  native.writeU16(0);
  native.writeU16(3);
  native.writeU32(static_cast<std::uint32_t>(temporary.size() + 1));
  writeAnsiz(native, temporary);
  native.writeU32(static_cast<std::uint32_t>(file.data.size()));
  native.writeBytes(file.data.constData(), static_cast<std::size_t>(file.data.size()));

  ByteWriter w;
  w.writeU32(kOleVersion);
  w.writeU32(kEmbeddedFormat);
  w.writeU32(8);
  w.writeBytes("Package", 8);
  w.writeU32(0);  // topic
  w.writeU32(0);  // item
  w.writeU32(static_cast<std::uint32_t>(native.size()));
  w.writeBytes(native.bytes().data(), native.size());
  w.writeU32(kOleVersion);  // no presentation data
  w.writeU32(0);
  const auto& bytes = w.bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::optional<PackagedFile> decodePackage(const QByteArray& objectData) {
  ByteReader r(objectData.constData(), static_cast<std::size_t>(objectData.size()));
  std::uint32_t version = 0, format = 0, nativeSize = 0;
  QByteArray className, topic, item;
  if (r.readU32(version) != DecodeError::None || r.readU32(format) != DecodeError::None ||
      format != kEmbeddedFormat || !readLengthPrefixed(r, className) || className != "Package" ||
      !readLengthPrefixed(r, topic) || !readLengthPrefixed(r, item) || r.readU32(nativeSize) != DecodeError::None ||
      nativeSize > r.remaining()) {
    return std::nullopt;
  }
  ByteReader n(static_cast<const std::uint8_t*>(static_cast<const void*>(objectData.constData())) + r.position(),
               nativeSize);
  std::uint16_t signature = 0, reserved1 = 0, reserved2 = 0;
  std::uint32_t pathLength = 0, dataSize = 0;
  QByteArray label, original, temporary;
  if (n.readU16(signature) != DecodeError::None || !readAnsiz(n, label) || !readAnsiz(n, original) ||
      n.readU16(reserved1) != DecodeError::None || n.readU16(reserved2) != DecodeError::None ||
      n.readU32(pathLength) != DecodeError::None || pathLength > n.remaining() || n.skip(pathLength) != DecodeError::None ||
      n.readU32(dataSize) != DecodeError::None || dataSize > n.remaining()) {
    return std::nullopt;
  }
  std::string data;
  if (n.readBytes(dataSize, data) != DecodeError::None) return std::nullopt;
  PackagedFile file;
  // The label is the name shown; a path in it keeps only its last part.
  const QByteArray& shown = label.isEmpty() ? original : label;
  QString name = client::fromCp1252(std::string_view(shown.constData(), static_cast<std::size_t>(shown.size())));
  const qsizetype cut = std::max(name.lastIndexOf('\\'), name.lastIndexOf('/'));
  file.name = cut >= 0 ? name.mid(cut + 1) : name;
  file.data = QByteArray(data.data(), static_cast<qsizetype>(data.size()));
  return file;
}

QByteArray toRtfHex(const QByteArray& bytes) {
  static const char digits[] = "0123456789abcdef";
  QByteArray out;
  out.reserve(bytes.size() * 2 + bytes.size() / 64 + 2);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 64 == 0) out.append('\n');
    const auto b = static_cast<unsigned char>(bytes[i]);
    out.append(digits[b >> 4]);
    out.append(digits[b & 0xF]);
  }
  return out;
}

}  // namespace quorix::client::body
