#pragma once

// What the contract rules derive for the record's facts. RecordFacts calls these once and keeps the
// result; every other caller asks the facts.

#include <optional>
#include <string>
#include <vector>

#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

std::string computeSummerVacationEnd(const RecordFacts& facts, int calendarYear);
std::string computeFirstSchoolDay(const RecordFacts& facts);
std::optional<std::string> computeFirstContractStart(const RecordFacts& facts);
// The regular weekdays under a contract period (none: the profile's).
std::vector<int> computeRegularWorkweekDays(const RecordFacts& facts, const Json* contractPeriod);
std::vector<ContractTerm> buildContractTerms(const Json& state);

}  // namespace arvelo
