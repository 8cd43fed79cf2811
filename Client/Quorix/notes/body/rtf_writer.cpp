#include "Client/Quorix/notes/body/rtf_writer.h"

#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/body_pieces.h"
#include "Client/Quorix/notes/body/rtf_escape.h"
#include "Client/Quorix/notes/body/rtf_scan.h"

namespace quorix::client::body {

namespace {

constexpr int kBulletStartIndent = 200;
constexpr int kBulletOffset = 320;

QString familyOf(const QTextCharFormat& format) {
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
  return QStringLiteral("Times New Roman");
}

bool isObject(const QTextCharFormat& format) {
  return format.isImageFormat() || format.objectType() == kAttachmentObject ||
         format.objectType() == kKeptGroupObject;
}

class Writer {
 public:
  explicit Writer(const QTextDocument& document) : document_(document) {}
  QByteArray run();

 private:
  int fontIndex(const QString& family);
  int colourIndex(const QColor& colour);
  void collectTables();
  void writeBlock(const QTextBlock& block, QByteArray& out);
  void writeFragment(const QTextFragment& fragment, QByteArray& out);
  void writeRunStart(const QTextCharFormat& format, QByteArray& out);
  void writePicture(const QTextImageFormat& format, QByteArray& out);
  void writeAttachment(const QTextCharFormat& format, QByteArray& out);

  const QTextDocument& document_;
  QStringList fonts_;
  std::vector<QColor> colours_;
  bool bullets_ = false;
  int symbolFont_ = 0;  // the bullets' font, after every font of the text
};

int Writer::fontIndex(const QString& family) {
  qsizetype i = fonts_.indexOf(family);
  if (i < 0) {
    fonts_.append(family);
    i = fonts_.size() - 1;
  }
  return static_cast<int>(i);
}

int Writer::colourIndex(const QColor& colour) {
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    if (colours_[i].rgb() == colour.rgb()) return static_cast<int>(i) + 1;
  }
  colours_.push_back(colour);
  return static_cast<int>(colours_.size());
}

void Writer::collectTables() {
  fontIndex(QStringLiteral("Times New Roman"));
  colourIndex(QColor(Qt::black));
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    if (block.textList() != nullptr) bullets_ = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      // Only runs of text are written with their font and colours; objects
      // keep their own bytes.
      if (isObject(format)) continue;
      fontIndex(familyOf(format));
      if (format.foreground().style() != Qt::NoBrush) colourIndex(format.foreground().color());
      if (format.background().style() != Qt::NoBrush) colourIndex(format.background().color());
    }
  }
}

void Writer::writeRunStart(const QTextCharFormat& format, QByteArray& out) {
  out.append("{\\f" + QByteArray::number(fontIndex(familyOf(format))));
  const double points = format.fontPointSize() > 0 ? format.fontPointSize() : document_.defaultFont().pointSizeF();
  out.append("\\fs" + QByteArray::number(std::lround(points * 2)));
  const QColor fore = format.foreground().style() != Qt::NoBrush ? format.foreground().color() : QColor(Qt::black);
  out.append("\\cf" + QByteArray::number(colourIndex(fore)));
  if (format.background().style() != Qt::NoBrush) {
    out.append("\\highlight" + QByteArray::number(colourIndex(format.background().color())));
  }
  if (format.fontWeight() >= QFont::DemiBold) out.append("\\b");
  if (format.fontItalic()) out.append("\\i");
  if (format.fontUnderline()) out.append("\\ul");
  if (format.fontStrikeOut()) out.append("\\strike");
  out.append(' ');
}

void Writer::writePicture(const QTextImageFormat& format, QByteArray& out) {
  const QByteArray raw = format.property(kRawGroup).toByteArray();
  if (!raw.isEmpty()) {
    out.append(closedGroup(raw));
    return;
  }
  const QImage image = document_.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
  if (image.isNull()) return;
  const double width = format.width() > 0 ? format.width() : image.width();
  const double height = format.height() > 0 ? format.height() : image.height();
  out.append("{\\pict\\dibitmap0\\picw" + QByteArray::number(image.width()) + "\\pich" +
             QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(std::lround(width * kTwipsPerPixel)) +
             "\\pichgoal" + QByteArray::number(std::lround(height * kTwipsPerPixel)) + "\n");
  out.append(toRtfHex(encodeDib(image)));
  out.append("}");
}

void Writer::writeAttachment(const QTextCharFormat& format, QByteArray& out) {
  const QByteArray raw = format.property(kRawGroup).toByteArray();
  if (!raw.isEmpty()) {
    out.append(closedGroup(raw));
    return;
  }
  PackagedFile file;
  file.name = format.property(kFileName).toString();
  file.data = format.property(kFileData).toByteArray();
  out.append("{\\object\\objemb{\\*\\objclass Package}\\objw960\\objh960{\\*\\objdata\n");
  out.append(toRtfHex(encodePackage(file)));
  out.append("}}");
}

void Writer::writeFragment(const QTextFragment& fragment, QByteArray& out) {
  const QTextCharFormat format = fragment.charFormat();
  if (format.isImageFormat()) {
    // One picture per object character of the fragment.
    for (int i = 0; i < fragment.length(); ++i) writePicture(format.toImageFormat(), out);
    return;
  }
  if (format.objectType() == kAttachmentObject || format.objectType() == kKeptGroupObject) {
    for (int i = 0; i < fragment.length(); ++i) {
      if (format.objectType() == kAttachmentObject) {
        writeAttachment(format, out);
      } else {
        out.append(closedGroup(format.property(kRawGroup).toByteArray()));
      }
    }
    return;
  }
  const bool link = format.isAnchor() && !format.anchorHref().isEmpty();
  if (link) {
    out.append("{\\field{\\*\\fldinst HYPERLINK \"");
    appendEscapedName(out, format.anchorHref(), '"');
    out.append("\"}{\\fldrslt ");
  }
  writeRunStart(format, out);
  appendEscapedText(out, fragment.text());
  out.append('}');
  if (link) out.append("}}");
}

void Writer::writeBlock(const QTextBlock& block, QByteArray& out) {
  // The pieces of a long paragraph are one paragraph: the first piece's
  // format is the paragraph's, and there is no break between pieces.
  const QTextBlock next = block.next();
  const bool endsParagraph = !next.isValid() || !continuesParagraph(next);
  if (continuesParagraph(block)) {
    for (auto it = block.begin(); !it.atEnd(); ++it) writeFragment(it.fragment(), out);
    if (endsParagraph) out.append("\\par\n");
    return;
  }
  const QTextBlockFormat format = block.blockFormat();
  out.append("\\pard");
  const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignHCenter) out.append("\\qc");
  else if (align & Qt::AlignRight) out.append("\\qr");
  else if (align & Qt::AlignJustify) out.append("\\qj");
  // start: where the first line starts; offset: how much further the
  // following lines start (\li is their indent, \fi the first line's
  // difference).
  int offset = format.hasProperty(kFirstOffset) ? format.intProperty(kFirstOffset)
                                                : static_cast<int>(std::lround(-format.textIndent() * kTwipsPerPixel));
  int start = format.hasProperty(kStartIndent)
                  ? format.intProperty(kStartIndent)
                  : static_cast<int>(std::lround(format.leftMargin() * kTwipsPerPixel)) - offset;
  if (block.textList() != nullptr) {
    if (start < kBulletStartIndent) start = kBulletStartIndent;
    if (offset <= 0) offset = kBulletOffset;
    const QByteArray symbol = QByteArray::number(symbolFont_);
    out.append("{\\pntext\\f" + symbol + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + symbol +
               "\\pnindent0{\\pntxtb\\'b7}}");
  }
  // Within what the reader takes, so that the paragraph reads back as written.
  const auto firstIndent = std::clamp<std::int64_t>(-std::int64_t{offset}, -kMaxIndentTwips, kMaxIndentTwips);
  const auto leftIndent = std::clamp<std::int64_t>(std::int64_t{start} + offset, 0, kMaxIndentTwips);
  if (firstIndent != 0) out.append("\\fi" + QByteArray::number(firstIndent));
  if (leftIndent != 0) out.append("\\li" + QByteArray::number(leftIndent));
  out.append(' ');
  for (auto it = block.begin(); !it.atEnd(); ++it) writeFragment(it.fragment(), out);
  if (endsParagraph) out.append("\\par\n");
}

QByteArray Writer::run() {
  collectTables();
  symbolFont_ = static_cast<int>(fonts_.size());
  QByteArray body;
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) writeBlock(block, body);

  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  for (qsizetype i = 0; i < fonts_.size(); ++i) {
    out.append("{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ");
    appendEscapedName(out, fonts_[i], ';');
    out.append(";}");
  }
  if (bullets_) out.append("{\\f" + QByteArray::number(fonts_.size()) + "\\fnil\\fcharset2 Symbol;}");
  out.append("}\n{\\colortbl ;");
  for (const QColor& c : colours_) {
    out.append("\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ";");
  }
  out.append("}\n");
  const QByteArrayList preamble =
      document_.rootFrame()->frameFormat().property(kPreamble).value<QByteArrayList>();
  for (const QByteArray& group : preamble) out.append(closedGroup(group)).append('\n');
  out.append(body);
  out.append("}");
  return out;
}

}  // namespace

QByteArray writeRtf(const QTextDocument& document) {
  Writer writer(document);
  return writer.run();
}

}  // namespace quorix::client::body
