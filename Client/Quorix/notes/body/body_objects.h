// What a note body holds besides formatted text, and how each is kept in the
// document and in rich text:
//   pictures      an image resource of the document (QTextImageFormat); a
//                 picture read from rich text keeps its group's bytes
//   attachments   a file embedded in the note (an OLE "Package" object in the
//                 rich text), shown as an icon with the file's name
//   kept groups   groups the body does not render (objects of other kinds,
//                 destinations it does not know); they take no room and are
//                 written back byte for byte where they stood
// Every object read from rich text carries its group's bytes, and an object
// that still has them is written back exactly as it was read.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextFormat>
#include <cstdint>
#include <optional>

#include "Client/Quorix/widgets/rich_text_formats.h"

namespace quorix::client::body {

// Object types of the document (QTextFormat::ObjectTypes beyond Qt's own).
inline constexpr int kAttachmentObject = QTextFormat::UserObject + 1;
inline constexpr int kKeptGroupObject = QTextFormat::UserObject + 2;

// Properties of character formats and block formats.
enum Property : int {
  kRawGroup = QTextFormat::UserProperty + 1,      // QByteArray: the group as read
  kFileName = QTextFormat::UserProperty + 2,      // QString
  kFileData = QTextFormat::UserProperty + 3,      // QByteArray
  kGoalWidth = QTextFormat::UserProperty + 4,     // int twips
  kGoalHeight = QTextFormat::UserProperty + 5,    // int twips
  kStartIndent = widgets::kParagraphStartIndent,  // int twips, paragraph start indent
  kFirstOffset = widgets::kParagraphOffset,       // int twips, offset of the following lines
  kPreamble = QTextFormat::UserProperty + 20,     // document: QByteArrayList of kept header groups
};

// The largest paragraph indent, in twips (22 inches): larger \li and \fi
// are read as this, and none is written larger.
inline constexpr int kMaxIndentTwips = 31680;

// Caps of the decoders: a picture or attached file larger than this is kept
// as bytes but not decoded.
inline constexpr qsizetype kMaxObjectBytes = 64 * 1024 * 1024;
inline constexpr int kMaxPicturePixels = 8192;

// A picture group's data as the rich text names it.
enum class PictureKind { png, jpeg, dib, deviceBitmap, windowsMetafile, enhancedMetafile, unknown };

struct PictureData {
  PictureKind kind = PictureKind::unknown;
  QByteArray bytes;
  int width = 0;             // \picw: pixels for bitmaps
  int height = 0;
  int widthBytes = 0;        // \wbmwidthbytes
  int bitsPerPixel = 0;      // \wbmbitspixel
};

// The image of a picture; a null image when its data cannot be decoded
// (unknown kinds, damaged or oversized data).
QImage decodePicture(const PictureData& picture);
// A device-independent bitmap (BITMAPINFOHEADER and pixels) of the image,
// 24 bits per pixel, as rich text's \dibitmap carries it.
QByteArray encodeDib(const QImage& image);

// An embedded file in the OLE1 form that rich text's \objdata carries for
// a "Package" object.
struct PackagedFile {
  QString name;
  QByteArray data;
};
QByteArray encodePackage(const PackagedFile& file);
// Reads an \objdata block of class "Package"; nothing for any other class
// or for damaged data.
std::optional<PackagedFile> decodePackage(const QByteArray& objectData);

// Hexadecimal digits as rich text writes binary data (lower case, a line
// break every 128 digits).
QByteArray toRtfHex(const QByteArray& bytes);

}  // namespace quorix::client::body
