#pragma once

// Time entries: the normal form of the `entries` map and the rules every entry editor keeps.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/assignments.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// The entry's date text; "" when absent or not text.
std::string_view entryDate(const Json& entry);

// Regroups by the month of each entry's date within the state's school year, drops entries without one,
// drops "Schulassistenz" beside "Klassenfahrt"/"Übernachtung" on the same date, sorts stably by date.
// `entries` defaults to the state's own map. Entry records are not changed.
Json normalizeEntriesForSchoolYear(const Json& state, const Json* entries = nullptr);
// The same grouping without copies: each month's entries as records read once, pointing into the stored
// record; months in the order first met. Valid while the record is alive and unchanged.
struct MonthEntries {
    std::string monthKey;
    std::vector<EntryRecord> entries;
};
std::vector<MonthEntries> groupEntriesForSchoolYear(const Json& state, const Json* entries = nullptr);

// A pair that is incomplete or invalid is cleared together with the schedule binding.
Json normalizeEntryTimePair(Json entry);

// The stored form: time pairs checked, non-lists and non-records dropped, ids unique across all months.
Json normalizePersistedEntries(const Json& entries, IdSource& ids);

// A plan slot of a date, as the timetable yields it (times, break and net hours).
struct EntrySlot {
    std::string from;
    std::string to;
    double pauseMinutes = 0;
    std::optional<double> hours;
};

// A new entry for a date; a "Schulassistenz" entry with a slot takes the slot's times.
Json createEntry(std::string_view date, std::string_view assignment, const std::optional<EntrySlot>& slot,
                 IdSource& ids);

// Whether "Schulassistenz" may stand on the date: not when another entry of the month there has
// "Klassenfahrt" or "Übernachtung". `exceptId` names the entry being changed.
// The "Klassenfahrt"/"Übernachtung" of another entry of the month on that date; "" when there is none.
std::string_view exclusiveAssignmentOnDate(const Json& monthEntries, std::string_view date, std::string_view exceptId = {});
bool schoolAssistanceAllowed(const Json& monthEntries, std::string_view date, std::string_view exceptId = {});

// Removes the "Schulassistenz" entries of the date except `keepId`; returns the new month list.
Json removeSchoolAssistanceOnDate(const Json& monthEntries, std::string_view date, std::string_view keepId = {});

// Releases the timetable binding of an entry.
void releaseScheduleBinding(Json& entry);

// The time-pair rule for an edit of `from`/`to`.
enum class TimePairOutcome { Stored, Incomplete, Invalid };
std::string_view timePairOutcomeName(TimePairOutcome outcome);
struct TimePairResult {
    TimePairOutcome outcome;
    Json entry;  // unchanged unless stored
};
TimePairResult applyEntryTimePair(const Json& entry, const Json& from, const Json& to);

// The assignment-change rule: releases the binding and clears times where the new assignment says so.
Json normalizeEntryForAssignmentChange(Json entry, std::string_view previousAssignment, std::string_view newAssignment);

// Adding an entry to a month list, and changing an entry's assignment inside it, with exclusivity.
struct MonthEdit {
    bool accepted = false;
    std::string refusal;  // "school-assistance-excluded" when refused
    std::string message;  // the refusal in German, for the status line
    Json entries;         // the month list after the edit (unchanged when refused)
};
MonthEdit addEntryToMonth(const Json& monthEntries, const Json& entry);

// How a whole-day absence joins its day: alone (the day is empty), in place of the day's timetable rows that
// nobody changed, or only after the user chose between keeping and replacing the rows they changed or typed.
enum class AbsencePlacement { Add, ReplaceUntouched, Ask };
bool isWholeDayAbsence(std::string_view assignment);
// Entries that stand for the whole planned day: the whole-day absences, and "Klassenfahrt Abreise", whose
// actual time counts instead of the plan. Added to a day of the timetable, they take its rows' place.
bool replacesPlannedDay(std::string_view assignment);
// A "Schulassistenz" row as the timetable made it: bound to the plan, no activity, no note of the user's.
bool isUntouchedScheduleEntry(const Json& entry);
AbsencePlacement absencePlacement(const Json& monthEntries, std::string_view date);
// Every entry of the entry's date goes, the entry comes in their place.
MonthEdit replaceDayWithEntry(const Json& monthEntries, const Json& entry);
MonthEdit changeEntryAssignment(const Json& monthEntries, std::string_view entryId, std::string_view newAssignment);

}  // namespace arvelo
