#pragma once

// Entry and day credit: what each entry is worth (stage 1), the automatic breaks of a date taken over all
// its working entries (stage 2), and the hours credited for a date (stage 3). Month accounting runs the
// three stages in this order. Entries are JSON records, or the typed records read once from them; nothing
// here throws on bad data.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/assignments.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// ---- Accounting dates and sickness ----

// A date on which an absence is worth hours: set, no weekend, inside the accounting school year, not
// before the first contract, no holiday, and a regular workday or a date with plan hours.
bool isAccountingDate(const RecordFacts& facts, std::string_view date);
// Plan hours when > 0; else 0 on a vacation day; else the daily contract hours on an accounting date; else 0.
double sicknessCreditHoursForDate(const RecordFacts& facts, std::string_view date);

// ---- Stage 1 ----

// The entry with `grossMinutes`, `grossHours`, `pauseMinutes`, `hours`, `excludedFromAccounting` and
// `accountingExclusionReason` added or replaced (other keys keep their place). A non-record gives a
// record holding only the computed keys.
Json computeEntry(const Json& entry, const RecordFacts& facts);
Json computeEntry(const EntryRecord& entry, const RecordFacts& facts);

// ---- Stage 2 ----

// Whether a computed entry receives automatic breaks.
bool isBreakableWorkEntry(const EntryRecord& entry);
bool isBreakableWorkEntry(const Json& entry);

struct WorkPhase {
    int start = 0;                     // minutes after midnight
    int end = 0;
    int timingBreakMinutes = 0;        // legal break of end - start
    std::vector<std::size_t> members;  // indices into the entries given, in sorted order
};

struct DayBreak {
    int grossMinutes = 0;  // sum of the phase lengths
    int requiredBreakMinutes = 0;
    int existingBreakMinutes = 0;  // gaps between phases
    int automaticBreakMinutes = 0;
    int timingBreakMinutes = 0;
    std::vector<std::size_t> order;  // indices into the entries given, sorted by start, then end
    std::vector<WorkPhase> phases;
};

// Break figures over breaking entries given in any order (an entry without a valid time range is skipped).
DayBreak breakDetailsForEntries(const Json& entries);
// Minutes allocated to each of `entries` (same indices): each phase's timing break within the phase,
// then the rest of the automatic break over all entries, latest first.
std::vector<int> allocateBreakMinutes(const Json& entries, const DayBreak& details);
// Spreads `minutes` over `members` (indices into entries, in sorted order) from the last to the first,
// each at most its gross minutes less what `allocated` already holds. Returns the minutes spread.
int allocateBreakMinutesWithinEntries(const Json& entries, const std::vector<std::size_t>& members, int minutes,
                                      std::vector<int>& allocated);

// The entries of one date with their breaks applied (a new list, same order).
Json applyAutomaticBreaksForDay(const Json& entries);
// Computed entries of any dates: grouped by date in order of first appearance, each group through
// applyAutomaticBreaksForDay.
Json applyAutomaticDailyBreaks(const Json& entries);
// The same breaks written into the list where its entries stand, the order kept.
void applyAutomaticDailyBreaksInPlace(Json& entries);

// The "dayBreak" record of an entry.
Json dayBreakRecord(const DayBreak& details);

// ---- Intervals (minutes after midnight; a pair whose end is not after its start is dropped) ----

int intervalMinutes(const std::vector<Interval>& intervals);            // length of the merged union
int existingBreakMinutesForIntervals(const std::vector<Interval>& intervals);  // merged gaps >= 15
std::vector<Interval> subtractIntervals(const std::vector<Interval>& intervals,
                                        const std::vector<Interval>& blockers);

// ---- Day figures ----

// The day figures take the computed entries of one date, as records or as a list.

// Plan span stretched by the date's timed "Abw. Schul-Schülerbedingt" entries, less its legal break; 0 without.
double combinedPlanSpanHours(const RecordFacts& facts, std::string_view date, std::span<const EntryRecord> entries);
double combinedPlanSpanHours(const RecordFacts& facts, std::string_view date, const Json& entries);
// Plan plus further timed work without counting a minute twice; nothing without plan intervals or
// direct/training entries.
std::optional<double> combinedPlanAndDirectCreditHours(const RecordFacts& facts, std::string_view date,
                                                       std::span<const EntryRecord> entries);
std::optional<double> combinedPlanAndDirectCreditHours(const RecordFacts& facts, std::string_view date,
                                                       const Json& entries);
// The larger of plan hours and the timed "Vertretung" hours; 0 without such entries.
double substitutionHoursForDay(const RecordFacts& facts, std::string_view date, std::span<const EntryRecord> entries);
double substitutionHoursForDay(const RecordFacts& facts, std::string_view date, const Json& entries);

// ---- Stage 3 ----

// The hours credited for a date and how they were found.
struct DayCredit {
    double plannedHours = 0;
    double creditedHours = 0;
    double planExtendingHours = 0;
    double planActualDifferenceHours = 0;
    double studentAbsenceHours = 0;
    std::string_view mode = "empty";
};
DayCredit dayCreditFor(const RecordFacts& facts, std::string_view date, std::span<const EntryRecord> entries);
// Keys, in this order: date, plannedHoursRaw, plannedHours, creditedHoursRaw, creditedHours,
// planExtendingHoursRaw, planExtendingHours, planActualDifferenceHoursRaw, planActualDifferenceHours,
// studentAbsenceHoursRaw, studentAbsenceHours, mode.
Json toJson(const DayCredit& credit, std::string_view date);
Json computeDayCredit(const RecordFacts& facts, std::string_view date, const Json& entries);

}  // namespace arvelo
