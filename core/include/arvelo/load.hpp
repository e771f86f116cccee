#pragma once

// Bringing a stored record in: its normal form first, which computes no month, then the repair of the
// snapshots of its closed months, the one step of a load that runs the accounting. After a school-year
// switch, the year it brought up is repaired the same way.

#include <string>

#include "arvelo/ids.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// The snapshots of one school year's closed months, repaired in place (ensureClosedMonthSnapshots) in the
// record that year is computed in (schoolYearRecord). `yearBound` is an archived year or the record itself.
void repairSchoolYearSnapshots(Json& yearBound, int year, const Json& state);
// Every archived year's, then the current year's.
void repairClosedMonthSnapshots(Json& state);
// The current year's and, when it came from the archive, its archived copy's: what a switch brought up.
void repairRestoredYearSnapshots(Json& state);

// layStateOverDefault, normalizeState, then repairClosedMonthSnapshots: what unlocking, recovery and imports
// do with a stored record.
Json loadStoredState(const Json& stored, IdSource& ids, const std::string& now);

}  // namespace arvelo
