#include "Server/Windows/QuorixServer/machines/machine_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"
#include "Platform/files/paths.h"
#include "Platform/testing/own_file_system.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/machines/machine_record_fields.h"
#include "Server/Windows/QuorixServer/machines/machine_status.h"
#include "Server/Windows/QuorixServer/machines/query_request.h"
#include "Server/Windows/QuorixServer/machines/system_list_loader.h"
#include "Server/Windows/QuorixServer/licences/software_table.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::RelayEnvironment;

Bytes inventoryOf(const std::string& computer, const std::string& windows, const std::string& address) {
  query::testing::TestMachine testMachine;
  testMachine.computerName = computer;
  testMachine.windowsName = windows;
  testMachine.ipAddress = address;
  testMachine.software = {"Office", "Quorix"};
  return query::testing::BuildInventoryBuffer(testMachine);
}

Bytes fileBytes(const std::string& path) {
  Bytes bytes;
  EXPECT_TRUE(platform::readWholeFile(path, 1 << 20, bytes).ok()) << path;
  return bytes;
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  EXPECT_TRUE(platform::listFolderNames(folder, names).ok()) << folder;
  std::sort(names.begin(), names.end());
  return names;
}

Bytes withCode(std::uint16_t code, const Bytes& rest) {
  ByteWriter out;
  out.writeU16(code);
  out.writeBytes(rest.data(), rest.size());
  return out.take();
}

TEST(MachineDatabase, UploadReplacesTheRecordWholeAndOutOfTheListing) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("PC2");
  const std::string db = context.settings.current().databasePath;
  const Bytes first = inventoryOf("PC2", "Windows 2000", "10.0.0.2");
  Write2Database(context, env.addressOf("pc2"), first);
  EXPECT_EQ(fileBytes(platform::joinPath(db, "pc2")), withCode(static_cast<std::uint16_t>(first.size()), first));

  const Bytes second = inventoryOf("PC2", "Windows XP", "10.0.0.2");
  Write2Database(context, env.addressOf("pc2"), second);
  EXPECT_EQ(fileBytes(platform::joinPath(db, "pc2")), withCode(static_cast<std::uint16_t>(second.size()), second));
  // Nothing but the record and the staging folder in the database folder,
  // and nothing left in the staging folder.
  EXPECT_EQ(listing(db), (std::vector<std::string>{".staging", "pc2"}));
  const std::string staging = recordStagingFolder(db);
  EXPECT_EQ(staging, platform::joinPath(db, ".staging"));
  EXPECT_TRUE(listing(staging).empty());
  // The listings of the machine records pass the staging folder over.
  std::string machines;
  ASSERT_TRUE(ListMachineFolder(db, machines));
  EXPECT_EQ(machines, "pc2");
  for (const char* name : {".staging", ".pc2", "pc2/x", "..", ""}) EXPECT_FALSE(isMachineRecordName(name)) << name;
  EXPECT_TRUE(isMachineRecordName("pc2"));
}

// The database folder as a volume of its own (a common set-up for the data
// folder): the record is staged on that volume, so its rename into place
// never crosses file systems.
TEST(MachineDatabase, UploadsReachADatabaseFolderThatIsItsOwnFileSystem) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  const std::string db = context.settings.current().databasePath;
  const Bytes inventory = inventoryOf("PC2", "Windows XP", "10.0.0.2");
  const std::string why = quorix::testing::runWithOwnFileSystem(db, [&] {
    Write2Database(context, env.addressOf("pc2"), inventory);
    EXPECT_EQ(fileBytes(platform::joinPath(db, "pc2")),
              withCode(static_cast<std::uint16_t>(inventory.size()), inventory));
    Write2Database(context, env.addressOf("pc2"), inventory);
    EXPECT_EQ(listing(db), (std::vector<std::string>{".staging", "pc2"}));
  });
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(env.errorLog().find("Write2Database"), std::string::npos) << env.errorLog();
}

// Whatever the staging folder holds, even a record a crash left there, is
// never taken for a machine: not by the system list, the queries or the
// licence table.
TEST(MachineDatabase, TheStagingFolderIsNoMachine) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  const std::string db = context.settings.current().databasePath;
  Write2Database(context, env.addressOf("pc2"), inventoryOf("PC2", "Windows XP", "10.0.0.2"));
  writeFile(platform::joinPath(recordStagingFolder(db), "pc7"), inventoryOf("PC7", "Windows XP", "10.0.0.7"));

  std::string machines;
  ASSERT_TRUE(ListMachineFolder(db, machines));
  EXPECT_EQ(machines, "pc2");
  Bytes reply;
  ASSERT_TRUE(ConstructInfoBuffer(context, ".staging", reply));
  EXPECT_EQ(reply, (Bytes{0x08, 0x20, 0x00, 0x00}));
  UploadDBToSystemList(context);
  EXPECT_FALSE(IsSystemInList(context, "pc7"));
  EXPECT_FALSE(IsSystemInList(context, ".staging"));
  SoftwareList titles;
  ASSERT_EQ(BuildSoftwareInfoList(context, db, titles), 0u);
  ASSERT_EQ(titles.size(), 2u);  // pc2's two titles, once each
  EXPECT_EQ(titles[0].installations, 1u);
  EXPECT_EQ(titles[0].pcs, "PC2;");

  EXPECT_TRUE(removeRecordStaging(db));
  EXPECT_EQ(listing(db), std::vector<std::string>{"pc2"});
  EXPECT_TRUE(removeRecordStaging(db));  // nothing there: nothing to do
}

// Every poll uploads the PC's inventory, mostly unchanged: a record whose
// bytes are already stored is left alone (the same file, not written
// again), while any difference, also a damaged record that only begins with
// the same bytes, replaces it.
TEST(MachineDatabase, OnlyARecordWhoseBytesChangeIsWritten) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  const std::string path = platform::joinPath(context.settings.current().databasePath, "pc2");
  const Bytes stored = inventoryOf("pc2", "Windows 2000", "10.0.0.2");
  const Bytes record = withCode(static_cast<std::uint16_t>(stored.size()), stored);
  const Bytes newer = inventoryOf("pc2", "Windows XP", "10.0.0.2");
  Bytes longer = record;
  longer.push_back(0);
  const Bytes shorter(record.begin(), record.end() - 1);
  struct Case {
    const char* name;
    Bytes onDisk;  // the record file before the upload; empty: none
    Bytes upload;
    bool rewritten;
  } cases[] = {
      {"none yet", {}, stored, true},
      {"the same inventory", record, stored, false},
      {"another inventory", record, newer, true},
      {"a record with bytes after it", longer, stored, true},
      {"a record cut short", shorter, stored, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)platform::removeFile(path);
    if (!c.onDisk.empty()) writeFile(path, c.onDisk);
    platform::FileInfo before;
    const bool existed = platform::pathInfo(path, before).ok();
    Write2Database(context, env.addressOf("pc2"), c.upload);
    EXPECT_EQ(fileBytes(path), withCode(static_cast<std::uint16_t>(c.upload.size()), c.upload));
    platform::FileInfo after;
    ASSERT_TRUE(platform::pathInfo(path, after).ok());
    const bool untouched =
        existed && after.inode == before.inode && after.changedNanos == before.changedNanos;
    EXPECT_EQ(untouched, !c.rewritten);
  }
  EXPECT_EQ(env.errorLog().find("Write2Database"), std::string::npos) << env.errorLog();
}

TEST(MachineDatabase, RefusedUploadsKeepTheOldRecord) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  const std::string path = platform::joinPath(context.settings.current().databasePath, "pc2");
  const Bytes good = inventoryOf("pc2", "Windows 2000", "10.0.0.2");
  Write2Database(context, env.addressOf("pc2"), good);
  const Bytes before = fileBytes(path);

  Bytes huge = inventoryOf("pc2", std::string(70'000, 'w'), "10.0.0.2");
  huge.resize(70'000);
  Write2Database(context, env.addressOf("pc2"), huge);
  EXPECT_EQ(fileBytes(path), before);
  EXPECT_NE(env.errorLog().find("\"Write2Database\":Inventory too large for the database record:10.0.0.2:"),
            std::string::npos);

  // An address that is not listed writes nothing.
  Write2Database(context, IpAddress::fromHostOrder(0x0B000009), good);
  EXPECT_NE(env.errorLog().find("\"Write2Database\":Write2Database failed for (11.0.0.9) ***\n"), std::string::npos);
  EXPECT_EQ(listing(context.settings.current().databasePath), (std::vector<std::string>{".staging", "pc2"}));
}

TEST(MachineDatabase, InfoReplyForKnownUnknownAndMalformedNames) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  const Bytes inventory = inventoryOf("pc2", "Windows 2000", "10.0.0.2");
  Write2Database(context, env.addressOf("pc2"), inventory);
  // A file outside the database folder that a climbing name would reach.
  writeFile(platform::joinPath(env.folder(), "quorixdb/secret"), Bytes{4, 0, 1, 2, 3, 4});

  const Bytes empty = {0x08, 0x20, 0x00, 0x00};
  struct Case {
    const char* name;
    std::string machine;
    Bytes reply;
  } cases[] = {
      {"stored", "pc2", withCode(MACHINE_INFO, inventory)},
      {"stored, other case", "PC2", withCode(MACHINE_INFO, inventory)},
      {"unknown", "pc9", empty},
      {"empty", "", empty},
      {"parent", "..", empty},
      {"climbing", "../secret", empty},
      {"backslash", "..\\secret", empty},
      {"nul", std::string("pc2\0x", 5), empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes reply;
    ASSERT_TRUE(ConstructInfoBuffer(context, c.machine, reply));
    EXPECT_EQ(reply, c.reply);
  }
  EXPECT_EQ(withCode(MACHINE_INFO, inventory)[2], 0x02);
}

TEST(MachineDatabase, DamagedRecordAbandonsOnlyThatRequest) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  const std::string db = context.settings.current().databasePath;
  writeFile(platform::joinPath(db, "short"), Bytes{0x10, 0x00, 1, 2, 3});
  writeFile(platform::joinPath(db, "tiny"), Bytes{0x10});
  Bytes reply = {9};
  EXPECT_FALSE(ConstructInfoBuffer(context, "short", reply));
  EXPECT_FALSE(ConstructInfoBuffer(context, "tiny", reply));
  const std::string log = env.errorLog();
  EXPECT_NE(log.find("\"ReadFromDatabase\":Unable to read database file - *buffer"), std::string::npos);
  EXPECT_NE(log.find("\"ReadFromDatabase\":Unable to read database file - buflen"), std::string::npos);
}

TEST(MachineDatabase, SingleFieldsOfARecord) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  const std::string path = platform::joinPath(context.settings.current().databasePath, "pc4");
  writeFile(path, query::testing::BuildMachineRecordFile([] {
              query::testing::TestMachine testMachine;
              testMachine.computerName = "PC4";
              testMachine.windowsName = "Windows XP";
              testMachine.ipAddress = "198.18.0.14";
              return testMachine;
            }()));
  struct Case {
    const char* name;
    std::uint16_t selector;
    std::optional<std::string> text;
  } cases[] = {
      {"computer name", SYSINFO_COMPUTER_NAME, "PC4"},
      {"Windows name", SYSINFO_OS_NAME, "Windows XP"},
      {"IP address", SYSINFO_IP_ADDRESS, "198.18.0.14"},
      {"unknown selector", 0x5004, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> text = "stale";
    EXPECT_EQ(GetInfoFromBuffer(context, path, text, c.selector), 0u);
    EXPECT_EQ(text, c.text);
  }
  std::optional<std::string> text;
  EXPECT_EQ(GetInfoFromBuffer(context, path + "-missing", text, SYSINFO_OS_NAME), 0xFFu);
  EXPECT_EQ(env.errorLog().find("GetInfoFromBuffer"), std::string::npos);
  // A hardware item that ends before the computer name.
  Bytes cut = fileBytes(path);
  cut.resize(30);
  writeFile(path, cut);
  EXPECT_EQ(GetInfoFromBuffer(context, path, text, SYSINFO_COMPUTER_NAME), 0xFFu);
  EXPECT_FALSE(text.has_value());
  EXPECT_NE(env.errorLog().find("\"GetInfoFromBuffer\":Error in reading database file"), std::string::npos);
}

TEST(MachineDatabase, StatusReplyListsEveryMachineWithItsWindowsName) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  Bytes reply;
  ASSERT_TRUE(ConstructStatusBuffer(context, reply));
  EXPECT_EQ(reply, (Bytes{0x07, 0x20, 0, 0, 0, 0}));

  env.addRunningPc("pc2");
  env.addStoppedPc("pc3");
  ModifySystemState(context, env.addressOf("pc3"), SYSTEM_PINGED);
  Write2Database(context, env.addressOf("pc2"), inventoryOf("pc2", "Windows XP", "10.0.0.2"));
  ASSERT_TRUE(ConstructStatusBuffer(context, reply));
  ByteWriter entries;
  ASSERT_TRUE(entries.writeString16("pc2"));
  ASSERT_TRUE(entries.writeString16("Windows XP"));
  entries.writeU16(CLIENT_ALIVE);
  ASSERT_TRUE(entries.writeString16("pc3"));
  ASSERT_TRUE(entries.writeString16(""));
  entries.writeU16(SYSTEM_PINGED);
  ByteWriter expected;
  expected.writeU16(MACHINE_STATUS);
  expected.writeU16(2);
  expected.writeU16(static_cast<std::uint16_t>(entries.size()));
  expected.writeBytes(entries.bytes().data(), entries.size());
  EXPECT_EQ(reply, expected.bytes());
}

}  // namespace
}  // namespace quorix::server
