// Lists of PC names as notes carry them: names joined by ";" (the failed
// lists also accept ","), empty items skipped. Failed lists hold each name
// followed by ";".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Common/name_lists.h"

namespace quorix::server {

using quorix::sameNameIgnoringCase;

// The names of a recipient list in order, split at ";", empty items left out.
std::vector<std::string> splitRecipients(std::string_view list);

// The position of the first item of list that equals name (ignoring case),
// or -1. Items end at ";" or ","; an item at the very end without a
// separator after it is never compared (failed lists always end with ";").
int FindString(std::string_view list, std::string_view name);

// Removes the first item equal to name and the ";" that follows it.
void RemoveRecipient(std::string& list, std::string_view name);

// Removes every item equal to name: a delivered PC leaves no trace in the list.
void RemoveEveryRecipient(std::string& list, std::string_view name);

}  // namespace quorix::server
