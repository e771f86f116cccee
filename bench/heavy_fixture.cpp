/*
 * Builds one large state record in memory and keeps it for the whole program. A bare record for
 * 2026 is loaded and filled with entries, then the state is switched through 2027 to 2030, given
 * that year's periods and filled again, and finally switched back to 2026. Observations and
 * reflections follow, two months are closed, and a last normalisation settles the result. One id
 * source and one fixed time stamp run through all these steps, so neither the clock nor the caller
 * influences the content.
 */
#include "heavy_fixture.hpp"

#include "arvelo/accounting.hpp"
#include "arvelo/calendar.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/load.hpp"
#include "arvelo/months.hpp"
#include "arvelo/observations.hpp"
#include "arvelo/self_reflection.hpp"
#include "arvelo/state.hpp"
#include "arvelo/vacation.hpp"

namespace arvelo::bench {
namespace {

const std::string NOW = "2027-03-15T08:00:00.000Z";

// The same hours on all five days, with no pause. Days are keyed by their German short names;
// Saturday and Sunday get no key.
Json week(const char* from, const char* to) {
    Json template_ = Json::object();
    for (const char* day : {"Mo", "Di", "Mi", "Do", "Fr"}) template_[day] = {{"from", from}, {"to", to}, {"pauseMinutes", 0}};
    return template_;
}

// Odd weeks always end at 12:30, whatever the even week does, so the two weeks differ for each
// child. Child s1 in the first period has 08:00 to 13:40 in even weeks and 08:00 to 12:30 in odd
// ones; s3 gets longer odd weeks, 07:45 to 12:30 instead of 09:30.
Json child(const char* studentId, const char* name, const char* from, const char* to) {
    return {{"id", std::string("c-") + studentId}, {"studentId", studentId}, {"name", name}, {"preLeadMinutes", 10},
            {"postLeadMinutes", 5}, {"evenWeek", week(from, to)}, {"oddWeek", week(from, "12:30")}};
}

// 2030 has no built-in calendar: an imported one, the 2029 vacations a year (52 weeks) on.
Json importedCalendar2030() {
    Json dates = Json::array();
    // 364 is 52 times 7, so each date keeps its weekday: Monday 2029-10-15 would become Monday
    // 2030-10-14. A shift of 365 days would move vacation days onto other weekdays.
    for (const auto& date : niedersachsenVacationsForSchoolYear(2029, Json::object())) dates.push_back(addDays(date, 364));
    return {{"2030", {{"complete", true}, {"dates", dates}}}};
}

// The periods split the school year without a gap: for 2026 the first ones run from 2026-08-01 to
// 2027-01-31 and the second ones start on 2027-02-01. The second contract has an empty validTo,
// while the second timetable ends on 2027-08-31.
Json record(int year) {
    std::string y = std::to_string(year), next = std::to_string(year + 1);
    return {
        {"schoolYearStart", year},
        {"enabledSchoolYears", {2026, 2027, 2028, 2029, 2030}},
        {"vacationCalendarImports", importedCalendar2030()},
        {"profile",
         {{"firstName", "Alex"},
          {"students", {{{"id", "s1"}, {"name", "AB"}}, {{"id", "s2"}, {"name", "CD"}}, {{"id", "s3"}, {"name", "EF"}}}},
          {"workWeekdays", {1, 2, 3, 4, 5}},
          {"vacationDays", 30},
          {"openingBalance", 4.5}}},
        {"contractPeriods",
         {{{"id", "k1"}, {"label", "Vertrag 1"}, {"validFrom", y + "-08-01"}, {"validTo", next + "-01-31"},
           {"hoursPerWeek", 29.25}, {"workWeekdays", {1, 2, 3, 4, 5}}},
          {{"id", "k2"}, {"label", "Vertrag 2"}, {"validFrom", next + "-02-01"}, {"validTo", ""}, {"hoursPerWeek", 27},
           {"workWeekdays", {1, 2, 3, 4, 5}}}}},
        {"schedulePeriods",
         {{{"id", "p1"}, {"label", "Stundenplan 1"}, {"validFrom", y + "-08-01"}, {"validTo", next + "-01-31"},
           {"children", {child("s1", "AB", "08:00", "13:40"), child("s2", "CD", "10:00", "14:30"),
                         child("s3", "EF", "07:45", "09:30")}}},
          {{"id", "p2"}, {"label", "Stundenplan 2"}, {"validFrom", next + "-02-01"}, {"validTo", next + "-08-31"},
           {"children", {child("s1", "AB", "08:00", "13:00"), child("s2", "CD", "11:00", "15:00"),
                         child("s3", "EF", "08:15", "10:00")}}}}},
    };
}

// Every school day gets its school assistance and the agreement's vacation; then a realistic mix on top:
// every fourth entry has further work after school, or the day becomes a sick day.
Json filledYear(Json state, IdSource& ids) {
    state = generateSuggestedEntries(state, {}, ids).state;
    const char* extras[] = {"Krank", "Schüler krank", "Vertretung", "DB", "Klassenfahrt", "Fortbildung", "HPG"};
    // Counts across all months, not per month, so the seven assignments keep rotating; the eighth
    // entry picked is "Krank" again.
    int n = 0;
    for (auto& [key, list] : state["entries"].items()) {
        // The size is read anew each time, so appended entries are visited too. With eight entries
        // and two appended, index 8 is an appended one; the assignment check below passes over it,
        // which also keeps the loop finite.
        for (std::size_t i = 0; i < list.size(); i += 4) {
            if (list[i]["assignment"] != "Schulassistenz") continue;
            // A copy, not a reference: the push_back below may move the list's elements. The copy
            // keeps the date, while the two schedule fields are dropped because the new entry
            // doesn't stem from the plan.
            Json extra = list[i];
            extra.erase("scheduleHours");
            extra.erase("scheduleDerived");
            extra["note"] = "";
            extra["assignment"] = extras[n++ % 7];
            if (extra["assignment"] == "Krank") {
                extra["from"] = "";
                extra["to"] = "";
                extra["pauseMinutes"] = 0;
                // The sick day takes the place of the school entry and keeps its id, so the list
                // doesn't grow here.
                list[i] = extra;
                continue;
            }
            // The original entry stays in the list beside this one, so the copy needs an id of its
            // own.
            extra["id"] = ids.newUuid();
            extra["from"] = "15:15";
            extra["to"] = "16:30";
            extra["pauseMinutes"] = 0;
            list.push_back(extra);
        }
    }
    return normalizeState(std::move(state), ids, NOW);
}

// Every questionnaire item answered, the answer picked from the scale by position.
Json answersFor(std::string_view type, int seed) {
    Json answers = Json::object();
    Json questionnaire = observationQuestionnaire(type);
    int i = seed;
    for (const auto& item : questionnaire["items"]) {
        Json answer = Json::object();
        // The counter runs on over fields and items, so neighbouring answers differ. With seed 1
        // and a scale of four choices, the first field takes index 2 and the next index 3. A scale
        // must not be empty, as its size is the divisor.
        for (const auto& [field, scale] : questionnaire["scales"].items()) answer[field] = scale[++i % scale.size()]["value"];
        answer["note"] = i % 5 == 0 ? "Kurze Notiz zur Situation im Unterricht." : "";
        answers[item["id"].get<std::string>()] = answer;
    }
    return answers;
}

// Per school year, child and month a T1 observation, a T2 conversation and a T3 analysis; per month a reflection
// of each type, every statement answered.
void addObservationsAndReflections(Json& state, IdSource& ids) {
    Json& observations = state["observations"]["entries"];
    Json& reflections = state["selfReflection"]["entries"];
    int seed = 0;
    for (int year = 2026; year <= 2030; ++year) {
        for (const auto& row : MONTH_SEQUENCE) {
            std::string date = isoDate(year + row.yearOffset, row.month, 12);
            std::string stamp = date + "T10:00:00.000Z";
            for (const char* person : {"s1", "s2", "s3"}) {
                for (const char* type : {"t1", "t2", "t3"}) {
                    observations.push_back({{"id", ids.newUuid()}, {"type", type}, {"studentId", person}, {"date", date},
                                            {"period", std::string(type) == "t2" ? "halbjahr-1" : ""},
                                            {"answers", answersFor(type, ++seed)}, {"createdAt", stamp},
                                            {"updatedAt", stamp}});
                }
            }
            for (const char* type : {"fachkraefte", "resilienz"}) {
                Json answers = Json::object();
                for (const auto& item : selfReflectionItemsForType(type)) {
                    ++seed;
                    // Remainder and quotient together run through all 25 pairs in 25 steps: seed 8
                    // gives k3 and w1, seed 9 gives k4 and w1, seed 10 gives k0 and w2.
                    answers[item["id"].get<std::string>()] = {{"competence", "k" + std::to_string(seed % 5)},
                                                              {"importance", "w" + std::to_string((seed / 5) % 5)},
                                                              {"note", ""}};
                }
                reflections.push_back({{"id", ids.newUuid()}, {"type", type}, {"date", date}, {"answers", answers},
                                       {"note", "Was mir diesen Monat aufgefallen ist."}, {"createdAt", stamp},
                                       {"updatedAt", stamp}});
            }
        }
    }
}

Json buildHeavyState() {
    SequentialIdSource ids;
    // Four other school years are archived on the way back to the current one.
    Json state = filledYear(loadStoredState(record(2026), ids, NOW), ids);
    for (int year = 2027; year <= 2030; ++year) {
        state = switchSchoolYear(std::move(state), year, ids, NOW);
        Json fresh = record(year);
        // Puts in periods dated for the new year before filledYear() runs, since the suggested
        // entries are to come from that year's timetable.
        for (const char* key : {"contractPeriods", "schedulePeriods"}) state[key] = fresh[key];
        state = filledYear(std::move(state), ids);
    }
    state = switchSchoolYear(std::move(state), 2026, ids, NOW);
    addObservationsAndReflections(state, ids);
    for (const char* month : {"august", "september"}) {
        // The closing day lies after both months are over. Settings are stored only for an
        // accepted closing; a refused month stays open and the build goes on.
        auto change = closeMonth(state, month, "2027-08-31", "2027-08-31T12:00:00.000Z");
        if (change.accepted) state["monthSettings"][month] = change.settings;
    }
    return normalizeState(std::move(state), ids, NOW);
}

}  // namespace

// The first caller pays for the whole build; later calls return the same object. The reference
// stays valid until the program ends.
const Json& heavyState() {
    static const Json state = buildHeavyState();
    return state;
}

}  // namespace arvelo::bench
