#pragma once

// Month and year accounting: the month result (target, plan, actual, balance, hours per assignment,
// counters, warnings), the year overview with its running balance, the per-month settings and the
// closing of a month into a frozen snapshot. "today" and "now" are always arguments; nothing here throws.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/assignments.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/months.hpp"  // the month settings and their normal form
#include "arvelo/values.hpp"

namespace arvelo {

// Written into every month result; raised whenever a rule change alters results.
inline constexpr int CURRENT_CALCULATION_VERSION = 29;

// ---- Month result ----

// The month result; for a closed month with a complete snapshot, a copy of the snapshot.
Json computeMonth(const RecordFacts& facts, std::string_view monthKey, std::string_view today);
// The 13 overview rows in month order, each with the running figures.
Json computeOverview(const RecordFacts& facts, std::string_view today);

// The running figures of one overview row, as the overview rounds them.
struct OverviewRow {
    std::string key;
    double cumulativeSaldo = 0;
    long long cumulativeStudentAbsenceDays = 0;
    long long cumulativeSubstitutionDays = 0;
    double cumulativeSubstitutionHours = 0;
};
// The running figures of the months up to and including `lastKey` (all 13 when it names no month), for
// callers that need a row, not the months' results.
std::vector<OverviewRow> computeOverviewRows(const RecordFacts& facts, std::string_view today,
                                             std::string_view lastKey = {});
// The running balance at the end of a month result: a closed month's frozen figure, else the overview's.
double monthTotalSaldo(const RecordFacts& facts, const Json& month, std::string_view today);

// Parts of the month result, over the month's computed entries (after automatic breaks), as records or as
// a list.
Json buildAssignmentHours(std::span<const EntryRecord> computedEntries);
Json buildAssignmentHours(const Json& computedEntries);
// Takes from each day's latest actual work what its entries hold beyond the day's credit.
void applyCategoryCreditAdjustments(Json& byAssignment, std::span<const EntryRecord> computedEntries,
                                    const Json& dailyCredits);
void applyCategoryCreditAdjustments(Json& byAssignment, const Json& computedEntries, const Json& dailyCredits);
double plannedAbsenceHoursForMonth(const RecordFacts& facts, std::span<const EntryRecord> computedEntries);
double plannedAbsenceHoursForMonth(const RecordFacts& facts, const Json& computedEntries);
Json countAbsenceDays(const RecordFacts& facts, std::span<const EntryRecord> computedEntries);
Json countAbsenceDays(const RecordFacts& facts, const Json& computedEntries);
int countStudentAbsenceDays(std::span<const EntryRecord> computedEntries);
int countStudentAbsenceDays(const Json& computedEntries);
int countValidTimedAssignmentDays(std::span<const EntryRecord> computedEntries, std::string_view assignment);
int countValidTimedAssignmentDays(const Json& computedEntries, std::string_view assignment);

// ---- Snapshots ----

bool isValidSnapshotEntry(const Json& entry);
bool isValidSnapshotDailyCredit(const Json& credit, const std::vector<std::string>& dates);
bool isValidSnapshotPlanDay(const Json& planDay);
bool closedSnapshotIsComplete(const Json& value);

// `firstName`, `lastName`, `personnelNumber`, `studentNames` of the profile.
Json buildHeaderSnapshot(const Json& profile);
// Copies of the state's `vacations` and `holidays`.
Json buildCalendarSnapshot(const RecordFacts& facts);
// Repairs the snapshots of closed months in place (incomplete ones recomputed, missing header, calendar
// and cumulative balance filled in). A load repairs without a clock: an empty `today` counts no day as past.
void ensureClosedMonthSnapshots(Json& state, std::string_view today = {});

// ---- Closing order ----

std::vector<std::string> earlierOpenMonthKeys(const RecordFacts& facts, std::string_view monthKey);
std::vector<std::string> laterClosedMonthKeys(const RecordFacts& facts, std::string_view monthKey);
// Whether the month is closed, or a later one is (no edits then).
bool isMonthReadOnly(const RecordFacts& facts, std::string_view monthKey);

// The outcome of closing or reopening: on acceptance the month's new settings record (to be stored under
// `monthSettings[monthKey]`); on refusal the German message and, for blocking errors, the error texts.
struct MonthSettingsChange {
    bool accepted = false;
    std::string refusal;
    std::vector<std::string> errors;
    Json settings;
};
Json toJson(const MonthSettingsChange& change);

// `now` is the closing instant as ISO timestamp (stored as `closedAt`).
MonthSettingsChange closeMonth(const RecordFacts& facts, std::string_view monthKey, std::string_view today,
                               std::string_view now);
// The confirmation question is the view's; this applies the rule after it.
MonthSettingsChange reopenMonth(const RecordFacts& facts, std::string_view monthKey);

inline constexpr std::string_view REOPEN_MONTH_QUESTION =
    "Monat wirklich entsperren? Danach können Einträge, Stammdaten und Berechnungsgrundlagen wieder auf diesen "
    "Monat wirken.";

}  // namespace arvelo
