#pragma once

// Contract periods, regular workdays and the accounting frame of a school year.
//
// A state is the JSON state record; this area reads its `schoolYearStart`, `profile`, `contractPeriods`,
// `vacations` and `holidays`. Rules that need the record's derived facts take them (`RecordFacts`, built
// once per operation; a bare record builds them for one call). An empty date argument means "left out"
// where a date is optional. Lookups return a pointer into the state's `contractPeriods` (nullptr when
// nothing applies), valid as long as the state is neither changed nor destroyed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/ids.hpp"
#include "arvelo/months.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// Normal form of a stored contract list; the profile supplies the fallback weekdays. Unknown keys stay.
Json normalizeContractPeriods(const Json& periods, const Json& profile, IdSource& ids);

// Coverage and lookup. A period without a valid `validFrom` takes part in nothing.
std::string contractPeriodEndDate(const Json& period);  // `validTo`, or 9999-12-31 when open-ended
bool contractPeriodCoversDate(const Json& period, std::string_view date);
const Json* exactContractPeriodForDate(const RecordFacts& facts, std::string_view date);
const Json* nearestContractPeriod(const RecordFacts& facts, std::string_view date);  // latest-starting ended period
const Json* contractPeriodForDate(const RecordFacts& facts, std::string_view date);  // exact, else carried forward
std::optional<std::string> firstContractStartDate(const RecordFacts& facts);
bool isBeforeFirstContractStart(const RecordFacts& facts, std::string_view date);
bool hasAnyContractPeriod(const RecordFacts& facts);

// Hours and weekdays; `date` may be empty ("left out").
double contractHoursForDate(const RecordFacts& facts, std::string_view date = {});
double dailyContractHours(const RecordFacts& facts, std::string_view date = {});
std::vector<int> regularWorkweekDays(const RecordFacts& facts, std::string_view date = {});
bool isRegularWorkday(const RecordFacts& facts, std::string_view date);
double workDaysPerWeek(const RecordFacts& facts, std::string_view date = {});
bool workdayConfigurationMissing(const Json& state);

// Accounting frame.
std::string summerVacationEnd(const RecordFacts& facts, int calendarYear);
std::string firstSchoolDayForSchoolYear(const RecordFacts& facts);
std::string schoolYearAccountingEnd(const RecordFacts& facts);
bool isWithinAccountingSchoolYear(const RecordFacts& facts, std::string_view date);
// "outside-school-year", "before-contract", or "" (also for a date not set).
std::string entryAccountingExclusionReason(const RecordFacts& facts, std::string_view date);

// The dates of a month on which contract target time accrues, ascending. Without `dates` all dates of the
// row's calendar month are considered.
std::vector<std::string> getAccountingDates(const RecordFacts& facts, const MonthMeta& row);
std::vector<std::string> getAccountingDates(const RecordFacts& facts, const MonthMeta& row,
                                            const std::vector<std::string>& dates);

// Dated-period helpers shared by contract and timetable periods.
std::string nextDateAfterPeriods(const Json& periods, std::string_view fallbackStart = {},
                                 std::string_view maximumEnd = {});
// Each overlap as {left, right, overlapStart, overlapEnd}.
Json findPeriodOverlaps(const Json& periods);

}  // namespace arvelo
