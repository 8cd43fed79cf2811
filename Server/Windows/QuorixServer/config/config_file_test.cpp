#include "Server/Windows/QuorixServer/config/config_file.h"

#include <gtest/gtest.h>

#include "Server/Windows/QuorixServer/config/preferences_file.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

struct ParseCase {
  const char* name;
  const char* text;
  const char* logPath;
  const char* databasePath;
  const char* quorixdatabasePath;
  const char* reportPath;
};

// Settings start as "L", "D", "Q", "R" so that untouched values show.
const ParseCase kParse[] = {
    {"Empty", "", "L", "D", "Q", "R"},
    {"Comment", "#LogPath=/x\n", "L", "D", "Q", "R"},
    {"EachKeyGetsItsSlash", "LogPath=/l\nDatabasePath=/d\nReportPath=/r\nQuorixdatabasePath=/q\n", "/l/", "/d/", "/q",
     "/r/"},
    {"SlashNotDoubled", "LogPath=/l/\n", "/l/", "D", "Q", "R"},
    {"BlankBeforeKey", " LogPath=/x\n", "L", "D", "Q", "R"},
    {"OtherCase", "logpath=/x\nLOGPATH=/y\n", "L", "D", "Q", "R"},
    {"BlankBeforeEquals", "LogPath =/x\n", "L", "D", "Q", "R"},
    {"UnknownKey", "Colour=blue\nLogPathX=/y\n", "L", "D", "Q", "R"},
    {"LaterLineWins", "LogPath=/a\nLogPath=/b\n", "/b/", "D", "Q", "R"},
    {"BlanksKeptInValue", "LogPath=/a b \n", "/a b /", "D", "Q", "R"},
    {"WindowsLineEnds", "LogPath=/a\r\nDatabasePath=/d\r\n", "/a/", "/d/", "Q", "R"},
    {"NoFinalNewline", "QuorixdatabasePath=/q", "L", "D", "/q", "R"},
    {"DrivePathsMapToTheDataRoot", "DatabasePath=c:\\quorixdb\\db\nQuorixdatabasePath=c:\\quorixdb\n", "L",
     "/root/data/quorixdb/db/", "/root/data/quorixdb", "R"},
    {"EmptyValueIgnored", "LogPath=\nDatabasePath=\nQuorixdatabasePath=\nReportPath=\n", "L", "D", "Q", "R"},
    {"LongPathKeptWhole",
     "DatabasePath=/a/very/long/folder/path/that/is/well/beyond/the/eighty/characters/of/old/buffers/db\n", "L",
     "/a/very/long/folder/path/that/is/well/beyond/the/eighty/characters/of/old/buffers/db/", "Q", "R"},
};

class ConfigParse : public ::testing::TestWithParam<ParseCase> {
 protected:
  void SetUp() override { platform::setPathRootsForTesting({"/root/sys", "/root/data", "/root/run"}); }
  void TearDown() override { platform::clearPathRootsForTesting(); }
};

TEST_P(ConfigParse, AppliesOnlyExactKeyLines) {
  const ParseCase& c = GetParam();
  ServerSettings settings;
  settings.logPath = "L";
  settings.databasePath = "D";
  settings.quorixdatabasePath = "Q";
  settings.reportPath = "R";
  const ConfigParseResult result = parseConfigText(c.text, settings);
  EXPECT_FALSE(result.networkAddressInvalid);
  EXPECT_EQ(settings.logPath, c.logPath);
  EXPECT_EQ(settings.databasePath, c.databasePath);
  EXPECT_EQ(settings.quorixdatabasePath, c.quorixdatabasePath);
  EXPECT_EQ(settings.reportPath, c.reportPath);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConfigParse, ::testing::ValuesIn(kParse),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigParseNetwork, ReadsAddressAndPrefixAndFlagsAValueWithoutSlash) {
  ServerSettings settings;
  EXPECT_FALSE(parseConfigText("NetworkAddr=198.18.0.0/24\n", settings).networkAddressInvalid);
  EXPECT_EQ(settings.networkAddress, 0xC6120000u);
  EXPECT_EQ(settings.networkPrefix, 24u);
  EXPECT_TRUE(parseConfigText("NetworkAddr=198.18.0.0\n", settings).networkAddressInvalid);
}

// The limit keys: a whole number of at least 1 applies; anything else is
// reported by key and leaves the default; a file without them keeps every
// default.
TEST(ConfigParseLimits, WholeNumbersApplyAndTheRestIsReportedByKey) {
  ServerSettings defaults;
  ServerSettings settings;
  ConfigParseResult result = parseConfigText("LogPath=/l\nDatabasePath=/d\n", settings);
  EXPECT_EQ(settings.maxConnectionsPerAddress, 16u);
  EXPECT_EQ(settings.unsentStoreMaxBytes, 1'000'000'000u);
  EXPECT_EQ(settings.unsentStoreSenderMaxBytes, 200'000'000u);
  EXPECT_EQ(settings.unsentStoreMaxNotes, 10'000u);
  EXPECT_EQ(unsentSenderNoteShare(settings), 2'000u);
  EXPECT_TRUE(result.invalidLimits.empty());

  result = parseConfigText(
      "MaxConnectionsPerAddress=4\nUnsentStoreMaxMB=50\nUnsentStoreSenderMaxMB=5\r\nUnsentStoreMaxNotes=300\n", settings);
  EXPECT_EQ(settings.maxConnectionsPerAddress, 4u);
  EXPECT_EQ(settings.unsentStoreMaxBytes, 50'000'000u);
  EXPECT_EQ(settings.unsentStoreSenderMaxBytes, 5'000'000u);
  EXPECT_EQ(settings.unsentStoreMaxNotes, 300u);
  EXPECT_EQ(unsentSenderNoteShare(settings), 60u) << "a fifth of the store's notes when not set";
  EXPECT_TRUE(result.invalidLimits.empty());
  result = parseConfigText("UnsentStoreSenderMaxNotes=500\n", settings);
  EXPECT_EQ(unsentSenderNoteShare(settings), 500u);
  EXPECT_TRUE(result.invalidLimits.empty());

  settings = defaults;
  result = parseConfigText(
      "MaxConnectionsPerAddress=0\nUnsentStoreMaxMB=-5\nUnsentStoreSenderMaxMB= 5\nUnsentStoreMaxNotes=\n"
      "#UnsentStoreMaxMB=1\n unsentstoremaxmb=1\nMaxConnectionsPerAddress=99999999999999999999\n"
      "UnsentStoreSenderMaxNotes=0\n",
      settings);
  EXPECT_EQ(result.invalidLimits,
            (std::vector<std::string>{"MaxConnectionsPerAddress", "UnsentStoreMaxMB", "UnsentStoreSenderMaxMB",
                                      "UnsentStoreMaxNotes", "MaxConnectionsPerAddress",
                                      "UnsentStoreSenderMaxNotes"}));
  EXPECT_EQ(settings.maxConnectionsPerAddress, defaults.maxConnectionsPerAddress);
  EXPECT_EQ(settings.unsentStoreMaxBytes, defaults.unsentStoreMaxBytes);
  EXPECT_EQ(settings.unsentStoreSenderMaxBytes, defaults.unsentStoreSenderMaxBytes);
  EXPECT_EQ(settings.unsentStoreMaxNotes, defaults.unsentStoreMaxNotes);
  EXPECT_EQ(unsentSenderNoteShare(settings), unsentSenderNoteShare(defaults));
}

TEST(ConfigParseNetwork, EmptyValuesAreReportedByKey) {
  ServerSettings settings;
  const ConfigParseResult result = parseConfigText("LogPath=\nReportPath=\n", settings);
  EXPECT_EQ(result.emptyKeys, (std::vector<std::string>{"LogPath", "ReportPath"}));
}

// A path with a control character (a stray carriage return before the
// line's own) is ignored and reported, so the paths the server writes back
// read the same again.
TEST(ConfigParseNetwork, PathsWithControlCharactersAreIgnoredAndReported) {
  const ServerSettings defaults;
  ServerSettings settings;
  const ConfigParseResult result =
      parseConfigText("QuorixdatabasePath=\r\r\nDatabasePath=/srv/db\x01\nLogPath=/srv/log\r\n", settings);
  EXPECT_EQ(result.invalidPaths, (std::vector<std::string>{"QuorixdatabasePath", "DatabasePath"}));
  EXPECT_EQ(settings.quorixdatabasePath, defaults.quorixdatabasePath);
  EXPECT_EQ(settings.databasePath, defaults.databasePath);
  EXPECT_EQ(settings.logPath, "/srv/log/");
  ServerSettings again;
  (void)parseConfigText(configTemplateText(settings), again);
  EXPECT_EQ(again.quorixdatabasePath, settings.quorixdatabasePath);
}

TEST(ConfigFile, FirstStartWritesTheTemplateAndLogsGoToItsLogFolder) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  CreateConfigFileIfAbsent(context, 1);
  const std::string text = readText(folder / "sys/qxserver.conf");
  const std::string quorixdb = folder / "data/quorixdb";
  EXPECT_EQ(text, "# The following parameters are added by default.\n"
                  "# Change them wherever applicable.\n\n"
                  "LogPath=" + quorixdb + "/log\n\n"
                  "DatabasePath=" + quorixdb + "/db\n\n"
                  "QuorixdatabasePath=" + quorixdb + "\n\n"
                  "# Auto configuration ends here.\n\n");
  ReadOptionsFromConfigFile(context);
  const ServerSettings settings = context.settings.current();
  EXPECT_EQ(settings.logPath, quorixdb + "/log/");
  EXPECT_EQ(settings.databasePath, quorixdb + "/db/");
  EXPECT_EQ(settings.quorixdatabasePath, quorixdb);
  // The preferences came along: created with their defaults.
  EXPECT_EQ(settings.timeSyncOption, 1u);
  EXPECT_EQ(settings.maxLogMB, 2u);
  EXPECT_EQ(readText(quorixdb + "/preferences"), std::string("\x01\0\0\0\x02\0\0\0", 8));
}

TEST(ConfigFile, StartUpKeepsAnExistingFileAndTheDialogModeRewritesIt) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  std::filesystem::create_directories(folder / "sys");
  writeText(folder / "sys/qxserver.conf", "# mine\nReportPath=/elsewhere\n");
  CreateConfigFileIfAbsent(context, 1);
  EXPECT_EQ(readText(folder / "sys/qxserver.conf"), "# mine\nReportPath=/elsewhere\n");
  CreateConfigFileIfAbsent(context, 0);
  const std::string rewritten = readText(folder / "sys/qxserver.conf");
  EXPECT_NE(rewritten.find("# Auto configuration ends here."), std::string::npos);
  // The administrator's own lines stay.
  EXPECT_EQ(rewritten.rfind("# mine\nReportPath=/elsewhere\n", 0), 0u);
}

TEST(ConfigFile, ARewriteChangesThePathLinesAndKeepsEveryOtherLine) {
  ServerSettings settings;
  settings.logPath = "/new/quorixdb/log/";
  settings.databasePath = "/new/quorixdb/db";
  settings.quorixdatabasePath = "/new/quorixdb";
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"every key once",
       "# site\nNetworkAddr=10.0.0.0/8\nLogPath=/old/log\n\nDatabasePath=/old/db\nQuorixdatabasePath=/old\nReportPath=/r\n",
       "# site\nNetworkAddr=10.0.0.0/8\nLogPath=/new/quorixdb/log\n\nDatabasePath=/new/quorixdb/db\n"
       "QuorixdatabasePath=/new/quorixdb\nReportPath=/r\n"},
      {"a key twice and CRLF lines", "LogPath=/a\r\nLogPath=/b\r\n#LogPath=/c\r\n LogPath=/d\r\n",
       "LogPath=/new/quorixdb/log\r\nLogPath=/new/quorixdb/log\r\n#LogPath=/c\r\n LogPath=/d\r\n"
       "DatabasePath=/new/quorixdb/db\n\nQuorixdatabasePath=/new/quorixdb\n\n"},
      {"no final newline", "DatabasePath=/old/db", "DatabasePath=/new/quorixdb/db\nLogPath=/new/quorixdb/log\n\n"
                                                 "QuorixdatabasePath=/new/quorixdb\n\n"},
      {"none of the keys", "ReportPath=/r", "ReportPath=/r\n" + configTemplateText(settings)},
      {"empty", "", configTemplateText(settings)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(configTextWithPaths(c.before, settings), c.after);
  }
}

TEST(ConfigFile, AMissingFolderForTheFileIsCreated) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  context.settings.update([&](ServerSettings& s) { s.configFilePath = folder / "deep/er/qxserver.conf"; });
  CreateConfigFileIfAbsent(context, 1);
  EXPECT_NE(readText(folder / "deep/er/qxserver.conf").find("LogPath="), std::string::npos);
}

TEST(ConfigFileDeath, ANetworkAddressWithoutSlashEndsTheServerWithAFailureStatus) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  std::filesystem::create_directories(folder / "sys");
  writeText(folder / "sys/qxserver.conf", "NetworkAddr=10.0.0.0\n");
  EXPECT_EXIT(ReadOptionsFromConfigFile(context), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(readText(folder / "error.log").find("\"ReadOptionsFromConfigFile\":Invalid parameter value for network mask"),
            std::string::npos);
}

struct PreferencesCase {
  const char* name;
  std::string bytes;
  std::uint32_t timeSync;
  std::uint32_t maxLogMB;
};

class PreferencesFile : public ::testing::TestWithParam<PreferencesCase> {};

TEST_P(PreferencesFile, ReadsTwoWordsAndZeroesWhatIsMissing) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  const std::string quorixdb = context.settings.current().quorixdatabasePath;
  std::filesystem::create_directories(quorixdb);
  writeText(quorixdb + "/preferences", GetParam().bytes);
  PreferencesRecord record{7, 7};
  SetTimeSyncOption(context, record);
  EXPECT_EQ(record.timeSyncOption, GetParam().timeSync);
  EXPECT_EQ(record.maxLogMB, GetParam().maxLogMB);
}

INSTANTIATE_TEST_SUITE_P(Files, PreferencesFile,
                         ::testing::Values(PreferencesCase{"Full", std::string("\x00\0\0\0\x05\0\0\0", 8), 0, 5},
                                           PreferencesCase{"FourBytes", std::string("\x01\0\0\0", 4), 1, 0},
                                           PreferencesCase{"Empty", "", 0, 0},
                                           PreferencesCase{"Longer", std::string("\x01\0\0\0\x03\0\0\0xyz", 11), 1, 3},
                                           PreferencesCase{"LargestLogSize", std::string("\x01\0\0\0\x63\x08\0\0", 8), 1, 2147},
                                           PreferencesCase{"LogSizeOverTheLimit", std::string("\x01\0\0\0\x64\x08\0\0", 8), 1, 2147},
                                           PreferencesCase{"LogSizeAllOnes", std::string("\x01\0\0\0\xff\xff\xff\xff", 8), 1, 2147}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreferencesFileWrite, RoundTripsThroughTheFile) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  std::filesystem::create_directories(context.settings.current().quorixdatabasePath);
  WriteTimeSyncOption(context, {0, 2147});
  PreferencesRecord record;
  SetTimeSyncOption(context, record);
  EXPECT_EQ(record.timeSyncOption, 0u);
  EXPECT_EQ(record.maxLogMB, 2147u);
}

}  // namespace
}  // namespace quorix::server
