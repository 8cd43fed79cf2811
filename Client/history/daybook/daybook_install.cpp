// daybook_install: installs the history component on this PC.
//
//   daybook_install [--items FILE] [--component OBJECT]
//
// Reads the dated history items of FILE (default
// /usr/share/calendar/calendar.history, from the calendar package), writes
// them as the database the client asks for into the component's store, and,
// with --component, registers OBJECT as the component (a copy in the
// components folder of the system directory). Exit status 0 on success,
// 1 with a message on the standard error stream otherwise.
#include <cstdio>
#include <string>
#include <vector>

#include "Client/history/chronivo.h"
#include "Client/history/daybook_abi.h"
#include "Client/history/daybook/calendar_history.h"
#include "Client/history/daybook/history_items.h"
#include "Platform/files/components.h"
#include "Platform/files/file_copy.h"
#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"

namespace hi = quorix::history;
namespace pf = quorix::platform;

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "daybook_install: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string itemsFile = "/usr/share/calendar/calendar.history";
  std::string component;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if ((option == "--items" || option == "--component") && i + 1 < argc) {
      (option == "--items" ? itemsFile : component) = argv[++i];
    } else {
      return fail("usage: daybook_install [--items FILE] [--component OBJECT]");
    }
  }

  std::vector<std::uint8_t> bytes;
  if (const pf::FileStatus read = pf::readWholeFile(itemsFile, hi::kMaxCalendarFile, bytes); !read.ok()) {
    return fail(itemsFile + ": " + pf::describe(read.code));
  }
  std::vector<hi::CalendarItem> items;
  const hi::CalendarParse parsed =
      hi::parseCalendarHistory(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), items);
  if (parsed.error != hi::CalendarError::None) {
    return fail(itemsFile + ":" + std::to_string(parsed.line) + ": " + hi::describe(parsed.error));
  }

  const std::string folder = pf::componentDataFolder(DAYBOOK_PROG_ID);
  if (const pf::FileStatus made = pf::makeFolders(folder); !made.ok()) {
    return fail(folder + ": " + pf::describe(made.code));
  }
  const std::string store = pf::joinPath(folder, hi::kDaybookStoreName);
  const hi::StoreStatus written = hi::writeDaybookStore(store, {{CHRONIVO_DATABASE, hi::historyItemsOf(items)}});
  if (!written.ok()) return fail(store + ": " + written.message);
  std::printf("%zu history items in %s\n", items.size(), store.c_str());

  if (!component.empty()) {
    const std::string target = pf::componentPath(DAYBOOK_PROG_ID);
    const std::string components = target.substr(0, target.find_last_of('/'));
    if (const pf::FileStatus made = pf::makeFolders(components); !made.ok()) {
      return fail(components + ": " + pf::describe(made.code));
    }
    if (const pf::FileStatus copied = pf::copyFileToEnd(component, target, 0755).status; !copied.ok()) {
      return fail(target + ": " + pf::describe(copied.code));
    }
    std::printf("%s registered as %s\n", DAYBOOK_PROG_ID, target.c_str());
  }
  return 0;
}
