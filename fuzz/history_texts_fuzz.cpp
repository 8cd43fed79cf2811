// The history of the day from the component's answers to the window's
// texts (Client/history/today_item.h, Client/Quorix/history/chronivo_texts.h).
// The parts of the input are what a history component answers: the server
// list (a signed count byte, then names one a line), the database records
// (a signed count byte, then 446-byte records), the item records (a signed
// count byte, then 308-byte records), the fetch (a status byte, 0 for
// success, then the story), the fetched link. The item the library picks
// is composed for the window: the heading is never blank, the story keeps
// no line break, "News" or ":", the link no "url" or ":", each cleaning
// leaves nothing for a second one to do.
#include <cctype>

#include "Client/Quorix/history/chronivo_texts.h"
#include "Client/history/daybook_abi.h"
#include "Client/history/today_item.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace quorix::history;

struct Answers {
  int serverCount = 0;
  std::vector<std::string> servers;
  int databaseCount = 0;
  std::vector<std::uint8_t> databases;
  int itemCount = 0;
  std::vector<std::uint8_t> items;
  int fetchStatus = DAYBOOK_FETCH_OK;
  std::string story, link;
};

// A count byte, signed, and the rest of the part.
int countOf(std::string_view part) { return part.empty() ? 0 : static_cast<int>(static_cast<std::int8_t>(part[0])); }
std::string_view restOf(std::string_view part) { return part.empty() ? part : part.substr(1); }

class ScriptedComponent final : public HistoryComponent {
 public:
  explicit ScriptedComponent(const Answers& answers) : a_(answers) {}
  void putPort(int) override {}
  void putServerName(const std::string&) override {}
  int listServers(std::vector<std::string>& names) override {
    names = a_.servers;
    return a_.serverCount;
  }
  int listDatabases(const std::string&, const std::string&, const std::string&,
                    std::vector<std::uint8_t>& records) override {
    records = a_.databases;
    return a_.databaseCount;
  }
  int queryItems(const std::string&, const std::string&, const std::string&, const std::string&, int,
                 std::vector<std::uint8_t>& records) override {
    records = a_.items;
    return a_.itemCount;
  }
  int fetchItem(const std::string&, const std::string&, const std::string&, std::uint32_t, std::string& text1,
                std::string& text2, std::string& text3) override {
    text1 = a_.story;
    text2 = a_.link;
    text3 = "history__";
    return a_.fetchStatus;
  }

 private:
  const Answers& a_;
};

class ScriptedFactory final : public HistoryComponentFactory {
 public:
  explicit ScriptedFactory(const Answers& answers) : a_(answers) {}
  std::unique_ptr<HistoryComponent> create(std::string&) override { return std::make_unique<ScriptedComponent>(a_); }

 private:
  const Answers& a_;
};

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool trimmed(const std::string& text) { return text.empty() || (!isBlank(text.front()) && !isBlank(text.back())); }
bool holds(const std::string& text, std::string_view what) { return text.find(what) != std::string::npos; }
// A text handed over as a C string, as the library's callers get it.
std::string asCString(const std::string& text) { return std::string(text.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quorix::fuzz::FuzzParts parts(data, size);
  Answers answers;
  answers.serverCount = countOf(parts.text(0));
  std::string_view names = restOf(parts.text(0));
  while (!names.empty()) {
    const std::size_t end = names.find('\n');
    answers.servers.emplace_back(names.substr(0, end));
    names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
  }
  answers.databaseCount = countOf(parts.text(1));
  const std::string_view databases = restOf(parts.text(1));
  answers.databases.assign(databases.begin(), databases.end());
  answers.itemCount = countOf(parts.text(2));
  const std::string_view items = restOf(parts.text(2));
  answers.items.assign(items.begin(), items.end());
  answers.fetchStatus = countOf(parts.text(3)) == 0 ? DAYBOOK_FETCH_OK : countOf(parts.text(3));
  answers.story = std::string(restOf(parts.text(3)));
  answers.link = std::string(parts.text(4));

  ScriptedFactory factory(answers);
  quorix::SystemTime today;
  today.year = 2024;
  today.month = 7;
  today.day = 4;
  TodayTexts texts;
  const TodayRequest request{6900, "history__", "quorix", "kelpor"};
  if (GetTodayItem(factory, request, 1'720'000'000, today, texts) != TodayResult::Item) return 0;

  const quorix::client::ChronivoItem item{asCString(texts.text1), asCString(texts.text2), asCString(texts.text3),
                                          asCString(texts.text4)};
  const quorix::client::ChronivoDisplay display = quorix::client::ComposeChronivoItem(item, today);
  QX_FUZZ_CHECK(!display.heading.empty() && trimmed(display.heading));
  const std::string head = "04 July, " + item.text2 + "\n";
  QX_FUZZ_CHECK(display.body.compare(0, head.size(), head) == 0);
  const std::string story = display.body.substr(head.size());
  QX_FUZZ_CHECK(trimmed(story) && !holds(story, "\n") && !holds(story, "News") && !holds(story, ":"));
  QX_FUZZ_CHECK(quorix::client::CleanStoryText(story) == story);
  QX_FUZZ_CHECK(display.link == item.text4);
  const std::string link = quorix::client::CleanLinkText(display.link);
  QX_FUZZ_CHECK(trimmed(link) && !holds(link, "url") && !holds(link, ":"));
  QX_FUZZ_CHECK(quorix::client::CleanLinkText(link) == link);
  (void)quorix::client::LinkToOpen(link);
  return 0;
}
