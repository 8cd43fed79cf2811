#include "classic_locale.h"

namespace quorix::query {

locale_t ClassicLocale() {
  // newlocale with "C" cannot fail for want of locale files; the object lives
  // as long as the process.
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return classic;
}

ClassicLocaleScope::ClassicLocaleScope() : previous_(static_cast<locale_t>(nullptr)) {
  if (locale_t classic = ClassicLocale(); classic != static_cast<locale_t>(nullptr)) {
    previous_ = uselocale(classic);
  }
}

ClassicLocaleScope::~ClassicLocaleScope() {
  if (previous_ != static_cast<locale_t>(nullptr)) uselocale(previous_);
}

}  // namespace quorix::query
