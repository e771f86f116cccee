/*
 * Builds, repairs and switches the JSON state, which holds one current school year at the top
 * level, archived years under schoolYearData and past timetables under scheduleHistory.
 * normalizeState turns stored data into a complete state: it settles the year first, then the
 * year-bound fields, then archive and history, and the entries last. A switch files the current
 * year under its number, changes schoolYearStart and then restores or seeds the target year, so
 * schoolYearStart must match the top-level data whenever a year is filed. The public functions
 * return their result, while the internal helpers that take a Json& edit it in place.
 */
#include "arvelo/state.hpp"

#include <cmath>
#include <set>

#include "arvelo/calendar.hpp"
#include "arvelo/contracts.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/ical.hpp"
#include "arvelo/months.hpp"
#include "arvelo/observations.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/self_reflection.hpp"

namespace arvelo {
namespace {

// The nine keys of a school year that are archived when the user leaves it.
constexpr const char* PAYLOAD_KEYS[] = {"profile",        "contractPeriods", "certificateEndTime",
                                        "entries",        "monthSettings",   "schedulePeriods",
                                        "vacations",      "holidays",        "certificateDays"};

// Accepts whole numbers from -1000000 to 1000000, which keeps the cast to int in range. 2024.5,
// NaN and infinity all give nullopt.
std::optional<int> integerOf(const Json& value) {
    if (isNotSet(value)) return std::nullopt;
    auto number = toNumber(value);
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e6) return std::nullopt;
    return static_cast<int>(*number);
}

Json jsonList(const std::vector<std::string>& values) { return Json(values); }

// Joins the trimmed names and skips blank ones: "Mia", "" and "Ben" give "Mia, Ben". Anything but
// an array gives an empty text.
std::string studentNameOf(const Json& students) {
    std::string joined;
    if (!students.is_array()) return joined;
    for (const auto& student : students) {
        std::string name = trimmedText(member(student, "name"));
        if (name.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    return joined;
}

Json newStudent(IdSource& ids, std::string name = "") { return Json{{"id", ids.newUuid()}, {"name", std::move(name)}}; }

// Profile: fields coerced, weekdays reduced, students rebuilt (older data named children elsewhere).
Json normalizeProfile(const Json& storedProfile, const Json& storedPeriods, IdSource& ids) {
    Json profile = createDefaultProfile(ids);
    if (storedProfile.is_object()) {
        // Stored values are laid over the defaults key by key, so missing fields get a default and
        // keys unknown here survive.
        for (const auto& [key, value] : storedProfile.items()) profile[key] = value;
    }
    profile["contractHours"] = normalizeOptionalNonNegativeNumber(member(profile, "contractHours"));
    profile["vacationDays"] = normalizeOptionalNonNegativeNumber(member(profile, "vacationDays"));
    profile["openingBalance"] = normalizeFiniteNumber(member(profile, "openingBalance"), 0);

    // The set sorts the weekdays and drops repeats: [5, 1, 1, 7] becomes [1, 5], and workDays is
    // then 2 whatever count was stored.
    std::set<int> weekdays;
    if (member(profile, "workWeekdays").is_array()) {
        for (const auto& value : profile["workWeekdays"]) {
            // Booleans are rejected before the conversion, so true can never count as weekday 1.
            if (value.is_boolean()) continue;
            auto day = integerOf(value);
            if (day && *day >= 1 && *day <= 5) weekdays.insert(*day);
        }
    }
    if (!weekdays.empty()) {
        profile["workWeekdays"] = Json(std::vector<int>(weekdays.begin(), weekdays.end()));
        profile["workDays"] = static_cast<int>(weekdays.size());
    } else {
        auto declared = integerOf(member(profile, "workDays"));
        profile["workWeekdays"] = Json::array();
        // Without usable weekdays the stored count decides. Five days can only mean 1 to 5, so the
        // list is filled in; for 1 to 4 it stays open which days are meant, so the count is kept
        // with an empty list.
        if (declared == 5) {
            profile["workWeekdays"] = Json{1, 2, 3, 4, 5};
            profile["workDays"] = 5;
        } else if (declared && *declared >= 1 && *declared <= 4) {
            profile["workDays"] = *declared;  // reported as a missing weekday choice
        } else {
            profile["workDays"] = "";
        }
    }

    Json students = Json::array();
    // Read from the stored profile, not from the merged one: the defaults already contain a blank
    // student, which would hide that the data has no students and block the fallback to older
    // names below.
    const Json& storedStudents = member(storedProfile, "students");
    if (storedStudents.is_array() && !storedStudents.empty()) {
        // Shared by all rounds of the loop, so that uniqueStableId can tell when an id was already
        // used by an earlier student.
        std::set<std::string> seen;
        for (const auto& item : storedStudents) {
            students.push_back(
                Json{{"id", uniqueStableId(member(item, "id"), seen, ids)}, {"name", trimmedText(member(item, "name"))}});
        }
    } else {
        // Earlier versions kept the child's name in the profile or only in the timetable.
        std::vector<std::string> names;
        // Keeps the first occurrence of each name, so the order is the profile's own name first
        // and then the timetable in reading order.
        auto add = [&](const std::string& name) {
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        };
        add(trimmedText(member(storedProfile, "studentName")));
        if (storedPeriods.is_array()) {
            for (const auto& period : storedPeriods) {
                const Json& children = member(period, "children");
                if (!children.is_array()) continue;
                for (const auto& child : children) add(trimmedText(member(child, "name")));
            }
        }
        for (const auto& name : names) students.push_back(newStudent(ids, name));
        // The profile ends up with at least one student, even if a nameless one.
        if (students.empty()) students.push_back(newStudent(ids));
    }
    profile["students"] = students;
    // Derived from the list each time, so a stored studentName that disagrees with the students is
    // overwritten.
    profile["studentName"] = studentNameOf(students);
    return profile;
}

// Observations are filed under the profile's children and the school year they were made in.
Json normalizeObservationsOf(const Json& state, int year, IdSource& ids, const std::string& now) {
    Json options = makeRecord({{"students", member(member(state, "profile"), "students")}, {"schoolYearStart", year}});
    return normalizeObservationsState(member(state, "observations"), options, ids, now);
}

// Replaces both lists instead of repairing them, so stored values from another year cannot linger.
// The vacation call receives the whole state, which is why the callers that normalize a record set
// vacationCalendarImports first.
void recomputeCalendarLists(Json& state, int year) {
    state["vacations"] = jsonList(niedersachsenVacationsForSchoolYear(Json(year), state));
    state["holidays"] = jsonList(niedersachsenHolidaysForSchoolYear(Json(year)));
}

Json certificateEndTimeOf(const Json& state) {
    return normalizeTimeOrDefault(member(state, "certificateEndTime"), Json(DEFAULT_CERTIFICATE_END_TIME));
}

// Run this whenever the students or the timetable were replaced. It first makes sure there is a
// student to match against, then rebuilds the children in the timetable from the student list.
void alignChildren(Json& state, IdSource& ids) {
    if (!member(member(state, "profile"), "students").is_array() || state["profile"]["students"].empty()) {
        state["profile"]["students"] = Json::array({newStudent(ids)});
        state["profile"]["studentName"] = studentNameOf(state["profile"]["students"]);
    }
    state["schedulePeriods"] =
        syncScheduleChildrenWithStudents(state["schedulePeriods"], state["profile"]["students"], ids);
}

void normalizeEntriesOf(Json& state, IdSource& ids) {
    // A copy is handed over next to the state, so the state keeps its old entries until the
    // finished result is assigned. Entries that are not an object are treated as empty.
    Json entries = member(state, "entries").is_object() ? state["entries"] : Json::object();
    state["entries"] = normalizePersistedEntries(normalizeEntriesForSchoolYear(state, &entries), ids);
}

// The year-bound part shared by the current record and every archived year, in the order that matters:
// profile before contracts (fallback weekdays), timetable after the students, entries last.
void normalizeYearBound(Json& state, int year, IdSource& ids) {
    state["schoolYearStart"] = year;
    state["profile"] = normalizeProfile(member(state, "profile"), member(state, "schedulePeriods"), ids);
    recomputeCalendarLists(state, year);
    state["certificateEndTime"] = certificateEndTimeOf(state);
    // Gets the whole state, so the calendar lists and the end time are settled above before it
    // runs.
    state["certificateDays"] = computeCertificateDays(state);
    state["contractPeriods"] = normalizeContractPeriods(member(state, "contractPeriods"), state["profile"], ids);
    state["schedulePeriods"] = normalizeSchedulePeriods(member(state, "schedulePeriods"), state["profile"], year, ids);
    alignChildren(state, ids);
}

void finishYearBound(Json& state, int year, IdSource& ids) {
    state["schedulePeriods"] = pruneEmptySchedulePeriods(state["schedulePeriods"], year, ids);
    state["monthSettings"] = normalizeMonthSettings(member(state, "monthSettings"));
    normalizeEntriesOf(state, ids);
}

// The end time is the one payload field that gets a default here; other missing fields are copied
// as they are and repaired when the payload is normalized.
Json copyPayloadValue(const Json& state, const char* key) {
    Json value = member(state, key);
    if (std::string(key) == "certificateEndTime" && isNotSet(value)) return Json(DEFAULT_CERTIFICATE_END_TIME);
    return value;
}

// Overwrites all nine payload keys, also with empty values, so nothing of the year shown before
// remains in them. Keys outside the list, such as observations, stay untouched.
void adoptPayload(Json& state, const Json& payload) {
    for (const char* key : PAYLOAD_KEYS) state[key] = copyPayloadValue(payload, key);
}

// The extra year is only a candidate; normalizeEnabledSchoolYears decides whether it ends up in
// the result.
std::vector<int> enabledWith(const Json& list, std::optional<int> year) {
    Json values = list.is_array() ? list : Json::array();
    if (year) values.push_back(*year);
    return normalizeEnabledSchoolYears(values);
}

}  // namespace

Json createDefaultProfile(IdSource& ids) {
    return Json{{"firstName", ""},     {"lastName", ""},       {"personnelNumber", ""},
                {"studentName", ""},   {"students", Json::array({newStudent(ids)})},
                {"contractHours", ""}, {"workDays", ""},       {"workWeekdays", Json::array()},
                {"vacationDays", ""},  {"openingBalance", ""}};
}

// Each call draws new ids for the blank student and the timetable. selfReflection and
// scheduleHistory are not set here; normalizeState adds them.
Json createDefaultState(IdSource& ids) {
    return Json{{"version", 1},
                {"profile", createDefaultProfile(ids)},
                {"schoolYearStart", DEFAULT_SCHOOL_YEAR},
                {"enabledSchoolYears", Json::array({DEFAULT_SCHOOL_YEAR})},
                {"vacationCalendarImports", Json::object()},
                {"vacations", Json::array()},
                {"holidays", Json::array()},
                {"certificateEndTime", DEFAULT_CERTIFICATE_END_TIME},
                {"certificateDays", Json::array()},
                {"contractPeriods", Json::array()},
                {"monthSettings", Json::object()},
                {"schedulePeriods", blankSchedulePeriods(DEFAULT_SCHOOL_YEAR, ids)},
                {"entries", Json::object()},
                {"schoolYearData", Json::object()},
                {"observations", createEmptyObservationsState()},
                {"warningAcknowledgements", Json::object()}};
}

Json layStateOverDefault(const Json& stored, IdSource& ids) {
    if (!stored.is_object()) return stored;  // normalizeState replaces it whole
    Json state = createDefaultState(ids);
    // The overlay is shallow: a stored profile replaces the default profile as a whole, and gaps
    // inside it are left for normalizeState.
    for (const auto& [key, value] : stored.items()) state[key] = value;
    return state;
}

Json normalizeState(Json state, IdSource& ids, const std::string& now) {
    if (!state.is_object()) state = createDefaultState(ids);

    // School year and the enabled years first: everything year-bound is computed for it.
    auto stored = integerOf(member(state, "schoolYearStart"));
    std::vector<int> enabled = enabledWith(member(state, "enabledSchoolYears"), stored);
    state["enabledSchoolYears"] = Json(enabled);
    // The stored year counts only if it came through the normalization above. A value such as
    // 2024.5 is no candidate at all, and the first enabled year is used; this needs the list to be
    // non-empty.
    int year = (stored && std::find(enabled.begin(), enabled.end(), *stored) != enabled.end()) ? *stored : enabled.front();
    state["vacationCalendarImports"] = normalizeVacationCalendarImports(member(state, "vacationCalendarImports"));

    normalizeYearBound(state, year, ids);
    // Needs the students rebuilt by normalizeYearBound, because observations are filed under them.
    state["observations"] = normalizeObservationsOf(state, year, ids, now);
    state["selfReflection"] = normalizeSelfReflectionState(member(state, "selfReflection"), ids, now);
    state["schedulePeriods"] = pruneEmptySchedulePeriods(state["schedulePeriods"], year, ids);

    // Collected in a separate object, since the loop is still iterating over the stored one inside
    // the state.
    Json archive = Json::object();
    if (member(state, "schoolYearData").is_object()) {
        for (const auto& [key, payload] : state["schoolYearData"].items()) {
            auto archivedYear = integerOf(Json(key));
            if (!archivedYear || !payload.is_object()) continue;
            // The key is rewritten from the parsed number, so if two stored keys mean the same
            // year, the later one wins. The state passed along already has its enabled years and
            // imports normalized, and the payload borrows both.
            archive[std::to_string(*archivedYear)] = normalizeSchoolYearPayload(payload, *archivedYear, state, ids);
        }
    }
    state["schoolYearData"] = archive;

    Json history = Json::object();
    if (member(state, "scheduleHistory").is_object()) {
        for (const auto& [key, periods] : state["scheduleHistory"].items()) {
            auto historyYear = integerOf(Json(key));
            if (!historyYear || !periods.is_array()) continue;
            std::string yearKey = std::to_string(*historyYear);
            const Json& archivedProfile = member(member(archive, yearKey), "profile");
            // A past timetable is normalized against the profile of its own year where one is
            // archived, otherwise against the current profile. This is why the archive has to be
            // finished before the history.
            const Json& profile = archivedProfile.is_object() ? archivedProfile : state["profile"];
            history[yearKey] = normalizeSchedulePeriods(periods, profile, *historyYear, ids, false);
        }
    }
    state["scheduleHistory"] = history;

    state["monthSettings"] = normalizeMonthSettings(member(state, "monthSettings"));
    if (!member(state, "warningAcknowledgements").is_object()) state["warningAcknowledgements"] = Json::object();
    // Comes last because it reads the whole state and should see the final profile, timetable and
    // month settings.
    normalizeEntriesOf(state, ids);
    return state;
}

// Works on a full temporary state, because the year-bound helpers expect one, and then returns
// only the nine payload keys. The year itself is not among them; it lives in the key the caller
// files the payload under.
Json normalizeSchoolYearPayload(const Json& payload, int year, const Json& current, IdSource& ids) {
    Json working = createDefaultState(ids);
    if (payload.is_object()) {
        for (const auto& [key, value] : payload.items()) working[key] = value;
    }
    // Without a timetable of its own the year gets a blank one, not the default's.
    if (!member(payload, "schedulePeriods").is_array() || payload["schedulePeriods"].empty()) {
        working["schedulePeriods"] = blankSchedulePeriods(year, ids);
    }
    working["enabledSchoolYears"] = Json(enabledWith(member(current, "enabledSchoolYears"), year));
    Json imports = normalizeVacationCalendarImports(member(payload, "vacationCalendarImports"));
    const Json currentImports = normalizeVacationCalendarImports(member(current, "vacationCalendarImports"));
    // For the same key the current import wins over the one in the payload. The merged imports
    // only serve the calculation and are not part of the result.
    for (const auto& [key, value] : currentImports.items()) imports[key] = value;
    working["vacationCalendarImports"] = imports;

    normalizeYearBound(working, year, ids);
    finishYearBound(working, year, ids);

    Json result = Json::object();
    for (const char* key : PAYLOAD_KEYS) result[key] = working[key];
    return result;
}

// Puts the year-bound fields of an archived year together with the enabled years and imports of
// the state, which archives do not carry. The fields are copied unchanged, so a missing end time
// gets no default here.
Json schoolYearRecord(const Json& yearBound, int year, const Json& state) {
    Json record = Json::object();
    for (const char* key : PAYLOAD_KEYS) record[key] = member(yearBound, key);
    record["schoolYearStart"] = year;
    record["enabledSchoolYears"] = Json(enabledWith(member(state, "enabledSchoolYears"), year));
    record["vacationCalendarImports"] = normalizeVacationCalendarImports(member(state, "vacationCalendarImports"));
    return record;
}

Json seedOriginalLists(Json state, IdSource& ids) {
    (void)ids;
    if (!state.is_object()) return state;
    int year = schoolYearStartOf(state);
    recomputeCalendarLists(state, year);
    state["certificateDays"] = computeCertificateDays(state);
    // contains only asks whether the key is there, so a stored null or a value of the wrong type
    // is kept and left to normalizeState.
    for (const char* key : {"contractPeriods"}) {
        if (!state.contains(key)) state[key] = Json::array();
    }
    for (const char* key : {"scheduleHistory", "monthSettings"}) {
        if (!state.contains(key)) state[key] = Json::object();
    }
    state["enabledSchoolYears"] = Json(enabledWith(member(state, "enabledSchoolYears"), std::nullopt));
    state["vacationCalendarImports"] = normalizeVacationCalendarImports(member(state, "vacationCalendarImports"));
    return state;
}

// From the current state only the enabled years, the calendar imports and possibly the year are
// carried over. A requested 2025 is used, an unset request takes the current year, and one that is
// set but not whole, such as 2024.5, falls back to the default year.
Json createEmptyUserState(const Json& current, const Json& requestedYear, IdSource& ids, const std::string& now) {
    int year = DEFAULT_SCHOOL_YEAR;
    if (auto given = integerOf(requestedYear)) {
        year = *given;
    } else if (isNotSet(requestedYear)) {
        if (auto currentYear = integerOf(member(current, "schoolYearStart"))) year = *currentYear;
    }
    Json state = createDefaultState(ids);
    state["schoolYearStart"] = year;
    const Json& enabled = member(current, "enabledSchoolYears");
    state["enabledSchoolYears"] = enabled.is_array() ? enabled : Json::array({year});
    const Json& imports = member(current, "vacationCalendarImports");
    state["vacationCalendarImports"] = imports.is_object() ? imports : Json::object();
    state = seedOriginalLists(std::move(state), ids);
    // The timetable in the default state was made for DEFAULT_SCHOOL_YEAR, so it is drawn again
    // for the chosen year.
    state["schedulePeriods"] = blankSchedulePeriods(year, ids);
    state["contractPeriods"] = Json::array();
    state["monthSettings"] = Json::object();
    state["entries"] = Json::object();
    state["scheduleHistory"] = Json::object();
    state["schoolYearData"] = Json::object();
    return normalizeState(std::move(state), ids, now);
}

// Periods and their children get new ids, so a timetable in the history and the live one never
// share them. The studentId of a child is not touched here, which keeps its link to the student.
Json cloneSchedulePeriods(const Json& periods, IdSource& ids) {
    Json clone = normalizeSchedulePeriods(periods, Json::object(), DEFAULT_SCHOOL_YEAR, ids, false);
    for (auto& period : clone) {
        period["id"] = ids.newUuid();
        if (member(period, "children").is_array()) {
            for (auto& child : period["children"]) child["id"] = ids.newUuid();
        }
    }
    return clone;
}

Json rememberSchedule(Json state, IdSource& ids) {
    int year = schoolYearStartOf(state);
    if (!member(state, "scheduleHistory").is_object()) state["scheduleHistory"] = Json::object();
    // An earlier snapshot of the same year is overwritten.
    state["scheduleHistory"][std::to_string(year)] = cloneSchedulePeriods(member(state, "schedulePeriods"), ids);
    return state;
}

// Files the top-level data under the state's schoolYearStart, both as a payload and as a timetable
// in the history. It must therefore run before schoolYearStart is changed, or the data lands under
// the wrong year.
Json rememberSchoolYear(Json state, IdSource& ids) {
    int year = schoolYearStartOf(state);
    Json payload = Json::object();
    for (const char* key : PAYLOAD_KEYS) payload[key] = copyPayloadValue(state, key);
    if (!member(state, "schoolYearData").is_object()) state["schoolYearData"] = Json::object();
    state["schoolYearData"][std::to_string(year)] = payload;
    return rememberSchedule(std::move(state), ids);
}

// Expects schoolYearStart to be the target year already, while the top-level data may still belong
// to the year just left. previousYear only matters when the target year has no archive.
Json restoreSchoolYear(Json state, std::optional<int> previousYear, IdSource& ids, const std::string& now) {
    int year = schoolYearStartOf(state);
    std::string key = std::to_string(year);
    const Json& archived = member(member(state, "schoolYearData"), key);
    if (archived.is_object()) {
        // Normalized again on the way out, because rememberSchoolYear stores the fields as they
        // were and enabled years or imports may have changed since.
        Json payload = normalizeSchoolYearPayload(archived, year, state, ids);
        state["schoolYearData"][key] = payload;
        adoptPayload(state, payload);
    } else {
        // A new year keeps the profile, contracts and certificate end time of the year just left.
        state["entries"] = Json::object();
        state["monthSettings"] = Json::object();
        recomputeCalendarLists(state, year);
        const Json& history = member(member(state, "scheduleHistory"), key);
        // The timetable comes from the year's own history, else from the year just left, else it
        // is blank. Going from 2026 back to 2025 looks under "2026"; without previousYear it would
        // look under "2024".
        const Json& previous =
            member(member(state, "scheduleHistory"), std::to_string(previousYear.value_or(year - 1)));
        if (history.is_array() && !history.empty()) {
            state["schedulePeriods"] = cloneSchedulePeriods(history, ids);
        } else if (previous.is_array() && !previous.empty()) {
            state["schedulePeriods"] = copySchedulePeriodsToYear(previous, year, ids);
        } else {
            state["schedulePeriods"] = blankSchedulePeriods(year, ids);
        }
    }
    alignChildren(state, ids);
    state["observations"] = normalizeObservationsOf(state, year, ids, now);
    normalizeEntriesOf(state, ids);
    // For a year without an archive the list still belongs to the year just left up to this point.
    state["certificateDays"] = computeCertificateDays(state);
    return state;
}

Json switchSchoolYear(Json state, int year, IdSource& ids, const std::string& now) {
    // Read before schoolYearStart changes. Going from 2024 to 2025 files the data under "2024",
    // then looks for an archive under "2025" and, if there is none, can take over the timetable
    // just remembered for 2024.
    int previous = schoolYearStartOf(state);
    state = rememberSchoolYear(std::move(state), ids);
    state["schoolYearStart"] = year;
    return restoreSchoolYear(std::move(state), previous, ids, now);
}

// Looks only at the calendar year directly before, whichever year was open last. Without a
// timetable there, the flag is false and the state comes back unchanged; otherwise the current
// timetable is replaced.
ScheduleCopy copyPreviousSchedule(Json state, IdSource& ids) {
    int year = schoolYearStartOf(state);
    const Json& previous = member(member(state, "scheduleHistory"), std::to_string(year - 1));
    if (!previous.is_array() || previous.empty()) return {false, std::move(state)};
    state["schedulePeriods"] = copySchedulePeriodsToYear(previous, year, ids);
    alignChildren(state, ids);
    return {true, std::move(state)};
}

}  // namespace arvelo
