// Plain records shared by the query pages, the query manager and the
// software-licence dialogs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorix::client {

// The text that matches any value in a query criterion.
inline constexpr const char* kAnyValue = "*";
inline constexpr std::size_t kQueryCriterionCount = 42;

// The text criteria of one database query; every criterion starts as "*".
struct QueryCriteria {
  QueryCriteria() { criteria.fill(kAnyValue); }

  std::array<std::string, kQueryCriterionCount> criteria;
};

// The currency of a licence's cost, as the licence dialog's two choices.
enum class LicenceCurrency : std::uint16_t { IndianRupees = 0, Usd = 1 };

// One software licence as the licence information dialog edits it.
struct LicenceInfoRecord {
  std::string id;
  std::string name;
  std::string vendor;
  std::int32_t licenceCount = 0;
  std::int32_t maximumLimit = 0;
  std::int32_t thirdCount = 0;  // kept with the record, not shown by the dialog
  float cost = 0.0f;
  std::uint16_t currency = static_cast<std::uint16_t>(LicenceCurrency::IndianRupees);
  std::string site;
  std::string licenceKey;
  std::string osSupported;
  std::string mediaType;
  std::uint8_t mediaCount = 0;
};

}  // namespace quorix::client
