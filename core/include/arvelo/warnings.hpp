#pragma once

// The messages of a month: configuration faults, inconsistent entries, works-agreement ("BV") rule
// violations and vacation that deviates from the agreement's plan. The rules produce records (code, dates,
// parameters) and one renderer writes them as the fixed German texts. The texts are what month results
// store and users acknowledge, so stored messages are still classified by their text: the severity is
// read from fixed fragments, acknowledgements are keyed by the text, and the views find the dates a message
// concerns by searching it for D.M.YYYY. Nothing here throws.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/assignments.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/months.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// A message containing one of these is an error and blocks closing the month.
inline constexpr std::array<std::string_view, 18> ERROR_WARNING_PARTS = {
    "überschneiden",
    "Ende liegt vor Beginn",
    "Klassenfahrt benötigt entweder keine Zeitangabe oder eine vollständige gültige Von/Bis-Zeit",
    "benötigt eine vollständige gültige Von/Bis-Zeit",
    "kein Vertragszeitraum",
    "Mehrere ganztägige Abwesenheiten",
    "Ganztägige Abwesenheit und tatsächliche Arbeitszeit",
    "Klassenfahrt und weitere tatsächliche Arbeitszeit",
    "Übernachtung und weitere tatsächliche Arbeitszeit",
    "Urlaubsanspruch überschritten",
    "Gültig-bis-Datum fehlt",
    "konkreten Arbeitstage für Sollzeit und Urlaub auswählen",
    "kein vollständiger Ferienkalender hinterlegt",
    "Automatischer Schulassistenz-Eintrag ist nicht mehr aktuell",
    "Automatischer Schulassistenz-Eintrag passt nicht mehr",
    "unbekannte Zuordnung",
    "Eintrag mit Uhrzeit ohne Zuordnung",
    "Negativer Wert",
};

// Messages the user may acknowledge (tested without a leading "BV: ").
inline constexpr std::array<std::string_view, 6> ACKNOWLEDGABLE_WARNING_PARTS = {
    "Klassenfahrt-Plusstunden ggf. im Folgemonat auszahlen.",
    "Klassenfahrt überschreitet 12 Stunden; für die Gutschrift werden maximal 12 Stunden berücksichtigt.",
    "Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00.",
    "Eintrag liegt auf einem Feiertag.",
    "Urlaub wird wegen Krank nicht als Urlaubstag gezählt und muss nachgeholt werden.",
    "wurde eingetragen, obwohl keine geplante Schulassistenz vorhanden ist; Eintrag bitte prüfen.",
};

inline constexpr std::string_view BV_WARNING_PREFIX = "BV: ";

// ---- Messages as records ----

// Each message the rules can produce, in the order of the text table.
enum class WarningCode {
    ScheduleSlotIncomplete,
    ScheduleSlotEndNotAfterStart,
    NegativeContractHours,
    NegativePaidPlusHours,
    NegativePeriodHours,
    WorkdaysNotChosen,
    VacationCalendarMissing,
    ContractGap,
    ContractEndBeforeStart,
    ScheduleValidToMissing,
    ScheduleEndBeforeStart,
    ContractOverlap,
    ScheduleOverlap,
    ScheduleConflict,
    PlanWithoutEntry,
    UnknownAssignment,
    TimeWithoutAssignment,
    OutsideSchoolYear,
    BeforeFirstContract,
    EntryEndBeforeStart,
    OutsideRegularFrame,
    TravelWithoutReason,
    TimeRequired,
    StudentAbsenceWithoutPlan,
    ClassTripTimeIncomplete,
    ClassTripOverTwelveHours,
    ClassTripPlusHours,
    OnHoliday,
    AbsenceOnWeekend,
    AbsenceNotOnWorkday,
    AbsenceOutsideCompensation,
    VacationOutsideVacations,
    AutomaticEntryWithoutSlot,
    AutomaticEntryOutdated,
    VacationAndSick,
    SeveralAbsences,
    AbsenceAndWork,
    ClassTripAndWork,
    OvernightAndWork,
    PlanOverlap,
    EntriesOverlap,
    FlexibleVacationBeyondTwo,
    VacationEntitlementExceeded,
    VacationRuleMissing,
    VacationRuleDisplaced,
};
inline constexpr std::size_t WARNING_CODE_COUNT = static_cast<std::size_t>(WarningCode::VacationRuleDisplaced) + 1;

// Errors block closing the month; notices may be acknowledged.
enum class WarningLevel { Error, Warning, Notice };

struct Warning {
    WarningCode code;
    std::vector<std::string> dates;   // the dates it names, as stored (YYYY-MM-DD)
    std::vector<std::string> params;  // the other variable parts, in the order the text names them
};

WarningLevel warningLevel(WarningCode code);
// "error", "warning" or "notice".
std::string_view warningLevelName(WarningLevel level);
// The fixed text with the record's dates (as D.M.YYYY) and parameters put in.
std::string renderWarning(const Warning& warning);

// ---- Text rules ----

bool isAcknowledgableWarning(std::string_view message);
// "error", "notice" or "warning".
std::string warningSeverity(std::string_view message);
// The errors among `messages`, in order.
std::vector<std::string> blockingMonthErrors(const std::vector<std::string>& messages = {});

// "{startYear}|{monthKey}|{message}".
std::string warningAcknowledgementKey(int startYear, std::string_view monthKey, std::string_view message);
// A stored value acknowledges unless it is absent, null, "" or false.
bool isAcknowledgementValue(const Json& value);
// `messages` without the acknowledged notices; errors and warnings always stay.
std::vector<std::string> filterAcknowledgedWarnings(int startYear, std::string_view monthKey,
                                                    const std::vector<std::string>& messages, const Json& store);
// Keeps the other school years' keys untouched and, of `startYear`, only the keys of notices that still
// occur in `monthGroups` (each {monthKey, warnings}). A store that is no record counts as empty.
Json pruneWarningAcknowledgements(const Json& store, int startYear, const Json& monthGroups);

// ---- Tests used by the message rules ----

// Month bounds are the first and last of the month's dates.
bool periodCoversAnyDate(const Json& period, std::string_view firstDate, std::string_view lastDate);
bool invalidPeriodRangeTouchesMonth(const Json& period, std::string_view firstDate, std::string_view lastDate);
bool overlapTouchesMonth(const Json& overlap, std::string_view firstDate, std::string_view lastDate);
// The period's label, or `fallback` when it is blank.
std::string periodLabel(const Json& period, std::string_view fallback);
bool isOutsideRegularBvFrame(const EntryRecord& entry);
bool isOutsideRegularBvFrame(const Json& entry);
// The timetable slot messages (rows "Stundenplanzeit ...") of the periods overlapping the month.
std::vector<std::string> invalidScheduleSlotWarnings(const RecordFacts& facts, std::string_view firstDate,
                                                     std::string_view lastDate);

struct WarningOverlap {
    int start = 0;  // minutes after midnight
    int end = 0;
    std::string leftAssignment;   // "Eintrag" when empty
    std::string rightAssignment;  // the plan's side is "Schulassistenz"
};
// Timed direct/training entries that overlap the plan of a date carrying no timed "Schulassistenz".
std::vector<WarningOverlap> implicitPlanDirectOverlaps(const RecordFacts& facts, std::string_view date,
                                                       std::span<const EntryRecord> dayEntries);
std::vector<WarningOverlap> implicitPlanDirectOverlaps(const RecordFacts& facts, std::string_view date,
                                                       const Json& dayEntries);
// Every pair of timed entries of a date that overlap, the earlier-sorted first.
std::vector<WarningOverlap> overlappingActualEntries(std::span<const EntryRecord> dayEntries);
std::vector<WarningOverlap> overlappingActualEntries(const Json& dayEntries);

// ---- The month's messages ----

// The vacation rows from a vacation status record (flexible days outside the vacations, over-booking,
// then each rule's missing and displaced dates); only dates among `monthDates` are named.
std::vector<std::string> vacationStatusWarnings(const Json& vacationStatus, const RecordFacts& facts,
                                                const std::vector<std::string>& monthDates);

// All messages of a month, in their fixed order. `entries` are the month's computed entries after the
// automatic breaks, as records or as a list; `today` (YYYY-MM-DD) decides which planned days count as past.
// A caller that has the accounting dates of `monthDates` already may hand them in.
std::vector<Warning> buildWarningRecords(const RecordFacts& facts, const MonthMeta& row,
                                         const std::vector<std::string>& monthDates,
                                         std::span<const EntryRecord> entries, std::string_view today,
                                         const std::vector<std::string>* accountingDates = nullptr);
std::vector<Warning> buildWarningRecords(const RecordFacts& facts, const MonthMeta& row,
                                         const std::vector<std::string>& monthDates, const Json& entries,
                                         std::string_view today);
// The same, rendered.
std::vector<std::string> buildWarnings(const RecordFacts& facts, const MonthMeta& row,
                                       const std::vector<std::string>& monthDates,
                                       std::span<const EntryRecord> entries, std::string_view today,
                                       const std::vector<std::string>* accountingDates = nullptr);
std::vector<std::string> buildWarnings(const RecordFacts& facts, const MonthMeta& row,
                                       const std::vector<std::string>& monthDates, const Json& entries,
                                       std::string_view today);

}  // namespace arvelo
