// The "C" locale for the query's text handling. The server may run under a
// user locale (its tray sets one), where a multibyte code page would make
// fnmatch refuse the 8-bit texts of the records and the decimal point of a
// typed size could be ",". Queries therefore fold case and read numbers in
// the "C" locale whatever the process has chosen.
#pragma once

#include <locale.h>

namespace quorix::query {

// The process-wide "C" locale object; created once, never released.
locale_t ClassicLocale();

// Makes the calling thread use the "C" locale until the scope ends, then
// restores the thread's previous locale. Other threads are not affected.
class ClassicLocaleScope {
 public:
  ClassicLocaleScope();
  ~ClassicLocaleScope();
  ClassicLocaleScope(const ClassicLocaleScope&) = delete;
  ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace quorix::query
