// The seven criteria pages of the query sheet as data: each page's title,
// its fields in order (slot, control, label, default, choices, check) and
// the message of a field that fails its check. The sheet's windows are
// built from these tables; leaving a page checks its fields in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/query_buffer.h"

namespace quorix::client {

enum class FieldControl {
  Edit,        // a single-line edit box
  DigitsEdit,  // an edit box that takes digits only
  Combo,       // a drop-down combo box whose edit also takes typed text
};

enum class FieldCheck { None, Count, Decimal };

// Where a field stands on its page: on a row of its own behind its label,
// on the row of the field before it, or with its label above it in a row
// of such fields.
enum class FieldPlacement { OwnRow, SameRow, LabelAbove };

struct QueryField {
  QuerySlot slot;
  int controlId;
  FieldControl control;
  const char* label;   // before the field ("" for none)
  const char* suffix;  // after the field ("" for none)
  const char* defaultValue;
  FieldCheck check;
  const char* message;  // when the check fails
  std::vector<const char*> choices;
  bool disabled = false;
  bool sortedChoices = false;
  FieldPlacement placement = FieldPlacement::OwnRow;
};

enum QueryPageIndex : int {
  kPageProcessor = 0,
  kPageWindows,
  kPageComputer,
  kPageDrives,
  kPagePrinter,
  kPageDevice,
  kPageSoftware,
  kQueryPageCount
};

struct QueryPageLayout {
  const char* caption;  // the tab's text
  int templateId;
  std::vector<const char*> titles;  // the bold titles (two on the Processor page)
  std::vector<QueryField> fields;
  bool checksWhenLeft = true;
  const char* aboveRowLabel = "";  // the label of the row of LabelAbove fields
};

const std::vector<QueryPageLayout>& QueryPages();

// The field values of one page, one per field of its table.
using PageValues = std::vector<std::string>;
PageValues DefaultValues(int page);

// Checks the page's fields in order, trimming each checked field in place:
// the index of the first that fails, or none.
std::optional<std::size_t> FirstFailingField(int page, PageValues& values);

// Copies every page's fields into their slots.
void CopyPagesToCriteria(const std::vector<PageValues>& pages, QueryCriteria& criteria);

}  // namespace quorix::client
