// The uncached derivations behind the record's facts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/dates.hpp"
#include "arvelo/facts.hpp"

namespace arvelo {

std::string computeSummerVacationEnd(const RecordFacts& facts, int calendarYear);
std::string computeFirstSchoolDay(const RecordFacts& facts);
Json buildCertificateDays(const RecordFacts& facts);
std::optional<std::string> computeFirstContractStart(const RecordFacts& facts);
// The regular weekdays under a contract period (none: the profile's).
std::vector<int> computeRegularWorkweekDays(const RecordFacts& facts, const Json* contractPeriod);
std::vector<ContractTerm> buildContractTerms(const Json& state);
std::vector<TimetableTerm> buildTimetableTerms(const Json& state);
// Nothing when no lesson of the date keeps a valid time.
std::shared_ptr<const PlanSlot> buildPlanSlot(const RecordFacts& facts, const SlotShape& shape, std::string_view date);
// Nothing when the date has no slot whatever the timetable says (not plannable, no period).
std::optional<SlotShape> scheduleSlotShape(const RecordFacts& facts, std::string_view date, Days day);
std::shared_ptr<const VacationStatus> deriveVacationStatus(const RecordFacts& facts);

}  // namespace arvelo
