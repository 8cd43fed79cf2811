// The settings file (Platform/settings/settings_file.h): any text parses,
// the sections kept format to a text that parses back to the same sections
// without a bad line, and any text quoted unquotes to itself.
#include "Platform/settings/settings_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::settings;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedSettings parsed = parseSettingsText(text);
  const std::string formatted = formatSettingsText(parsed.sections);
  const ParsedSettings again = parseSettingsText(formatted);
  QX_FUZZ_CHECK(again.badLines.empty());
  QX_FUZZ_CHECK(formatSettingsText(again.sections) == formatted);
  std::string unquoted;
  QX_FUZZ_CHECK(unquoteSettingString(quoteSettingString(text), unquoted) && unquoted == text);
  if (unquoteSettingString(text, unquoted)) (void)quoteSettingString(unquoted);
  (void)isValidSettingName(text);
  return 0;
}
