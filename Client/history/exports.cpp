// The library's two exports over the registered component. No exception
// crosses them: a failure inside ends the call with 0 and nothing allocated.
//
// When the component cannot be created, a box with the system's text for the
// error is shown through the program's message boxes (the host's entry), or
// on the standard error stream in a program that offers none.
#include <cstdlib>
#include <cstring>

#include "Client/history/chronivo.h"
#include "Client/history/today_item.h"
#include "Platform/time/clock.h"
#include "Platform/desktop/host_message_boxes.h"

namespace hi = quorix::history;

namespace {

constexpr const char* kChronivoCaption = "Chronivo";

char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void reportCreationFailure(const std::string& why) {
  quorix::platform::MessageBoxStyle style;
  style.icon = quorix::platform::MessageBoxIcon::Warning;
  quorix::platform::HostMessageBoxes().show(why, kChronivoCaption, style);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int GetTodayChronivo(char** text1, char** text2, char** text3, char** text4,
                                                            int port, const char* database, const char* user,
                                                            const char* password) {
  if (text1 == nullptr || text2 == nullptr || text3 == nullptr || text4 == nullptr) return 0;
  try {
    hi::TodayRequest request;
    request.port = port;
    request.database = database != nullptr ? database : "";
    request.user = user != nullptr ? user : "";
    request.password = password != nullptr ? password : "";
    const quorix::platform::RealClock clock;
    const std::time_t now = clock.now();
    const quorix::SystemTime local = clock.localTime();
    hi::TodayTexts texts;
    const auto factory = hi::makeRegisteredComponentFactory();
    switch (hi::GetTodayItem(*factory, request, now, local, texts, reportCreationFailure)) {
      case hi::TodayResult::Item: break;
      case hi::TodayResult::NoItem: return 0;
      case hi::TodayResult::FetchFailed:
        *text1 = *text2 = *text3 = *text4 = nullptr;
        return 0;
    }
    char* copies[4] = {copyText(texts.text1), copyText(texts.text2), copyText(texts.text3), copyText(texts.text4)};
    if (copies[0] == nullptr || copies[1] == nullptr || copies[2] == nullptr || copies[3] == nullptr) {
      for (char* c : copies) std::free(c);
      return 0;
    }
    *text1 = copies[0];
    *text2 = copies[1];
    *text3 = copies[2];
    *text4 = copies[3];
    return 1;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) int FreeTodayChronivo(char** text1, char** text2, char** text3,
                                                             char** text4) {
  // Each freed pointer is set to null, so a second call frees nothing twice.
  for (char** text : {text1, text2, text3, text4}) {
    if (text != nullptr && *text != nullptr) {
      std::free(*text);
      *text = nullptr;
    }
  }
  return 1;
}

}  // extern "C"
