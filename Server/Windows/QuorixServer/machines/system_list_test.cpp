#include "Server/Windows/QuorixServer/machines/system_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <thread>

#include "Common/wire_codes.h"
#include "Platform/files/paths.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/core/server_runtime.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/machines/system_list_loader.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using testing::RelayEnvironment;

IpAddress ip(std::uint32_t value) { return IpAddress::fromHostOrder(value); }

TEST(SystemList, KeepsNamesLowerCaseSortedAndUnique) {
  SystemList list;
  list.insert("beta", {ip(2)}, SYSTEM_PINGED, "WORK", "second");
  list.insert("ALPHA", {ip(1)}, SYSTEM_DOWN, "", "");
  list.insert("gamma", {ip(3)}, CLIENT_ALIVE, "", "");
  // An update of a known name keeps its comment and takes the new rest.
  list.insert("Beta", {ip(22), ip(23)}, CLIENT_ALIVE, "", "ignored");
  EXPECT_EQ(list.namesText(), "alpha;beta;gamma;");
  const std::vector<SystemNode> nodes = list.snapshot();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[1].sysname, "beta");
  EXPECT_EQ(nodes[1].addresses, (std::vector<IpAddress>{ip(22), ip(23)}));
  EXPECT_EQ(nodes[1].state, CLIENT_ALIVE);
  EXPECT_EQ(nodes[1].domainname, "");
  EXPECT_EQ(nodes[1].comment, "second");
  EXPECT_TRUE(list.contains("GAMMA"));
  EXPECT_EQ(list.firstAddressOf("Beta"), ip(22));
  EXPECT_TRUE(list.firstAddressOf("delta").isNone());
  EXPECT_EQ(SystemList().namesText(), "");
}

TEST(SystemList, StatesFollowTheAddressAndUnknownAddressesChangeNothing) {
  SystemList list;
  list.insert("pc-07", {ip(7)}, SYSTEM_PINGED, "", "");
  EXPECT_TRUE(list.modifyState(ip(7), CLIENT_ALIVE));
  EXPECT_EQ(list.snapshot()[0].state, CLIENT_ALIVE);
  EXPECT_TRUE(list.modifyState(ip(7), SYSTEM_DOWN));
  EXPECT_EQ(list.snapshot()[0].state, SYSTEM_DOWN);
  EXPECT_FALSE(list.modifyState(ip(8), CLIENT_ALIVE));
  EXPECT_FALSE(list.modifyInfo(ip(8), CLIENT_ALIVE, "pc-08"));
  EXPECT_EQ(list.size(), 1u);
  std::string name;
  EXPECT_TRUE(list.findByAddress(ip(7), name));
  EXPECT_EQ(name, "pc-07");
  EXPECT_FALSE(list.findByAddress(ip(8), name));
}

TEST(SystemList, RenameLeavesOneEntryUnderTheNewName) {
  SystemList list;
  list.insert("old", {ip(5)}, SYSTEM_PINGED, "WG", "printer room");
  list.insert("zulu", {ip(9)}, SYSTEM_PINGED, "", "");
  EXPECT_TRUE(list.modifyInfo(ip(5), CLIENT_ALIVE, "NEW"));
  EXPECT_EQ(list.namesText(), "new;zulu;");
  const SystemNode node = list.snapshot()[0];
  EXPECT_EQ(node.addresses, std::vector<IpAddress>{ip(5)});
  EXPECT_EQ(node.state, CLIENT_ALIVE);
  EXPECT_EQ(node.domainname, "WG");
  EXPECT_EQ(node.comment, "printer room");
  // The same name in another case is not a rename.
  EXPECT_TRUE(list.modifyInfo(ip(5), SYSTEM_DOWN, "New"));
  EXPECT_EQ(list.namesText(), "new;zulu;");
}

TEST(SystemList, ReadersNeverSeeAHalfRenamedList) {
  SystemList list;
  for (int i = 0; i < 50; ++i) list.insert("pc" + std::to_string(i), {ip(100 + static_cast<std::uint32_t>(i))}, 0, "", "");
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};
  std::thread reader([&] {
    while (!done.load()) {
      const std::vector<SystemNode> nodes = list.snapshot();
      if (nodes.size() != 50) ++badReads;
      std::string name;
      if (!list.findByAddress(ip(100), name) || (name != "pc0" && name != "renamed")) ++badReads;
    }
  });
  for (int round = 0; round < 2000; ++round) {
    list.modifyInfo(ip(100), CLIENT_ALIVE, round % 2 ? "pc0" : "renamed");
  }
  done = true;
  reader.join();
  EXPECT_EQ(badReads.load(), 0);
}

TEST(SystemList, ServerOperationsLookNamesUp) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  const IpAddress pc2 = env.addressOf("pc2");
  EXPECT_EQ(FindSystemByName(context, "PC2"), pc2);
  // Unlisted names resolve only during the first discovery pass.
  env.addStoppedPc("pc9");
  context.systems.clear();
  EXPECT_TRUE(FindSystemByName(context, "pc9").isNone());
  context.state.reset();
  EXPECT_EQ(FindSystemByName(context, "pc9"), env.addressOf("pc9"));

  // A client announcing itself from an address whose host name changed is renamed.
  InsertToSystemList(context, "stale", {pc2}, SYSTEM_PINGED);
  ModifySystemInfo(context, pc2, CLIENT_ALIVE);
  std::string text;
  ASSERT_TRUE(GetSystemList(context, text));
  EXPECT_EQ(text, "pc2;");
  // An address without a name changes nothing and is logged.
  ModifySystemInfo(context, ip(0x0B000001), CLIENT_ALIVE);
  EXPECT_NE(env.errorLog().find("\"ModifySystemInfo\":Unable to get host-entry for the system:11.0.0.1:"),
            std::string::npos);
  ModifySystemState(context, ip(0x0B000001), SYSTEM_DOWN);
  EXPECT_NE(env.errorLog().find("*** ModifySystemState failed for (11.0.0.1) ***"), std::string::npos);

  // RefreshSystemAddress takes the name's current address.
  context.systems.replaceFirstAddress("pc2", ip(0x0C000001));
  RefreshSystemAddress(context, "pc2");
  EXPECT_EQ(context.systems.firstAddressOf("pc2"), pc2);
}

// A client's answer to a poll comes from a PC the list may not hold yet: a
// poll that went to every PC (the machine status request's), or one that
// came before discovery reached the PC after a restart. The answer lists
// the PC running under its host name instead of being dropped.
TEST(SystemList, AClientThatAnswersBeforeItIsListedIsListedRunning) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addStoppedPc("pc3");
  env.addStoppedPc("pc4");
  context.systems.clear();
  const struct {
    const char* name;
    std::function<void(IpAddress)> answers;
  } answers[] = {
      {"pc3", [&](IpAddress from) { MarkClientRunning(context, from); }},       // STATUS_POLL
      {"pc4", [&](IpAddress from) { ModifySystemInfo(context, from, CLIENT_ALIVE); }},  // SYSTEM_INFO
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.name);
    answer.answers(env.addressOf(answer.name));
    EXPECT_TRUE(context.systems.contains(answer.name));
    EXPECT_EQ(context.systems.firstAddressOf(answer.name), env.addressOf(answer.name));
  }
  for (const SystemNode& node : context.systems.snapshot()) EXPECT_EQ(node.state, CLIENT_ALIVE) << node.sysname;
  EXPECT_EQ(context.systems.namesText(), "pc3;pc4;");
  const std::string errors = env.errorLog();
  EXPECT_EQ(errors.find("ModifySystemState failed"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("not found in list"), std::string::npos) << errors;

  // An address without a name lists nothing, and says why.
  MarkClientRunning(context, ip(0x0B000001));
  EXPECT_EQ(context.systems.namesText(), "pc3;pc4;");
  EXPECT_NE(env.errorLog().find("Unable to get host-entry for the system:11.0.0.1:"), std::string::npos);
}

// A name that would split the ";"-joined lists, start a log line of its
// own or name a path outside the database folder is refused wherever it
// comes from: an insertion, a rename by a host name, a record file.
TEST(SystemList, NamesThatWouldBreakTheListsAreRefusedAndLogged) {
  const std::vector<std::string> refused = {"pc1;pc2", "pc1,pc2", "pc1\npc2", std::string("pc\0x", 4),
                                            "pc\r",    "tab\tpc", "del\x7f",  "../pc",
                                            "a/b",      "a\\b",   "",         std::string(256, 'p')};
  for (const std::string& name : refused) {
    SystemList list;
    EXPECT_FALSE(list.insert(name, {ip(1)}, CLIENT_ALIVE, "", "")) << name;
    EXPECT_EQ(list.size(), 0u) << name;
  }
  SystemList list;
  EXPECT_TRUE(list.insert(std::string(255, 'p'), {ip(1)}, CLIENT_ALIVE, "", ""));
  EXPECT_TRUE(list.insert("pc-07.branch_2", {ip(2)}, CLIENT_ALIVE, "", ""));
  // A host name that would break the lists renames nothing.
  EXPECT_TRUE(list.modifyInfo(ip(2), SYSTEM_DOWN, "evil;pc"));
  EXPECT_EQ(list.namesText(), "pc-07.branch_2;" + std::string(255, 'p') + ";");

  RelayEnvironment env;
  ServerContext& context = env.context();
  InsertToSystemList(context, "pc9\nforged line", {ip(9)}, CLIENT_ALIVE);
  std::string text;
  ASSERT_TRUE(GetSystemList(context, text));
  EXPECT_EQ(text, "");
  const std::string errors = env.errorLog();
  EXPECT_NE(errors.find("\"InsertToSystemList\":Invalid system name:pc9\\x0Aforged line:"), std::string::npos)
      << errors;
  // A look-up that gives such a name names nobody.
  env.addStoppedPc("pc2");
  context.hosts.byAddress = [](IpAddress, std::string& name, std::vector<IpAddress>& addresses) {
    name = "pc2;pc3.example.com";
    addresses.clear();
    return platform::LookupStatus{};
  };
  InsertToSystemList(context, "pc2", {ip(2)}, SYSTEM_PINGED);
  ModifySystemInfo(context, ip(2), CLIENT_ALIVE);
  const std::vector<SystemNode> nodes = context.systems.snapshot();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].sysname, "pc2");
  EXPECT_EQ(nodes[0].state, SYSTEM_PINGED);
  EXPECT_NE(env.errorLog().find("\"lookUpSystemName\":Invalid system name:0.0.0.2 pc2;pc3:"), std::string::npos);
}

TEST(SystemList, DatabaseFolderFillsTheListOnce) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  const std::string db = context.settings.current().databasePath;
  const auto write = [&](const std::string& file, const std::string& computer, const std::string& address) {
    query::testing::TestMachine testMachine;
    testMachine.computerName = computer;
    testMachine.ipAddress = address;
    const std::vector<std::uint8_t> bytes = query::testing::BuildMachineRecordFile(testMachine);
    std::ofstream(platform::joinPath(db, file), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write("pc5", "PC5", "198.18.0.15");
  write("renamed-file", "pc6", "198.18.0.16");
  write("noaddress", "pc7", "not an address");
  write("listed", "pc8", "198.18.0.18");
  write("splitter", "pc9;pc10", "198.18.0.19");
  std::ofstream(platform::joinPath(db, "damaged")) << "x";
  InsertToSystemList(context, "pc8", {ip(1)}, CLIENT_ALIVE);

  UploadDBToSystemList(context);
  EXPECT_EQ(context.systems.namesText(), "pc5;pc6;pc8;");
  const std::vector<SystemNode> nodes = context.systems.snapshot();
  EXPECT_EQ(nodes[0].state, SYSTEM_PINGED);
  IpAddress expected;
  ASSERT_TRUE(IpAddress::fromDotted("198.18.0.15", expected));
  EXPECT_EQ(nodes[0].addresses, std::vector<IpAddress>{expected});
  EXPECT_EQ(nodes[2].state, CLIENT_ALIVE);  // already listed: untouched
  EXPECT_EQ(nodes[2].addresses, std::vector<IpAddress>{ip(1)});
  EXPECT_NE(env.errorLog().find("\"GetInfoFromBuffer\":Error in reading database file"), std::string::npos);
  EXPECT_NE(env.errorLog().find("\"InsertToSystemList\":Invalid system name:pc9;pc10:"), std::string::npos);
}

}  // namespace
}  // namespace quorix::server
