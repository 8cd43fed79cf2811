// The seeds of the text targets, each made by the project's own writer: note
// bodies by the rich-text writer, cell texts as the exports write them, and
// the history component's answers from the calendar file's items.
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <cstring>

#include "Client/Quorix/notes/body/body_formatting.h"
#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/rtf_reader.h"
#include "Client/Quorix/notes/body/rtf_writer.h"
#include "Client/history/daybook/calendar_history.h"
#include "Client/history/daybook/history_items.h"
#include "Client/history/daybook_abi.h"
#include "Common/byte_codec.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/gui_application.h"
#include "fuzz/seeds.h"

namespace quorix::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes utf16Of(const QString& text) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.utf16());
  return {begin, begin + text.size() * 2};
}

// A body with every feature the writer knows.
QByteArray featureBody() {
  using namespace client::body;
  QTextDocument document;
  setDefaultBodyFormat(document);
  QTextCursor cursor(&document);
  cursor.insertText(QString::fromUtf8("Plain caf\u00e9 \u20ac \u4e2d\ttab {braces} back\\slash "));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setFontItalic(true);
  bold.setFontUnderline(true);
  bold.setForeground(QColor(0x12, 0x80, 0xFE));
  bold.setFontFamilies({QStringLiteral("Courier New")});
  bold.setFontPointSize(14);
  cursor.insertText(QStringLiteral("formatted"), bold);
  QTextCharFormat link;
  link.setAnchor(true);
  link.setAnchorHref(QStringLiteral("http://example.org/a?b=1"));
  cursor.insertText(QStringLiteral(" a link"), link);
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("centred"), QTextCharFormat());
  setAlignment(cursor, 2);
  cursor.insertBlock();
  setAlignment(cursor, 1);
  cursor.insertText(QStringLiteral("bullet"));
  setBullet(cursor, true, 0);
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("deeper"));
  setBullet(cursor, false, 2);
  cursor.insertBlock();
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  document.addResource(QTextDocument::ImageResource, QUrl("picture"), image);
  QTextImageFormat picture;
  picture.setName("picture");
  cursor.insertImage(picture);
  QTextCharFormat file;
  file.setObjectType(kAttachmentObject);
  file.setProperty(kFileName, QStringLiteral("plan.txt"));
  file.setProperty(kFileData, QByteArray("line one\nline two"));
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), file);
  return writeRtf(document);
}

void noteBodies() {
  guiApplication();
  const QByteArray body = featureBody();
  seed("rtf_reader", "features", bytesOf(body));
  seed("rtf_round_trip", "features",
       joinParts({bytesOf(body), utf16Of(QString::fromUtf8("Text \u00e9 \u20ac\t\u00a0\u2028 \U0001F600 {}\\")),
                  utf16Of(QStringLiteral("\\\\server\\share\\a\"b.txt")), utf16Of(QStringLiteral("Courier New"))}));
}

void cellTexts() {
  // The system-information export's headings and values.
  seed("workbook_writer", "export",
       joinParts({fuzz::bytesOf("PC Name"), fuzz::bytesOf("Category"), fuzz::bytesOf("Hard Drive(Total)"),
                  fuzz::bytesOf("12.50 GB"), fuzz::bytesOf("Caf\xC3\xA9 \xE2\x82\xAC"), fuzz::bytesOf("tab\there\nline"),
                  fuzz::bytesOf(""), fuzz::bytesOf("Unlimited")}));
}

// The component's answers for the items of the calendar file: one server
// with the database, the items of a day, the first item's story and link.
void historyAnswers() {
  std::vector<history::CalendarItem> calendar;
  (void)history::parseCalendarHistory("07/04\tIndependence declared, 1776\n07/04\tA News: story, 1900\n", calendar);
  const std::vector<history::HistoryItem> items = history::historyItemsOf(calendar);
  Bytes servers = {1};
  servers.insert(servers.end(), {'h', 'i', 's', 't'});
  Bytes databases(1 + DAYBOOK_DATABASE_RECORD_SIZE, 0);
  databases[0] = 1;
  std::memcpy(databases.data() + 1 + DAYBOOK_DATABASE_NAME_OFFSET, "history__", 9);
  Bytes records(1 + items.size() * DAYBOOK_ITEM_RECORD_SIZE, 0);
  records[0] = static_cast<std::uint8_t>(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint8_t* r = records.data() + 1 + i * DAYBOOK_ITEM_RECORD_SIZE;
    storeU32(r, static_cast<std::uint32_t>(i + 1));
    const auto put = [](std::uint8_t* at, std::size_t room, const std::string& text) {
      std::memcpy(at, text.data(), std::min(text.size(), room - 1));
    };
    put(r + DAYBOOK_ITEM_TEXT_AT_110, DAYBOOK_ITEM_TEXT_AT_200 - DAYBOOK_ITEM_TEXT_AT_110, items[i].heading);
    put(r + DAYBOOK_ITEM_TEXT_AT_200, DAYBOOK_ITEM_RECORD_SIZE - DAYBOOK_ITEM_TEXT_AT_200, items[i].subtitle);
  }
  Bytes fetched = {0};
  const std::string story = items.empty() ? std::string() : items[0].story;
  fetched.insert(fetched.end(), story.begin(), story.end());
  seed("history_texts", "calendar-items",
       joinParts({servers, databases, records, fetched, fuzz::bytesOf("URL: www.example.org/Day")}));
}

}  // namespace

void textSeeds() {
  noteBodies();
  cellTexts();
  historyAnswers();
}

}  // namespace quorix::fuzz
