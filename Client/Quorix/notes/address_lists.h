// Recipient lists as the notes keep them: PC names, each followed by ";"
// ("pc1;pc2;"). Names compare without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorix::client {

// The non-empty names of a list split at ";".
std::vector<std::string> splitAddressList(std::string_view list);
// The names joined, each followed by ";" ("" for none).
std::string joinAddressList(const std::vector<std::string>& names);
// Whether an entry of the list equals name (ignoring case).
bool hasAddress(std::string_view list, std::string_view name);
// The list without the entries equal (ignoring case) to name; other entries
// keep their order and spelling, even those that contain name.
std::string removeAddress(std::string_view list, std::string_view name);
// A list as the header popup shows it: every ";" becomes ", ", trailing
// blanks and commas go.
std::string displayAddressList(std::string_view list);

}  // namespace quorix::client
