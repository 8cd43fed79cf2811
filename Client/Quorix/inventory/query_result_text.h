// The texts of the query result dialog: the summary of the criteria a query
// applied, and the list of matching PCs in the form it is shown, saved and
// exported in.
#pragma once

#include <string>
#include <vector>

#include "Client/Quorix/inventory/query_records.h"

namespace quorix::client {

// The criteria that are not "*", section by section ("Processor", then
// "\r\nMemory", "\r\nWindows", ...), each line "\r\n \t<label> : <value>".
// Empty when the query applied nothing.
std::string BuildSummary(const QueryCriteria& criteria);

// Makes every name of a non-empty result end with one ";": appends ";" and
// folds every ";;" into ";". An empty result stays empty.
void NormaliseResultList(std::string& result);

// The names of a normalised result, each in lower case with a capital first
// letter, in text order.
std::vector<std::string> ResultListNames(const std::string& normalised);

}  // namespace quorix::client
