// The groups the reader takes whole: the font and colour tables, the
// bullet text of other programs, pictures, embedded objects (an attached
// file shows as one), a field's instruction (its link), and the groups it
// does not render, kept byte for byte.
#include "Client/Quorix/notes/body/rtf_reader_state.h"

#include <QImage>
#include <QTextImageFormat>
#include <QUrl>

#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/body_pieces.h"

namespace quorix::client::body {

using reading::kMaxGoalTwips;

namespace {

// Header groups that are never shown; kept for writing back.
bool isHeaderGroup(QByteArrayView word) {
  for (const char* name : {"stylesheet", "info", "listtable", "listoverridetable", "revtbl", "rsidtbl",
                           "generator", "themedata", "colorschememapping", "latentstyles", "datastore",
                           "xmlnstbl", "pgdsctbl", "mmathPr", "defchp", "defpap", "filetbl"}) {
    if (word == QByteArrayView(name)) return true;
  }
  return false;
}

}  // namespace

// Only these groups have their end looked up: an ordinary group is read as
// it comes, so the reading stays one pass over the input however deep the
// groups nest.
bool reading::isReadWhole(QByteArrayView word, bool starred) {
  return isWord(word, "fonttbl") || isWord(word, "colortbl") || isWord(word, "pntext") || isWord(word, "listtext") ||
         isWord(word, "pn") || isWord(word, "pict") || isWord(word, "shppict") || isWord(word, "object") || isWord(word, "fldinst") ||
         starred || isHeaderGroup(word) || isWord(word, "nonshppict");
}

void RtfReader::readWholeGroup(QByteArrayView group, QByteArrayView word, bool starred) {
  if (isWord(word, "fonttbl")) {
    // Text before the tables keeps the fonts and colours it came with.
    flushText();
    readFontTable(group, documentCodePage_, fonts_);
    formats_.clear();
  } else if (isWord(word, "colortbl")) {
    flushText();
    colours_ = readColourTable(group);
    formats_.clear();
  } else if (isWord(word, "pntext") || isWord(word, "listtext") || isWord(word, "pn")) {
    // The bullet as another program drew it; the paragraph's own bullet
    // mark draws it here.
    if (isWord(word, "pn") || isWord(word, "pntext")) para().bullet = true;
  } else if (isWord(word, "pict")) {
    readPicture(group, group);
  } else if (isWord(word, "shppict")) {
    const QByteArrayView inner = group.sliced(1);
    const qsizetype at = inner.indexOf(QByteArrayView("{\\pict"));
    if (at >= 0) {
      const qsizetype pictEnd = RtfScanner::groupEnd(inner, at);
      readPicture(inner.sliced(at, pictEnd - at), group);
    } else {
      keepGroup(group);
    }
  } else if (isWord(word, "object")) {
    readObject(group);
  } else if (isWord(word, "fldinst")) {
    // The instruction of a field names its link; one outside a field is
    // skipped.
    if (!stack_.back().fieldGroup) return;
    flushText();
    if (const std::optional<QString> target = readHyperlinkTarget(group, currentCodePage())) {
      chars().linkTarget = *target;
    }
  } else if (starred || isHeaderGroup(word) || isWord(word, "nonshppict")) {
    keepGroup(group);
  }
}

void RtfReader::readPicture(QByteArrayView group, QByteArrayView raw) {
  PictureData picture;
  int goalWidth = 0, goalHeight = 0, scaleX = 100, scaleY = 100;
  picture.bytes = groupData(group, [&](const RtfToken& t) {
    const int p = t.parameter;
    if (isWord(t.word, "pngblip")) picture.kind = PictureKind::png;
    if (isWord(t.word, "jpegblip")) picture.kind = PictureKind::jpeg;
    if (isWord(t.word, "dibitmap")) picture.kind = PictureKind::dib;
    if (isWord(t.word, "wbitmap")) picture.kind = PictureKind::deviceBitmap;
    if (isWord(t.word, "wmetafile")) picture.kind = PictureKind::windowsMetafile;
    if (isWord(t.word, "emfblip")) picture.kind = PictureKind::enhancedMetafile;
    if (isWord(t.word, "picw")) picture.width = p;
    if (isWord(t.word, "pich")) picture.height = p;
    if (isWord(t.word, "wbmwidthbytes")) picture.widthBytes = p;
    if (isWord(t.word, "wbmbitspixel")) picture.bitsPerPixel = p;
    if (isWord(t.word, "picwgoal")) goalWidth = p;
    if (isWord(t.word, "pichgoal")) goalHeight = p;
    if (isWord(t.word, "picscalex")) scaleX = p;
    if (isWord(t.word, "picscaley")) scaleY = p;
  });
  const QImage image = decodePicture(picture);
  const QByteArray rawBytes(raw.data(), raw.size());
  if (image.isNull()) {
    keepGroup(raw);
    return;
  }
  flushText();
  bodyStarted_ = true;
  const QString name = QStringLiteral("qx-picture:%1").arg(++pictureCount_);
  document_.addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat format;
  format.setName(name);
  // The size the picture is shown at: its goal size scaled, else its own.
  const auto shown = [](int goal, int scale, int pixels) {
    if (goal <= 0 || goal > kMaxGoalTwips) return double(pixels);
    return goal * std::max(1, std::min(scale, 1000)) / 100.0 / kTwipsPerPixel;
  };
  format.setWidth(shown(goalWidth, scaleX, image.width()));
  format.setHeight(shown(goalHeight, scaleY, image.height()));
  format.setProperty(kRawGroup, rawBytes);
  if (blockChars_ >= kPieceLength) startPiece(blockBlank_ > 0 ? blockBlank_ : blockChars_);
  cursor_.insertImage(format);
  ++blockChars_;
  ++report_.pictures;
}

void RtfReader::readObject(QByteArrayView group) {
  QByteArray className;
  QByteArray objectData;
  // The object's own class and data sit in two starred groups.
  RtfScanner scanner(group);
  int depth = 0;
  for (RtfToken t = scanner.next(); t.kind != RtfToken::End; t = scanner.next()) {
    if (t.kind == RtfToken::GroupOpen) {
      ++depth;
      if (depth == 2) {
        const qsizetype end = RtfScanner::groupEnd(group, t.start);
        const QByteArrayView inner = group.sliced(t.start, end - t.start);
        const QByteArrayView word = firstWordOfGroup(inner);
        if (isWord(word, "objclass")) {
          RtfScanner names(inner);
          for (RtfToken n = names.next(); n.kind != RtfToken::End; n = names.next()) {
            if (n.kind == RtfToken::Text) className.append(n.word.data(), n.word.size());
          }
        } else if (isWord(word, "objdata")) {
          objectData = groupData(inner, [](const RtfToken&) {});
        }
        scanner.setPosition(end);
        --depth;
      }
      continue;
    }
    if (t.kind == RtfToken::GroupClose && --depth <= 0) break;
  }
  const QByteArray raw(group.data(), group.size());
  if (className.trimmed() == "Package") {
    if (const std::optional<PackagedFile> file = decodePackage(objectData)) {
      insertObject(kAttachmentObject, raw, file->name, file->data);
      ++report_.attachments;
      return;
    }
  }
  keepGroup(group);
}

void RtfReader::keepGroup(QByteArrayView group) {
  flushText();
  ++report_.keptGroups;
  const QByteArray raw(group.data(), group.size());
  if (!bodyStarted_) {
    preamble_.append(raw);
    return;
  }
  insertObject(kKeptGroupObject, raw);
}

void RtfReader::insertObject(int type, const QByteArray& raw, const QString& name, const QByteArray& data) {
  flushText();
  bodyStarted_ = true;
  QTextCharFormat format = charFormat();
  format.setObjectType(type);
  format.setProperty(kRawGroup, raw);
  if (!name.isEmpty()) format.setProperty(kFileName, name);
  if (type == kAttachmentObject) format.setProperty(kFileData, data);
  if (blockChars_ >= kPieceLength) startPiece(blockBlank_ > 0 ? blockBlank_ : blockChars_);
  cursor_.insertText(QString(QChar::ObjectReplacementCharacter), format);
  ++blockChars_;
}

}  // namespace quorix::client::body
