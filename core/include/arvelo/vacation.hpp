#pragma once

// Vacation by the works agreement: which days it expects at the start of the school vacations, how that
// compares with the vacation entered, and two generators that fill the school year with suggested entries.
// Generators work on a copy of the state record and return it; nothing here throws on bad data.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/calendar.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

struct RuleSource {
    std::string_view label;
    std::string_view rule;
};

inline constexpr RuleSource BV_RULE_SOURCE = {
    "BV_2023-04 Schulassistenz",
    "Urlaub wird als Vorschlag und Prüfung am Anfang der Ferien geplant: Herbst 5 Tage, Weihnachten 5 Tage, "
    "Ostern 5 Tage, Sommer Restanspruch.",
};

Json toJson(const RuleSource& source);

// `days` < 0 means "the rest of the entitlement". The window holds the first date of the vacation block.
struct VacationRule {
    std::string_view kind;
    std::string_view label;
    int days;
    SchoolYearDay windowStart;
    SchoolYearDay windowEnd;
};

// The order of planning and of every list.
inline constexpr std::array<VacationRule, 4> BV_VACATION_RULES = {{
    {"autumn", "Herbstferien", 5, {0, 9, 1}, {0, 11, 30}},
    {"christmas", "Weihnachtsferien", 5, {0, 12, 1}, {1, 1, 15}},
    {"easter", "Osterferien", 5, {1, 3, 1}, {1, 4, 30}},
    {"summer", "Sommerferien", -1, {1, 6, 15}, {1, 8, 31}},
}};

inline constexpr std::string_view BV_VACATION_NOTE = "Urlaub laut Betriebsvereinbarung, Ferienbeginn";
inline constexpr std::string_view SCHEDULE_ENTRY_NOTE = "Automatisch aus Stundenplan";

// Counted vacation of the school year; every list ascending and distinct.
struct VacationUsage {
    std::set<std::string> sickDates;                    // dates with a "Krank" entry
    std::vector<std::string> regularDates;              // "Urlaub"
    std::vector<std::string> flexibleDates;             // "Urlaub flexibel"
    std::vector<std::string> flexibleConsumedDates;     // flexible days that are no regular vacation day
    std::vector<std::string> flexibleOutsideVacationDates;
    std::vector<std::string> usedDates;                 // regular and flexible together
};
VacationUsage effectiveVacationUsage(const RecordFacts& facts);
Json toJson(const VacationUsage& usage);

// The profile's `vacationDays` as a number of at least 0.
double vacationEntitlement(const RecordFacts& facts);

// The state's vacation blocks that have a date in the school-year window.
std::vector<std::vector<std::string>> vacationBlocksForSchoolYear(const RecordFacts& facts);

// The first `count` dates of a block that are regular workdays in the school year, on or after the first
// contract start, no holiday and not excluded.
std::vector<std::string> firstVacationWorkdays(const std::vector<std::string>& block, int count,
                                               const RecordFacts& facts, const std::set<std::string>& excluded = {});

// The block a rule plans in: of the blocks starting in the rule's window, the one with the most vacation
// workdays, then the most dates, then the earliest start. Nothing when no block starts in the window.
std::optional<std::vector<std::string>> vacationGroupForRule(const RecordFacts& facts, const VacationRule& rule,
                                                             const std::vector<std::vector<std::string>>& blocks);
const VacationRule* findVacationRule(std::string_view kind);

// What one rule expects and finds; every list ascending.
struct VacationRuleResult {
    const VacationRule* rule = nullptr;
    std::string_view status;  // "ok", "missing" or "abweichend"
    std::vector<std::string> expectedDates;
    std::vector<std::string> actualDates;
    std::vector<std::string> missingDates;
    std::vector<std::string> displacedDates;
};
VacationRuleResult vacationRuleResult(const VacationRule& rule, std::vector<std::string> expected,
                                      const std::optional<std::vector<std::string>>& block,
                                      const VacationUsage& usage);
// Keys: kind, label, status, expectedDates, actualDates, missingDates, displacedDates.
Json toJson(const VacationRuleResult& result);
Json buildVacationRuleStatus(const VacationRule& rule, const std::vector<std::string>& expected,
                             const std::optional<std::vector<std::string>>& block, const VacationUsage& usage);

// The school year's vacation against the agreement: the rules' results and the totals over them.
struct VacationStatus {
    std::vector<VacationRuleResult> rules;  // in the order of BV_VACATION_RULES
    std::vector<std::string> expectedDates;
    std::vector<std::string> missingDates;
    std::vector<std::string> nonBvVacationDates;  // regular vacation no rule expects
    std::vector<std::string> overbookedDates;     // the used days beyond the entitlement
    VacationUsage usage;
    double overbookedTotal = 0;
    std::size_t regenerationTotal = 0;
    std::size_t specialLeaveTotal = 0;
    std::string_view status;  // "ok", "missing" or "abweichend"
};
Json toJson(const VacationStatus& status);

Json computeVacationRuleStatus(const RecordFacts& facts);
std::vector<std::string> computeDefaultVacationDates(const RecordFacts& facts);

// Result of both generators: the changed copy, the number of entries added and their dates.
struct GeneratedEntries {
    Json state;
    int created = 0;
    std::vector<std::string> dates;
};
Json toJson(const GeneratedEntries& generated);

GeneratedEntries applyMissingBvVacationEntries(const Json& state, IdSource& ids);

struct SuggestOptions {
    bool includeVacation = true;
    bool includeSchoolAssistance = true;
};
// A record with `includeVacation` / `includeSchoolAssistance`; only an explicit false switches one off.
SuggestOptions suggestOptionsFromJson(const Json& options);

GeneratedEntries generateSuggestedEntries(const Json& state, const SuggestOptions& options, IdSource& ids);

// A generated entry: "Urlaub" with the agreement's note, or "Schulassistenz" bound to the date's plan slot.
Json defaultEntry(const RecordFacts& facts, std::string_view date, std::string_view assignment, IdSource& ids);

// Whether any of a date's entries rules out an automatic "Schulassistenz" entry.
bool dayBlocksAutomaticSchoolAssistance(const Json& dayEntries);

// Whether an automatic schedule entry no longer matches the timetable and calendar of the state.
bool shouldReplaceAutomaticScheduleEntry(const RecordFacts& facts, const Json& entry);

// Ascending distinct dates of the entries of `after` whose id does not occur in `before` (entries maps).
std::vector<std::string> createdDatesFromEntries(const Json& before, const Json& after);

}  // namespace arvelo
