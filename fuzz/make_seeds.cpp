// Writes the seed corpus of every fuzz target into the folder given (the
// tree's fuzz/corpus), each seed made by the project's own writer of its
// layout: fuzz_seeds <corpus folder>. Existing seeds of the same names are
// replaced; the crashes kept beside them are left alone.
#include <cstdio>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/keyed_record_file.h"
#include "Client/Quorix/inventory/network_pc_list.h"
#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/inventory/scripted_query_server.h"
#include "Client/Quorix/inventory/saved_query_record.h"
#include "Client/Quorix/notes/note_address_record.h"
#include "Client/Quorix/records/code_page_1252.h"
#include "Client/Quorix/notes/note_record.h"
#include "Client/Quorix/reminders/reminder_records.h"
#include "Client/Quorix/reminders/reminder_store.h"
#include "Client/Quorix/settings/client_log.h"
#include "Common/administrator_account.h"
#include "Common/byte_codec.h"
#include "Common/inventory_test_reports.h"
#include "Common/note_frame.h"
#include "Common/remote_install.h"
#include "Common/time_layouts.h"
#include "Common/wire_codes.h"
#include "Platform/time/clock.h"
#include "Platform/compound/compound.h"
#include "Platform/files/file_io.h"
#include "Platform/settings/settings_file.h"
#include "Platform/files/paths.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/admin/control_protocol.h"
#include "Server/Windows/QuorixServer/admin/database_move.h"
#include "Server/Windows/QuorixServer/config/config_file.h"
#include "Server/Windows/QuorixServer/config/preferences_file.h"
#include "Server/Windows/QuorixServer/licences/alert_settings.h"
#include "Server/Windows/QuorixServer/licences/note_mail_info.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Server/Windows/QuorixServer/licences/swinfo_file.h"
#include "Server/Windows/QuorixServer/relay/receipt_notes.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/seeds.h"

namespace {
std::string gCorpus;
int gWritten = 0;
}  // namespace

void quorix::fuzz::seed(const std::string& target, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string folder = gCorpus + "/" + target;
  if (!platform::makeFolders(folder).ok() ||
      !platform::replaceFileAtomically(folder + "/" + name, bytes).ok()) {
    std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
    std::exit(1);
  }
  ++gWritten;
}

namespace {

using namespace quorix;
using Bytes = std::vector<std::uint8_t>;
using fuzz::bytesOf;
using fuzz::joinParts;
using fuzz::seed;

Bytes fileBytes(const std::string& path) {
  Bytes bytes;
  (void)platform::readWholeFile(path, 16u << 20, bytes);
  return bytes;
}

query::testing::TestMachine fullMachine() {
  query::testing::TestMachine machine;
  machine.computerName = "PC7";
  machine.drives = {{"C:", 40.0f, 12.5f, "Hard Drive"}, {"D:", 0.6f, 0.0f, "CD-ROM Drive"}};
  machine.printers = {{"Laser", "LPT1:", 0x40, "Local", "Ready"}};
  machine.deviceClasses = {{"Display", {{"VGA", "Screen", "Acme", 0, 0x180200A}}}};
  machine.software = {"Editor", "VIEWER", "Zip Tool"};
  return machine;
}

query::testing::TestQuery someQuery() {
  query::testing::TestQuery query;
  query.memoryMb = "256";
  query.driveType = "Hard Drive";
  query.driveTotal = "20";
  query.printerName = "Las*";
  query.deviceClass = "Display";
  query.software = {"edit*", "*"};
  return query;
}

void byteCodec() {
  ByteWriter strings;
  strings.writeU8(3);
  (void)strings.writeString16("abc");
  strings.writeU8(4);
  (void)strings.writeString16("view");
  strings.writeU8(5);
  strings.writeString32("pc1;pc2;");
  seed("byte_codec", "strings", strings.take());
  ByteWriter numbers;
  for (int op : {0, 1, 2, 8, 9}) {
    numbers.writeU8(static_cast<std::uint8_t>(op));
    numbers.writeU32(0x01020304);
  }
  seed("byte_codec", "numbers", numbers.take());
}

void noteFrame() {
  NoteEnvelope envelope;
  envelope.sender = "pc1";
  envelope.to = "pc2;pc3";
  envelope.cc = "pc4";
  for (EnvelopeByteOrder order : {EnvelopeByteOrder::SenderForm, EnvelopeByteOrder::ServerForm}) {
    ByteWriter out;
    (void)encodeNoteEnvelope(envelope, order, out);
    seed("note_frame", order == EnvelopeByteOrder::SenderForm ? "envelope-sender" : "envelope-server", out.take());
  }
  ByteWriter prefix;
  encodeNoteFramePrefix({9, 40, 70, 12}, prefix);
  seed("note_frame", "prefix", prefix.take());
  ByteWriter report;
  (void)encodeDeliveryReport({9, "pc2;", "", "pc5;"}, true, report);
  const Bytes reportBytes = report.take();
  seed("note_frame", "report", Bytes(reportBytes.begin() + 4, reportBytes.end()));
  client::NoteRecord record;
  record.subject = "Lunch";
  record.to = "pc2";
  record.failedCc = "pc4;";
  Bytes header;
  (void)client::PackNoteHeader(record, header);
  seed("note_frame", "header", header);
  ByteWriter address;
  (void)client::PackNoteAddress({"pc2", "pc3", "", 0, 0}, address);
  seed("note_frame", "address", address.take());
}

void inventoryAndRecords() {
  seed("inventory", "full", query::testing::BuildInventoryBuffer(fullMachine()));
  seed("inventory", "plain", query::testing::BuildInventoryBuffer({}));
  seed("machine_record", "full", query::testing::BuildMachineRecordFile(fullMachine()));
  seed("machine_record", "plain", query::testing::BuildMachineRecordFile({}));
  seed("query_buffer", "all-stars", query::testing::BuildQueryBuffer({}));
  seed("query_buffer", "criteria", query::testing::BuildQueryBuffer(someQuery()));
  Bytes saved;
  (void)client::EncodeSavedQueryRecord({"Big PCs", query::testing::BuildQueryBuffer(someQuery()), "pc1;pc2"}, saved);
  seed("query_buffer", "saved-query", saved);
  seed("query_library", "criteria",
       joinParts({query::testing::BuildQueryBuffer(someQuery()), query::testing::BuildMachineRecordFile(fullMachine()),
                  query::testing::BuildMachineRecordFile({})}));
  query::testing::TestQuery software;
  software.software = {"VIEW*"};
  seed("query_library", "software",
       joinParts({query::testing::BuildQueryBuffer(software), query::testing::BuildMachineRecordFile(fullMachine())}));
}

void compoundFiles() {
  compound::Storage root;
  (void)compound::createInMemory(root);
  compound::Stream stream;
  (void)root.createStream(u"Header", compound::CreateMode::failIfExists, stream);
  const Bytes text = bytesOf("a stream of the root");
  std::size_t done = 0;
  (void)stream.write(text.data(), text.size(), done);
  (void)stream.release();
  compound::Storage child;
  (void)root.createStorage(u"C        1", compound::CreateMode::failIfExists, child);
  (void)child.createStream(u"D        1", compound::CreateMode::failIfExists, stream);
  const Bytes big(5000, 0x5A);  // past the small-stream limit: regular sectors
  (void)stream.write(big.data(), big.size(), done);
  (void)stream.release();
  (void)child.release();
  Bytes image;
  (void)root.saveImage(image);
  (void)root.release();
  seed("compound", "storage-and-streams", image);
  compound::Storage empty;
  (void)compound::createInMemory(empty);
  (void)empty.saveImage(image);
  (void)empty.release();
  seed("compound", "empty", image);
}

void clientFiles() {
  const testing::TempFolder folder("qxseeds");
  client::RememberWorkingDirectory(folder.path());
  (void)client::RecordFileWrite(client::kQueryDataFileName, 1, "first", 5);
  (void)client::RecordFileWrite(client::kQueryDataFileName, 2, "second", 6);
  (void)client::RecordFileWrite(client::kQueryDataFileName, 1, "1st", 3);  // leaves a free record
  seed("keyed_record_file", "three-records", fileBytes(folder / client::kQueryDataFileName));

  reminders::ReminderTypeRecord type;
  type.id = 1;
  type.name = "Birthdays";
  reminders::ReminderRecord reminder;
  reminder.id = 1;
  reminder.name = "Call";
  reminder.start = SystemTime{2026, 12, 2, 1, 9, 30, 0, 0};
  reminder.recurrence.enabled = 1;
  reminder.recurrence.pattern = static_cast<std::uint16_t>(reminders::RecurrencePattern::Weekly);
  reminder.recurrence.weekdays[2] = 1;
  Bytes typeBytes, reminderBytes;
  (void)reminders::WriteTypeRecord(type, typeBytes);
  (void)reminders::WriteReminderRecord(reminder, reminderBytes);
  Bytes records = typeBytes;
  records.insert(records.end(), reminderBytes.begin(), reminderBytes.end());
  const platform::FakeClock clock(1'796'000'000, 3600, TimeZoneInformation{});
  {
    reminders::CReminderStore store(folder.path(), clock);
    if (store.Open("Reminders") == 1) {
      (void)store.AddType(&type);
      (void)store.AddReminder(&type, &reminder);
      (void)store.Close();
    }
  }
  seed("reminder_records", "records-and-store", joinParts({records, fileBytes(folder / "Reminders")}));
  client::RememberWorkingDirectory("");

  using settings::SettingSection;
  const std::vector<SettingSection> sections = {
      {"Default", {{"TimeSync", std::uint32_t{1}}, {"Title", std::string("Quorix \"notes\"\n")}}},
      {"WindowPos", {{"Reminder-showCmd", std::uint32_t{3}}}}};
  seed("settings_file", "two-sections", bytesOf(settings::formatSettingsText(sections)));
}

void serverFiles() {
  server::ServerTestFolder folder;
  server::ServerContext& context = folder.context();
  (void)platform::makeFolders(context.settings.current().quorixdatabasePath);
  (void)server::CreatePasswordFile(context, kAdministratorUserName, kDefaultAdministratorPassword);
  const Bytes passwd = fileBytes(server::passwordFilePath(context));
  seed("passwd", "right-password",
       joinParts({passwd, bytesOf(kAdministratorUserName), bytesOf(server::HashPassword(kDefaultAdministratorPassword))}));
  seed("passwd", "wrong-user", joinParts({passwd, bytesOf("guest"), bytesOf("QZabc")}));

  server::SoftwareList list(2);
  list[0] = {1, "Editor", 3, 2, 5, "pc1;pc2;pc3;"};
  list[1] = {0, "Viewer", 0, 0, 0, ""};
  seed("swinfo", "two-titles", joinParts({server::encodeSoftwareInfo(list), bytesOf("Viewer;Gone")}));

  server::MessageRecord note;
  note.noteId = 7;
  note.version = kClientNoteVersion;
  note.sender = "pc1";
  note.to = "pc2;pc3";
  note.header = {1, 2, 3};
  note.bodyLength = 12;
  note.bodyPath = "/var/lib/quorix/quorixdb/UnSentMsg/20261108";
  note.failedTo = "pc3;";
  Bytes packed;
  (void)server::PackNoteRecord(note, packed);
  seed("unsent_records", "note", packed);
  (void)server::PackAckRecord({kClientNoteVersion, "pc1", "pc3", 100, 200, "Quorix"}, packed);
  seed("unsent_records", "receipt", packed);

  // A receipt's body as the server writes it, and a date of it alone.
  const server::UnsentAckRecord receipt{kClientNoteVersion, "Pc1", "Pc3", 1'796'000'000, 1'796'003'600, "Quorix"};
  const std::string receiptBody = server::receiptText(receipt);
  seed("receipt_text", "receipt", Bytes(receiptBody.begin(), receiptBody.end()));
  const std::string date = "Monday, December 7, 2026   9:30:5 AM";
  seed("receipt_text", "date", Bytes(date.begin(), date.end()));

  Bytes alerts;
  server::encodeAlertRecord({"Editor", 1, 0}, alerts);
  Bytes second;
  server::encodeAlertRecord({"Viewer", 0, 1}, second);
  alerts.insert(alerts.end(), second.begin(), second.end());
  seed("note_mail_info", "two-records", joinParts({alerts, bytesOf("EDITOR")}));

  server::AlertSettings settings;
  settings.noteRecipients = "pc1;pc2";
  settings.mailMethod = server::kMailMethodSmtp;
  Bytes settingsBytes;
  (void)server::encodeAlertSettings(settings, settingsBytes);
  seed("alert_settings", "smtp", settingsBytes);

  seed("config_file", "template", bytesOf(server::configTemplateText(context.settings.current())));
  seed("config_file", "edited",
       bytesOf("# edited\nNetworkAddr=198.18.0.0/24\nLogPath=/tmp/q/log/\nDatabasePath=\nReportPath=x\n"));

  seed("log_line", "request", bytesOf("PerformActionOnRequest:MACHINE_INFO request; Client = 198.18.0.5\n"));
  seed("log_line", "error", joinParts({bytesOf("\"PerformActionOnRequest\":Invalid system name"),
                                       bytesOf("198.18.0.5 no/such-7"), bytesOf("pc\r\n\x02x\x03")}));

  ByteWriter requests;
  requests.writeU8(0);  // the inventory of SYSTEM_INFO, as the server rebuilds it
  const Bytes inventory = query::testing::BuildInventoryBuffer(fullMachine());
  requests.writeBytes(inventory.data(), inventory.size());
  seed("request_readers", "inventory", requests.take());
  const Bytes query = query::testing::BuildQueryBuffer(someQuery());
  ByteWriter queryRequest;
  queryRequest.writeU8(1);
  queryRequest.writeU32(static_cast<std::uint32_t>(query.size()));
  queryRequest.writeBytes(query.data(), query.size());
  seed("request_readers", "query", queryRequest.take());
  ByteWriter name;
  name.writeU8(2);
  (void)name.writeString16("pc7");
  seed("request_readers", "machine-name", name.take());
  ByteWriter login;
  login.writeU8(3);
  (void)login.writeString16(kAdministratorUserName);
  (void)login.writeString16(server::HashPassword(kDefaultAdministratorPassword));
  seed("request_readers", "login", login.take());
  ByteWriter rows;
  rows.writeU8(4);
  rows.writeU32(2);
  for (const char* title : {"Editor", "Viewer"}) {
    rows.writeU8(1);
    (void)rows.writeString16(title);
    rows.writeU32(5);
    rows.writeU32(9);
  }
  seed("request_readers", "software-rows", rows.take());
  NoteFrame frame;
  frame.noteId = 3;
  frame.envelope.sender = "pc1";
  frame.envelope.to = "pc2";
  frame.header = {1, 2, 3, 4};
  frame.body = bytesOf("{\\rtf1 body}");
  ByteWriter noteRequest;
  noteRequest.writeU8(5);
  (void)encodeNoteFrame(frame, EnvelopeByteOrder::SenderForm, true, noteRequest);
  seed("request_readers", "note", noteRequest.take());

  // The journal a move writes into the folder it leaves.
  const std::string from = context.settings.current().quorixdatabasePath;
  if (server::writeMoveJournal(from, "/srv/data/./quorixdb/")) {
    seed("database_move", "journal", fileBytes(platform::joinPath(from, ".quorixdb.moving-to")));
  }
}

void timeAndSystem() {
  ByteWriter time;
  writeSystemTime(time, {2026, 11, 0, 29, 15, 20, 0, 0});
  TimeZoneInformation zone;
  zone.bias = 300;
  setZoneName(zone.standardName, "EST");
  setZoneName(zone.daylightName, "EDT");
  zone.daylightBias = -60;
  zone.daylightDate = SystemTime{0, 3, 0, 2, 2, 0, 0, 0};
  zone.standardDate = SystemTime{0, 11, 0, 1, 2, 0, 0, 0};
  ByteWriter zoneBytes;
  writeTimeZoneInformation(zoneBytes, zone);
  seed("time_zone", "eastern", joinParts({time.take(), zoneBytes.take()}));

  seed("hardware", "debian-pc",
       joinParts({bytesOf("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
                          "stepping\t: 10\ncpu MHz\t\t: 2400.000\n\nprocessor\t: 1\nvendor_id\t: GenuineIntel\n"),
                  bytesOf("MemTotal:        8046932 kB\nMemFree:         1234567 kB\n"),
                  bytesOf("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                          "VERSION_ID=\"12\"\nID=debian\n"),
                  bytesOf("/dev/vda1 / ext4 rw,relatime 0 0\nproc /proc proc rw 0 0\n"
                          "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"),
                  bytesOf("nodev\tproc\n\text4\n\tiso9660\n"),
                  bytesOf("Package: editor\nStatus: install ok installed\nVersion: 1.0\n\n"
                          "Package: viewer\nStatus: deinstall ok config-files\n\n"),
                  bytesOf("350735.47 1234.56\n"), bytesOf("0123456789abcdef0123456789abcdef\n"),
                  bytesOf("8086  Intel Corporation\n\t1237  440FX - 82441FX PMC [Natoma]\n")}));
}

void remoteInstallAndControl() {
  Bytes bytes;
  (void)writeRemoteInstallRequest({0, "Viewer 2", "pc2;pc3", {"\\\\pc1\\share\\viewer.cfg"},
                                   {"\\\\pc1\\share\\setup.sh"}},
                                  bytes);
  seed("remote_install", "request", bytes);
  (void)writeRemoteInstallOrder({7, "Viewer 2", {"\\\\pc1\\share\\viewer.cfg"}, {"\\\\pc1\\share\\setup.sh"}},
                                bytes);
  seed("remote_install", "order", bytes);
  (void)writeRemoteInstallAck({7, "Viewer 2", EXEC_PASSED, ""}, bytes);
  seed("remote_install", "ack", bytes);

  server::ControlRequest alerts;
  alerts.command = server::ControlCommand::SetAlerts;
  alerts.alerts.noteOn = true;
  alerts.alerts.noteRecipients = "pc1;pc2";
  alerts.alerts.port = "25";
  (void)server::encodeControlRequest(alerts, bytes);
  seed("control_protocol", "set-alerts", bytes);
  server::ControlRequest move;
  move.command = server::ControlCommand::ChangeDatabasePath;
  move.folder = "/srv/quorixdb";
  move.move = true;
  (void)server::encodeControlRequest(move, bytes);
  seed("control_protocol", "move-database", bytes);
  (void)server::encodeControlReply({true, {"QuorixServer: Ready", "Time sync: on"}}, bytes);
  seed("control_protocol", "reply", bytes);

  seed("calendar_history", "items",
       bytesOf("/* history */\n#include <stdio.h>\n01/01\tA new year begins, 1901\n"
               "02/29\tA leap day,\n\tcontinued, 44BC\n\n12/31\tThe year ends\n"));
}

// The server's replies to the administrator requests, as the client reads
// them; the licence target's first byte picks the table (0) or the answer
// to a change (1).
void adminReplies() {
  ByteWriter login;
  login.writeU16(VALIDATE_PASSWORD);
  login.writeU16(kResultOk);
  seed("admin_login", "accepted", login.take());
  login.writeU16(VALIDATE_PASSWORD);
  login.writeU16(kResultWrongPassword);
  seed("admin_login", "wrong-password", login.take());

  std::vector<client::LicenceRecord> rows(2);
  rows[0] = {1, "Editor", 3, 2, 1, "pc1;pc2;pc3;"};
  rows[1] = {0, "Viewer", 1, client::kUnlimitedLicences, 0, "pc2;"};
  Bytes table = {0};
  const Bytes tableReply = client::testing::licenceTableReply(rows, 2);
  table.insert(table.end(), tableReply.begin(), tableReply.end());
  seed("licence_request", "table", table);
  ByteWriter modify;
  modify.writeU8(1);
  modify.writeU16(SET_SOFTWARE_INFO);
  modify.writeU16(kResultOk);
  seed("licence_request", "change-taken", modify.take());

  const std::vector<client::testing::PcEntry> pcs = {
      {"MYPC01", "Windows 2000", client::kPcRunning},
      {"desk1", "Debian GNU/Linux 12 (bookworm)", client::kPcUpWithoutClient},
      {"old", "", client::kPcDown}};
  seed("network_pc_list", "three-pcs",
       client::testing::statusReply(MACHINE_STATUS, 3, client::testing::entriesOf(pcs)));

  InventoryReport report = quorix::testing::smallReport();
  report.drives = {{"C:", 10.0f, 1.0f, "Hard Drive"}, {"D:", 0, 0, "CD-ROM Drive"}};
  report.printers = {{"Laser", "LPT1:", 0x40, "Local", "Ready"}};
  report.deviceClasses = {{"Net", {{"Realtek PCIe GbE", "eth0", "Realtek", 0, 10}}}};
  report.software = {"Editor", "Viewer"};
  seed("pc_system_info", "office-pc", client::testing::machineInfoReply(report));

  seed("query_exchange", "result", client::testing::QueryResultReply("PC1;PC7;"));
  seed("query_exchange", "failed", client::testing::CodeReply(QUERY_FAILED));
}

// 8-bit texts as the records hold them, and the system's UTF-8 texts.
void codePageTexts() {
  const auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
  seed("code_page_1252", "punctuation", text("Budget 2027 \x96 100 \x80 \x84x\x93 \x85"));
  std::string high;
  for (int b = 0x80; b < 0x100; ++b) high.push_back(static_cast<char>(b));
  seed("code_page_1252", "high-bytes", text(high));
  seed("code_page_1252", "system-utf8", text(client::utf8FromCp1252("J\xfcrgen \x96 B\xfcro \x80") + " \xe2\x9c\x93"));
  seed("code_page_1252", "broken-utf8", text("x\xe2\x82 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  gCorpus = argv[1];
  byteCodec();
  noteFrame();
  inventoryAndRecords();
  compoundFiles();
  clientFiles();
  serverFiles();
  timeAndSystem();
  remoteInstallAndControl();
  adminReplies();
  fuzz::textSeeds();
  codePageTexts();
  std::printf("%d seeds written\n", gWritten);
  return 0;
}
