#pragma once

// The state record: every piece of user data in one JSON document, its defaults, its one normalisation,
// and the archive that lets the user switch between school years.

#include <optional>
#include <string>

#include "arvelo/ids.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

inline constexpr int DEFAULT_SCHOOL_YEAR = 2026;

Json createDefaultProfile(IdSource& ids);
Json createDefaultState(IdSource& ids);

// The stored record laid over a fresh default, one level deep: a stored key replaces the default's value whole.
Json layStateOverDefault(const Json& stored, IdSource& ids);

// The one normal form every record passes before it becomes the current state. Never rejects a record.
// `now` stamps observations and reflections stored without a creation time. It computes no month: the
// snapshots of closed months are repaired by a step of their own after it (load.hpp).
Json normalizeState(Json state, IdSource& ids, const std::string& now);

// The archived form of one school year: exactly the nine year-bound keys.
Json normalizeSchoolYearPayload(const Json& payload, int year, const Json& current, IdSource& ids);
// The record a school year's months are computed in: the nine year-bound keys of `yearBound` (an archived
// year, or a whole record), the year, the enabled years with it and `state`'s calendar imports. Draws no id.
Json schoolYearRecord(const Json& yearBound, int year, const Json& state);

Json seedOriginalLists(Json state, IdSource& ids);
// The record that replaces all user data on a reset; `year` defaults to the current school year.
Json createEmptyUserState(const Json& current, const Json& year, IdSource& ids, const std::string& now);

// School-year switching: archive the current year, then (after `schoolYearStart` changed) bring up the new one.
// Like normalizeState, these leave the snapshots of the year brought up to the repair (load.hpp).
Json rememberSchoolYear(Json state, IdSource& ids);
Json rememberSchedule(Json state, IdSource& ids);
Json restoreSchoolYear(Json state, std::optional<int> previousYear, IdSource& ids, const std::string& now);
// Both steps: archive, set the year, restore. The year must be enabled.
Json switchSchoolYear(Json state, int year, IdSource& ids, const std::string& now);

// Normalised deep copies with new ids for every period and child.
Json cloneSchedulePeriods(const Json& periods, IdSource& ids);

// "Vorjahr übernehmen": the previous year's stored timetable copied into the current year.
struct ScheduleCopy {
    bool copied = false;
    Json state;
};
ScheduleCopy copyPreviousSchedule(Json state, IdSource& ids);

}  // namespace arvelo
