#pragma once

// Building blocks of the state records the tests start from.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "arvelo/accounting.hpp"
#include "arvelo/values.hpp"

namespace arvelo::fixtures {

// The request time the tests run at: it stamps records stored without a creation time.
inline const std::string NOW = "2026-12-16T08:00:00.000Z";

// The same times on Monday to Friday, as a week template of the timetable.
inline Json weekMoFr(const char* from, const char* to) {
    Json week = Json::object();
    for (const char* day : {"Mo", "Di", "Mi", "Do", "Fr"}) week[day] = {{"from", from}, {"to", to}, {"pauseMinutes", 0}};
    return week;
}

// A timetable period over the whole school year 2026/2027 with one child planned `from`-`to` every school day.
inline Json oneChildTimetable(const char* child, const char* from, const char* to) {
    return Json::array({{{"id", "p1"},
                         {"label", "Stundenplan 1"},
                         {"validFrom", "2026-08-01"},
                         {"validTo", "2027-08-31"},
                         {"children",
                          {{{"id", "k1"}, {"name", child}, {"evenWeek", weekMoFr(from, to)}, {"oddWeek", weekMoFr(from, to)}}}}}});
}

// An entry with the fields the month view writes; its id is derived from what it holds unless given.
inline Json timeEntry(const std::string& date, const std::string& assignment, const std::string& from = "",
                      const std::string& to = "", const std::string& id = "") {
    return {{"id", id.empty() ? "e-" + date + assignment + from : id},
            {"date", date},
            {"assignment", assignment},
            {"from", from},
            {"to", to},
            {"pauseMinutes", ""},
            {"activity", ""},
            {"note", ""}};
}

// Adds an entry to the stored list of a month.
inline void addEntry(Json& state, const char* monthKey, Json item) {
    state["entries"][monthKey].push_back(std::move(item));
}

// Closes the months in order through the closing rule, storing each accepted settings record.
inline void closeMonthsInOrder(Json& state, const std::vector<std::string>& keys, const char* today, const char* now) {
    for (const auto& key : keys) {
        MonthSettingsChange change = closeMonth(state, key, today, now);
        ASSERT_TRUE(change.accepted) << key << ": " << change.refusal;
        state["monthSettings"][key] = change.settings;
    }
}

// The `nth` item of `list` whose `key` is `value`; a test failure (and null) when there is none.
inline const Json& itemWhere(const Json& list, const char* key, const std::string& value, std::size_t nth = 0) {
    for (const auto& item : list) {
        if (item[key] == value && nth-- == 0) return item;
    }
    static const Json none;
    ADD_FAILURE() << "no item with " << key << " " << value;
    return none;
}

}  // namespace arvelo::fixtures
