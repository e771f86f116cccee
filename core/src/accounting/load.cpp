/*
 * Turns stored JSON into a working state by laying it over the defaults, normalizing it and then
 * repairing the snapshots of closed months. The repair visits the archived years first and the
 * state's own year last, passing both through the same routine.
 */
#include "arvelo/load.hpp"

#include <cmath>
#include <optional>
#include <utility>

#include "arvelo/accounting.hpp"
#include "arvelo/months.hpp"
#include "arvelo/numbers.hpp"
#include "arvelo/state.hpp"

namespace arvelo {
namespace {

// An archived year is filed under its number; a key that names none holds no year.
std::optional<int> archivedYear(const std::string& key) {
    const auto number = toNumber(Json(key));
    // A fractional number such as 2024.5 names no year, so it is dropped rather than cut to 2024.
    if (!number || *number != std::floor(*number)) return std::nullopt;
    return toInteger<int>(*number);
}

}  // namespace

void repairSchoolYearSnapshots(Json& yearBound, int year, const Json& state) {
    // Without settings no month is closed, and nothing may be written back.
    if (!member(yearBound, "monthSettings").is_object()) return;
    Json record = schoolYearRecord(yearBound, year, state);
    ensureClosedMonthSnapshots(record);
    // Only the month settings go back; other changes to the working record are discarded. The key
    // already exists here, so the caller's loop over the archive is not disturbed.
    yearBound["monthSettings"] = std::move(record["monthSettings"]);
}

void repairClosedMonthSnapshots(Json& state) {
    if (!state.is_object()) return;
    if (member(state, "schoolYearData").is_object()) {
        for (auto& [key, payload] : state["schoolYearData"].items()) {
            if (auto year = archivedYear(key)) repairSchoolYearSnapshots(payload, *year, state);
        }
    }
    repairSchoolYearSnapshots(state, schoolYearStartOf(state), state);
}

void repairRestoredYearSnapshots(Json& state) {
    if (!state.is_object()) return;
    const int year = schoolYearStartOf(state);
    const std::string key = std::to_string(year);
    // Looked up before indexing, because operator[] would insert an empty archive entry for a
    // missing year.
    if (member(member(state, "schoolYearData"), key).is_object()) {
        repairSchoolYearSnapshots(state["schoolYearData"][key], year, state);
    }
    repairSchoolYearSnapshots(state, year, state);
}

Json loadStoredState(const Json& stored, IdSource& ids, const std::string& now) {
    Json state = normalizeState(layStateOverDefault(stored, ids), ids, now);
    repairClosedMonthSnapshots(state);
    return state;
}

}  // namespace arvelo
