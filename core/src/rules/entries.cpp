/*
 * Applies the rules for the entries of a school year: sorting them into months, repairing stored
 * ones, creating new ones and deciding what may share a date. Functions that edit a month work on
 * a copy and hand back a MonthEdit, holding either the new list or the list as it was with a
 * reason code. An exclusive twelve-hour assignment and school assistance exclude each other on a
 * date: adding the first displaces the second, while the second is refused where the first stands.
 * Entries made from the timetable carry a binding, which is dropped when a new time pair is stored
 * or they cease to be school assistance.
 */
#include "arvelo/entries.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "arvelo/assignments.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/months.hpp"

namespace arvelo {
namespace {
// The note a row gets when the timetable makes it.
constexpr std::string_view SCHEDULE_NOTE = "Automatisch aus Stundenplan";

std::string idOf(const Json& entry) { return trimmedText(member(entry, "id")); }

void clearTimePair(Json& entry) {
    entry["from"] = "";
    entry["to"] = "";
    entry["pauseMinutes"] = "";
}

}  // namespace

// The view points into the entry's own string, so it lasts only while that entry stays in place
// and unchanged; callers that go on to replace entries copy it first. A date that is not a string
// gives an empty view.
std::string_view entryDate(const Json& entry) {
    const Json& date = member(entry, "date");
    return date.is_string() ? std::string_view(date.get_ref<const std::string&>()) : std::string_view();
}

// Files each entry by its own date and not by the key it was stored under. With entries null the
// state's own are used, but the school year comes from the state either way; entries for which
// that year has no month are left out.
std::vector<MonthEntries> groupEntriesForSchoolYear(const Json& state, const Json* entries) {
    const Json& source = entries ? *entries : member(state, "entries");
    const int year = schoolYearStartOf(state);
    // Months in the order first met, so a later id check walks them as stored.
    std::vector<MonthEntries> byMonth;
    std::array<std::size_t, MONTH_SEQUENCE.size()> groupOf;  // index into byMonth, once met
    // MONTH_SEQUENCE.size() stands for a month not met yet. It cannot be a real position, since
    // there are at most that many groups and they count from 0.
    groupOf.fill(MONTH_SEQUENCE.size());
    if (source.is_object()) {
        for (const auto& [key, list] : source.items()) {
            if (!list.is_array()) continue;
            for (const auto& entry : list) {
                EntryRecord record = readEntryRecord(entry);
                auto month = monthIndexForDate(record.date, year);
                if (!month) continue;
                if (groupOf[*month] == MONTH_SEQUENCE.size()) {
                    groupOf[*month] = byMonth.size();
                    byMonth.push_back({std::string(MONTH_SEQUENCE[*month].key), {}});
                }
                byMonth[groupOf[*month]].entries.push_back(record);
            }
        }
    }
    // Trip dates are gathered over the whole month before anything is erased, because a school
    // assistance entry may be stored ahead of the trip on the same date.
    for (auto& [month, group] : byMonth) {
        std::set<std::string_view> tripDates;
        for (const EntryRecord& entry : group) {
            if (entry.has(&AssignmentInfo::twelveHourDay)) tripDates.insert(entry.date);
        }
        if (!tripDates.empty()) {
            std::erase_if(group, [&](const EntryRecord& entry) {
                return tripDates.count(entry.date) && entry.assignment == Assignment::SchoolAssistance;
            });
        }
        // ISO dates sort correctly as text, and the stable sort keeps the entries of one date in
        // their stored order.
        std::stable_sort(group.begin(), group.end(),
                         [](const EntryRecord& a, const EntryRecord& b) { return a.date < b.date; });
    }
    return byMonth;
}

Json normalizeEntriesForSchoolYear(const Json& state, const Json* entries) {
    const std::vector<MonthEntries> byMonth = groupEntriesForSchoolYear(state, entries);
    Json result = Json::object();
    reserveFields(result, byMonth.size());
    for (const auto& [month, group] : byMonth) {
        Json kept = Json::array();
        kept.get_ref<Json::array_t&>().reserve(group.size());
        for (const EntryRecord& entry : group) kept.push_back(*entry.source);
        appendField(result, month, std::move(kept));
    }
    return result;
}

// Leaves one of three states: empty times, a valid range with a pause of at least 0, or, for
// anything else, cleared times. A lone start of 08:00 falls in the last group, so its three time
// fields end up empty and the schedule binding goes; a pair that was empty to begin with keeps its
// binding.
Json normalizeEntryTimePair(Json entry) {
    if (!entry.is_object()) return entry;
    const Json& from = member(entry, "from");
    const Json& to = member(entry, "to");
    if (isNotSet(from) && isNotSet(to)) {
        clearTimePair(entry);
        return entry;
    }
    if (hasValidTimeRange(entry)) {
        entry["pauseMinutes"] = jsNumber(nonNegativeNumber(member(entry, "pauseMinutes")));
        return entry;
    }
    clearTimePair(entry);
    releaseScheduleBinding(entry);
    return entry;
}

// Items that are no records or have no valid date are dropped, and a month left with none loses
// its key. The set of seen ids spans all months, so an id is unique across the whole record and
// not just within its month.
Json normalizePersistedEntries(const Json& entries, IdSource& ids) {
    Json result = Json::object();
    if (!entries.is_object()) return result;
    std::set<std::string> seen;
    for (const auto& [key, list] : entries.items()) {
        Json month = Json::array();
        if (list.is_array()) {
            for (const auto& item : list) {
                if (!item.is_object() || !isValidIsoDate(member(item, "date"))) continue;
                Json entry = normalizeEntryTimePair(item);
                entry["id"] = uniqueStableId(member(entry, "id"), seen, ids);
                month.push_back(std::move(entry));
            }
        }
        if (!month.empty()) result[key] = std::move(month);
    }
    return result;
}

// The slot is used for school assistance alone; with another assignment, or without a slot, times,
// pause and note stay empty and scheduleDerived is false.
Json createEntry(std::string_view date, std::string_view assignment, const std::optional<EntrySlot>& slot,
                 IdSource& ids) {
    Json entry = {{"id", ids.newUuid()}, {"date", std::string(date)}, {"from", ""}, {"to", ""},
                  {"pauseMinutes", ""},  {"activity", ""},             {"assignment", std::string(assignment)},
                  {"note", ""},          {"scheduleDerived", false}};
    if (assignment == SCHOOL_ASSISTANCE && slot) {
        entry["from"] = slot->from;
        entry["to"] = slot->to;
        entry["pauseMinutes"] = jsNumber(slot->pauseMinutes);
        entry["note"] = std::string(SCHEDULE_NOTE);
        entry["scheduleDerived"] = true;
        if (slot->hours && std::isfinite(*slot->hours)) entry["scheduleHours"] = jsNumber(*slot->hours);
    }
    return entry;
}

// Gives the first exclusive twelve-hour assignment met on the date, or an empty view when none
// blocks it. The entry named by exceptId is passed over, so that an entry being changed does not
// block itself; an empty exceptId exempts none.
std::string_view exclusiveAssignmentOnDate(const Json& monthEntries, std::string_view date, std::string_view exceptId) {
    if (!monthEntries.is_array()) return {};
    for (const auto& entry : monthEntries) {
        if (entryDate(entry) != date) continue;
        if (!exceptId.empty() && idOf(entry) == exceptId) continue;
        if (isExclusiveTwelveHourAssignment(assignmentOf(entry))) return assignmentOf(entry);
    }
    return {};
}

bool schoolAssistanceAllowed(const Json& monthEntries, std::string_view date, std::string_view exceptId) {
    return exclusiveAssignmentOnDate(monthEntries, date, exceptId).empty();
}

namespace {
MonthEdit schoolAssistanceExcluded(Json list, std::string_view blocking) {
    return {false, "school-assistance-excluded",
            "Schulassistenz kann an einem " + std::string(blocking) + "-Tag nicht zusätzlich eingetragen werden",
            std::move(list)};
}
}  // namespace

Json removeSchoolAssistanceOnDate(const Json& monthEntries, std::string_view date, std::string_view keepId) {
    Json result = Json::array();
    if (!monthEntries.is_array()) return result;
    for (const auto& entry : monthEntries) {
        bool drop = entryDate(entry) == date && assignmentOf(entry) == SCHOOL_ASSISTANCE &&
                    (keepId.empty() || idOf(entry) != keepId);
        if (!drop) result.push_back(entry);
    }
    return result;
}

// Times, pause and note stay as they are; the entry merely stops counting as one that follows the
// timetable.
void releaseScheduleBinding(Json& entry) {
    if (!entry.is_object()) return;
    entry.erase("scheduleHours");
    entry.erase("scheduleDerived");
}

std::string_view timePairOutcomeName(TimePairOutcome outcome) {
    switch (outcome) {
        case TimePairOutcome::Stored: return "stored";
        case TimePairOutcome::Incomplete: return "incomplete";
        case TimePairOutcome::Invalid: return "invalid";
    }
    return "invalid";
}

// The given entry comes back untouched unless the outcome is Stored. Two empty sides clear the
// times and count as Stored, 08:00 with an empty end is Incomplete, and 08:00 to 08:00 is Invalid
// because the end must lie after the start.
TimePairResult applyEntryTimePair(const Json& entry, const Json& from, const Json& to) {
    const bool fromEmpty = isNotSet(from), toEmpty = isNotSet(to);
    auto start = timeToMinutes(from), end = timeToMinutes(to);
    Json changed = entry.is_object() ? entry : Json::object();
    // Asked before the times change, since what matters is whether the entry was automatic as it
    // was stored.
    const bool automatic = isAutomaticScheduleEntry(changed);
    if (fromEmpty && toEmpty) {
        clearTimePair(changed);
    } else if (start && end && *end > *start) {
        changed["from"] = from;
        changed["to"] = to;
        changed["pauseMinutes"] = jsNumber(nonNegativeNumber(member(changed, "pauseMinutes")));
    } else {
        // Exactly one side filled is a draft still being typed.
        return {fromEmpty != toEmpty ? TimePairOutcome::Incomplete : TimePairOutcome::Invalid, entry};
    }
    if (automatic) releaseScheduleBinding(changed);
    return {TimePairOutcome::Stored, changed};
}

Json normalizeEntryForAssignmentChange(Json entry, std::string_view previous, std::string_view next) {
    if (!entry.is_object()) return entry;
    if (previous == SCHOOL_ASSISTANCE && next != SCHOOL_ASSISTANCE) {
        // The probe carries the previous assignment, so the test judges the entry as it was even
        // if the caller has already written the new one into it.
        Json probe = entry;
        probe["assignment"] = std::string(previous);
        if (isAutomaticScheduleEntry(probe)) releaseScheduleBinding(entry);
    }
    // Some assignments clear the times in any case, others just when school assistance is left, so
    // that times entered under another assignment survive.
    if (hasFlag(next, &AssignmentInfo::clearsTime) ||
        (hasFlag(next, &AssignmentInfo::clearsSchoolTime) && previous == SCHOOL_ASSISTANCE)) {
        clearTimePair(entry);
    }
    return entry;
}

MonthEdit addEntryToMonth(const Json& monthEntries, const Json& entry) {
    Json list = monthEntries.is_array() ? monthEntries : Json::array();
    std::string date(entryDate(entry));
    std::string_view assignment = assignmentOf(entry);
    if (assignment == SCHOOL_ASSISTANCE) {
        if (auto blocking = exclusiveAssignmentOnDate(list, date); !blocking.empty()) {
            return schoolAssistanceExcluded(std::move(list), blocking);
        }
    }
    if (isExclusiveTwelveHourAssignment(assignment)) list = removeSchoolAssistanceOnDate(list, date);
    list.push_back(entry);
    return {true, "", "", list};
}

bool isWholeDayAbsence(std::string_view assignment) {
    const AssignmentInfo* info = findAssignment(assignment);
    return info && (info->absence || info->workerSick || info->studentAbsence);
}

// A class trip departure is not counted as an absence here, yet it takes the place of the planned
// day as one does.
bool replacesPlannedDay(std::string_view assignment) {
    const AssignmentInfo* info = findAssignment(assignment);
    return isWholeDayAbsence(assignment) || (info && info->id == Assignment::ClassTripDeparture);
}

// The activity must be blank and the note either blank or still the one createEntry wrote. Other
// text counts as a change, which makes absencePlacement ask first.
bool isUntouchedScheduleEntry(const Json& entry) {
    if (!isAutomaticScheduleEntry(entry)) return false;
    const std::string note = trimmedText(member(entry, "note"));
    return trimmedText(member(entry, "activity")).empty() && (note.empty() || note == SCHEDULE_NOTE);
}

// One touched entry is enough for Ask, whatever else the day holds; a day without entries gives
// Add.
AbsencePlacement absencePlacement(const Json& monthEntries, std::string_view date) {
    bool any = false;
    if (monthEntries.is_array()) {
        for (const auto& entry : monthEntries) {
            if (entryDate(entry) != date) continue;
            any = true;
            if (!isUntouchedScheduleEntry(entry)) return AbsencePlacement::Ask;
        }
    }
    return any ? AbsencePlacement::ReplaceUntouched : AbsencePlacement::Add;
}

// Drops the date's entries without looking at their content, so a caller learns from
// absencePlacement beforehand whether changed ones are among them.
MonthEdit replaceDayWithEntry(const Json& monthEntries, const Json& entry) {
    const std::string date(entryDate(entry));
    Json list = Json::array();
    if (monthEntries.is_array()) {
        for (const auto& kept : monthEntries) {
            if (entryDate(kept) != date) list.push_back(kept);
        }
    }
    list.push_back(entry);
    return {true, "", "", list};
}

MonthEdit changeEntryAssignment(const Json& monthEntries, std::string_view entryId, std::string_view next) {
    Json list = monthEntries.is_array() ? monthEntries : Json::array();
    auto target = std::find_if(list.begin(), list.end(), [&](const Json& e) { return idOf(e) == entryId; });
    if (target == list.end()) return {false, "entry-not-found", "", list};
    // Copied, because the target is overwritten below and a view into it would not survive that.
    std::string date(entryDate(*target));
    if (next == SCHOOL_ASSISTANCE) {
        // The entry itself is exempt: if it holds the exclusive assignment now, this very change
        // takes it away.
        if (auto blocking = exclusiveAssignmentOnDate(list, date, entryId); !blocking.empty()) {
            return schoolAssistanceExcluded(std::move(list), blocking);
        }
    }
    std::string previous(assignmentOf(*target));
    Json changed = normalizeEntryForAssignmentChange(*target, previous, next);
    changed["assignment"] = std::string(next);
    *target = std::move(changed);
    if (isExclusiveTwelveHourAssignment(next)) list = removeSchoolAssistanceOnDate(list, date, entryId);
    return {true, "", "", list};
}

}  // namespace arvelo
