/*
 * Decides which contract applies on a date and derives weekly hours, regular weekdays, school-year
 * bounds and accountable dates from it. Lookups try the period covering the date, then the
 * latest-starting one that ended before it, and may fall back to the profile. Dates are ISO
 * strings compared as text, which gives calendar order because year, month and day have fixed
 * widths. Queries on RecordFacts read its derived values, while the compute and build functions
 * here produce such values from the state. Normalizing periods, proposing a next start and finding
 * overlaps work on a plain list of periods and need no facts.
 */
#include "arvelo/contracts.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "arvelo/dates.hpp"
#include "arvelo/numbers.hpp"
#include "contracts_facts.hpp"

namespace arvelo {
namespace {

// Sorts at or after any four-digit-year ISO date, so open-ended periods go through the same
// comparisons as dated ones.
constexpr std::string_view OPEN_END = "9999-12-31";

// Static, because contractList returns a reference that has to outlive the call.
const Json& emptyList() {
    static const Json list = Json::array();
    return list;
}

const Json& contractList(const Json& state) {
    const Json& periods = member(state, "contractPeriods");
    return periods.is_array() ? periods : emptyList();
}

// A period's date field as a usable date: anything but a real ISO date counts as not set.
std::string periodDate(const Json& period, std::string_view key) {
    const Json& value = member(period, key);
    return isValidIsoDateString(value) ? value.get<std::string>() : std::string();
}

// The set sorts the days and drops repeats: [5, 1, 1, 6, 2.5] becomes {1, 5}, as 6 is outside
// Monday to Friday and 2.5 is no whole day. An empty result means that no usable weekday was
// named.
std::vector<int> reduceWeekdays(const Json& list) {
    std::set<int> days;
    if (list.is_array()) {
        for (const Json& item : list) {
            // Booleans, nulls and nested values are dropped before conversion, so they cannot turn
            // into a day number.
            if (!item.is_number() && !item.is_string()) continue;
            auto number = toNumber(item);
            auto day = number ? toInteger<int>(*number) : std::nullopt;
            if (!day || *day != *number) continue;
            if (*day >= 1 && *day <= 5) days.insert(*day);
        }
    }
    return {days.begin(), days.end()};
}

std::vector<int> mondayToFriday() { return {1, 2, 3, 4, 5}; }

std::string lastDateOfMonth(int year, int month) {
    auto dates = getMonthDates(year, month);
    return dates.empty() ? std::string() : dates.back();
}

}  // namespace

// Returns one cleaned period for each item, in the given order, and leaves other fields of a
// period as they were. Anything but an array gives an empty list.
Json normalizeContractPeriods(const Json& periods, const Json& profile, IdSource& ids) {
    std::vector<int> fallback = reduceWeekdays(member(profile, "workWeekdays"));
    if (fallback.empty()) {
        auto declared = toNumber(member(profile, "workDays"));
        // A bare count of 5 can only mean Monday to Friday. Other counts do not say which days, so
        // the fallback stays empty.
        if (!isNotSet(member(profile, "workDays")) && declared && *declared == 5) fallback = mondayToFriday();
    }

    Json result = Json::array();
    if (!periods.is_array()) return result;
    // Shared by the whole loop, because an id has to be compared with those of the periods before
    // it.
    std::set<std::string> seen;
    for (const Json& item : periods) {
        // An item that is no object still becomes a period with default fields, so the result has
        // as many periods as the input.
        Json period = item.is_object() ? item : Json::object();
        period["id"] = uniqueStableId(member(period, "id"), seen, ids);
        period["validFrom"] = normalizeIsoDate(member(period, "validFrom"));
        period["validTo"] = normalizeIsoDate(member(period, "validTo"));
        period["hoursPerWeek"] = jsNumber(nonNegativeNumber(member(period, "hoursPerWeek"), 0));
        std::vector<int> weekdays = reduceWeekdays(member(period, "workWeekdays"));
        // Both lists can be empty; the period then names no weekdays and
        // computeRegularWorkweekDays decides from the profile.
        period["workWeekdays"] = weekdays.empty() ? fallback : weekdays;
        result.push_back(std::move(period));
    }
    return result;
}

std::string contractPeriodEndDate(const Json& period) {
    std::string end = periodDate(period, "validTo");
    return end.empty() ? std::string(OPEN_END) : end;
}

// Both ends are inclusive. A period without a usable start covers no date, even if its end is set.
bool contractPeriodCoversDate(const Json& period, std::string_view date) {
    std::string start = periodDate(period, "validFrom");
    if (start.empty() || date.empty()) return false;
    return start <= date && date <= contractPeriodEndDate(period);
}

// Terms keep the stored order, on which the lookups rely to settle ties. Their pointers lead into
// the state, so they go stale when the period list changes. Periods without a usable start are
// left out.
std::vector<ContractTerm> buildContractTerms(const Json& state) {
    std::vector<ContractTerm> terms;
    for (const Json& period : contractList(state)) {
        std::string start = periodDate(period, "validFrom");
        if (!start.empty()) terms.push_back({std::move(start), contractPeriodEndDate(period), &period});
    }
    return terms;
}

// If periods overlap on the date, the one stored first wins.
const Json* exactContractPeriodForDate(const RecordFacts& facts, std::string_view date) {
    if (date.empty()) return nullptr;
    for (const ContractTerm& term : facts.contractTerms()) {
        if (term.from <= date && date <= term.end) return term.period;
    }
    return nullptr;
}

// The start decides, not the end: with January to June and February to March both over, a date in
// July gets the February period although it ended earlier.
const Json* nearestContractPeriod(const RecordFacts& facts, std::string_view date) {
    if (date.empty()) return nullptr;
    // The latest start among the periods ended before the date; of equal starts, the later one stored.
    const ContractTerm* found = nullptr;
    for (const ContractTerm& term : facts.contractTerms()) {
        if (term.end < date && (!found || term.from >= found->from)) found = &term;
    }
    return found ? found->period : nullptr;
}

// Null means that the date is empty or that no dated period starts on or before it. In a gap
// between two contracts, the earlier terms carry on.
const Json* contractPeriodForDate(const RecordFacts& facts, std::string_view date) {
    if (const Json* exact = exactContractPeriodForDate(facts, date)) return exact;
    return nearestContractPeriod(facts, date);
}

std::optional<std::string> firstContractStartDate(const RecordFacts& facts) {
    return facts.firstContractStart();
}

// Scans all terms for the smallest start, since the stored order need not be by date. No dated
// period gives an empty optional.
std::optional<std::string> computeFirstContractStart(const RecordFacts& facts) {
    std::optional<std::string> first;
    for (const ContractTerm& term : facts.contractTerms()) {
        if (!first || term.from < *first) first = term.from;
    }
    return first;
}

// Without any dated contract the answer is false, so a profile used without contracts does not
// have its dates excluded.
bool isBeforeFirstContractStart(const RecordFacts& facts, std::string_view date) {
    if (date.empty()) return false;
    auto first = firstContractStartDate(facts);
    return first && date < *first;
}

bool hasAnyContractPeriod(const RecordFacts& facts) { return firstContractStartDate(facts).has_value(); }

// In a gap or after the last contract, the hours of the latest-starting ended period still apply.
// An empty date skips the contracts and goes straight to the profile.
double contractHoursForDate(const RecordFacts& facts, std::string_view date) {
    const Json& state = facts.state();
    if (!date.empty()) {
        if (const Json* period = exactContractPeriodForDate(facts, date)) {
            return nonNegativeNumber(member(*period, "hoursPerWeek"), 0);
        }
        if (const Json* period = nearestContractPeriod(facts, date)) {
            return nonNegativeNumber(member(*period, "hoursPerWeek"), 0);
        }
        // Contracts exist but none has begun yet: the date lies before the employment.
        if (hasAnyContractPeriod(facts)) return 0;
    }
    // Reached for an empty date or when no contract has a usable start.
    return nonNegativeNumber(member(member(state, "profile"), "contractHours"), 0);
}

namespace {
// The days follow from the date's contract period alone, and a school year has only a few periods.
const std::vector<int>& workweekDaysOf(const RecordFacts& facts, std::string_view date) {
    // A null period stands for the profile's own weekdays. The list is returned by reference and
    // belongs to the facts, so callers here read it without a copy.
    return facts.regularWorkweekDays(date.empty() ? nullptr : contractPeriodForDate(facts, date));
}
}  // namespace

std::vector<int> regularWorkweekDays(const RecordFacts& facts, std::string_view date) {
    return workweekDaysOf(facts, date);
}

// Weekdays named by the period win, then those of the profile, then the profile's declared count.
// An empty result is valid and makes isRegularWorkday false for every date under that period.
std::vector<int> computeRegularWorkweekDays(const RecordFacts& facts, const Json* contractPeriod) {
    const Json& state = facts.state();
    if (contractPeriod) {
        std::vector<int> days = reduceWeekdays(member(*contractPeriod, "workWeekdays"));
        if (!days.empty()) return days;
    }
    const Json& profile = member(state, "profile");
    std::vector<int> days = reduceWeekdays(member(profile, "workWeekdays"));
    if (!days.empty()) return days;
    const Json& workDays = member(profile, "workDays");
    auto declared = isNotSet(workDays) ? std::nullopt : toNumber(workDays);
    // A missing, unreadable or non-positive count is treated like a full week.
    if (!declared || *declared <= 0 || *declared == 5) return mondayToFriday();
    // A declared 1 to 4 (or more than 5) days names no weekdays: none is regular until the user picks them.
    return {};
}

bool isRegularWorkday(const RecordFacts& facts, std::string_view date) {
    int weekday = weekdayNumber(date);
    if (weekday < 1 || weekday > 5) return false;
    const auto& days = workweekDaysOf(facts, date);
    return std::find(days.begin(), days.end(), weekday) != days.end();
}

// The result is always above zero, which dailyContractHours needs as its divisor. If the profile
// declares 3 days without naming them, this gives 3 although no weekday counts as regular.
double workDaysPerWeek(const RecordFacts& facts, std::string_view date) {
    const Json& state = facts.state();
    const auto& days = workweekDaysOf(facts, date);
    if (!days.empty()) return static_cast<double>(days.size());
    const Json& workDays = member(member(state, "profile"), "workDays");
    auto declared = isNotSet(workDays) ? std::nullopt : toNumber(workDays);
    if (declared && *declared > 0) return *declared;
    return 5;
}

// For example, 20 weekly hours over four regular weekdays give 5 hours a day.
double dailyContractHours(const RecordFacts& facts, std::string_view date) {
    return contractHoursForDate(facts, date) / workDaysPerWeek(facts, date);
}

// True just for a count above 0 and below 5 without a usable weekday in the profile, the case in
// which the regular weekdays cannot be worked out. Weekdays set on contract periods are not looked
// at.
bool workdayConfigurationMissing(const Json& state) {
    const Json& profile = member(state, "profile");
    const Json& workDays = member(profile, "workDays");
    auto declared = isNotSet(workDays) ? std::nullopt : toNumber(workDays);
    if (!declared || *declared <= 0 || *declared >= 5) return false;
    return reduceWeekdays(member(profile, "workWeekdays")).empty();
}

std::string summerVacationEnd(const RecordFacts& facts, int calendarYear) {
    return facts.summerVacationEnd(calendarYear);
}

// Takes the longest vacation block that starts from 15 June to 15 August, both included, and
// returns its last day, which may lie after the window. Shorter holidays starting in the window
// lose to it. With no such block, 31 August stands in.
std::string computeSummerVacationEnd(const RecordFacts& facts, int calendarYear) {
    std::string windowStart = isoDate(calendarYear, 6, 15);
    std::string windowEnd = isoDate(calendarYear, 8, 15);
    std::string fallback = isoDate(calendarYear, 8, 31);
    if (windowStart.empty() || windowEnd.empty()) return fallback;

    const std::vector<std::string>* longest = nullptr;
    for (const auto& block : facts.vacationDateBlocks()) {
        if (block.empty() || block.front() < windowStart || block.front() > windowEnd) continue;
        // Blocks come in date order, so on equal length the earlier one stays.
        if (!longest || block.size() > longest->size()) longest = &block;
    }
    return longest ? longest->back() : fallback;
}

std::string firstSchoolDayForSchoolYear(const RecordFacts& facts) { return facts.firstSchoolDay(); }

// Starts on the day after the summer vacation and steps forward over weekends, holidays and
// further vacation days. An empty date ends the loop and is returned as it is.
std::string computeFirstSchoolDay(const RecordFacts& facts) {
    const Json& state = facts.state();
    std::string date = addDays(facts.summerVacationEnd(schoolYearStartOf(state)), 1);
    while (!date.empty() && (isWeekend(date) || facts.isHoliday(date) || facts.isVacation(date))) {
        date = addDays(date, 1);
    }
    return date;
}

std::string schoolYearAccountingEnd(const RecordFacts& facts) {
    const Json& state = facts.state();
    // The year of accounting runs through the following summer vacation, so a school year starting
    // in 2024 ends with the summer vacation of 2025.
    return summerVacationEnd(facts, schoolYearStartOf(state) + 1);
}

bool isWithinAccountingSchoolYear(const RecordFacts& facts, std::string_view date) {
    if (!isValidIsoDate(date)) return false;
    return facts.accountingStart() <= date && date <= facts.accountingEnd();
}

// The school year is tested first, so a date that fails both tests is reported as outside it. An
// invalid date that is not empty gets the same reason; an empty one gets none.
std::string entryAccountingExclusionReason(const RecordFacts& facts, std::string_view date) {
    if (date.empty()) return "";
    if (!isWithinAccountingSchoolYear(facts, date)) return "outside-school-year";
    if (isBeforeFirstContractStart(facts, date)) return "before-contract";
    return "";
}

std::vector<std::string> getAccountingDates(const RecordFacts& facts, const MonthMeta& row) {
    return getAccountingDates(facts, row, getMonthDates(row.year, row.month));
}

// The caller may pass the month's dates if it already has them. They are cut to the row's bounds,
// then reduced to regular workdays that are no holidays and do not precede the first contract.
std::vector<std::string> getAccountingDates(const RecordFacts& facts, const MonthMeta& row,
                                            const std::vector<std::string>& dates) {
    // The row "august" begins with the first school day and "august2" stops at the accounting end,
    // so neither takes in its whole month unless those bounds allow it.
    std::string start = row.key == "august" ? facts.firstSchoolDay() : isoDate(row.year, row.month, 1);
    std::string end = row.key == "august2" ? schoolYearAccountingEnd(facts) : lastDateOfMonth(row.year, row.month);
    std::vector<std::string> result;
    if (start.empty() || end.empty()) return result;

    // In order, each once; a sorted list where a set would allocate per date.
    std::vector<std::string_view> candidates;
    candidates.reserve(dates.size());
    for (const auto& date : dates) {
        if (start <= date && date <= end && isValidIsoDate(date)) candidates.push_back(date);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    auto firstStart = firstContractStartDate(facts);
    // Vacation days stay: target time accrues on them and vacation entries credit them.
    for (std::string_view date : candidates) {
        if (firstStart && date < *firstStart) continue;
        if (facts.isHoliday(date) || !isRegularWorkday(facts, date)) continue;
        result.emplace_back(date);
    }
    return result;
}

// An empty string means that no start can be proposed. The fallback start is used just when no
// period has a usable date: periods ending in January and March propose 1 April, whatever the
// fallback says.
std::string nextDateAfterPeriods(const Json& periods, std::string_view fallbackStart, std::string_view maximumEnd) {
    bool anyDated = false;
    std::string latestEnd;
    if (periods.is_array()) {
        for (const Json& period : periods) {
            std::string from = periodDate(period, "validFrom");
            std::string to = periodDate(period, "validTo");
            if (from.empty() && to.empty()) continue;
            anyDated = true;
            // An open-ended period leaves no day free to continue from.
            if (to.empty()) return "";
            if (to > latestEnd) latestEnd = to;
        }
    }
    if (!anyDated) return std::string(fallbackStart);
    if (latestEnd.empty()) return "";
    // An end on the last allowed day already fills the range, so nothing is left after it.
    if (!maximumEnd.empty() && latestEnd >= maximumEnd) return "";
    std::string proposal = addDays(latestEnd, 1);
    if (!isValidIsoDate(proposal)) return "";
    if (!maximumEnd.empty() && proposal > maximumEnd) return "";
    return proposal;
}

// Reports pairs, not groups: three periods sharing one day give three overlaps. Periods whose
// start lacks the ISO form are skipped, and an end without it counts as open.
Json findPeriodOverlaps(const Json& periods) {
    struct Dated {
        std::string start;
        std::string end;
        const Json* period;
    };
    std::vector<Dated> dated;
    if (periods.is_array()) {
        for (const Json& period : periods) {
            const Json& from = member(period, "validFrom");
            if (!hasIsoDateForm(from)) continue;
            const Json& to = member(period, "validTo");
            dated.push_back({from.get<std::string>(), hasIsoDateForm(to) ? to.get<std::string>() : std::string(OPEN_END),
                             &period});
        }
    }
    // The early exit in the inner loop depends on this order by start.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& left, const Dated& right) {
        return left.start != right.start ? left.start < right.start : left.end < right.end;
    });

    Json overlaps = Json::array();
    for (std::size_t i = 0; i < dated.size(); ++i) {
        for (std::size_t j = i + 1; j < dated.size(); ++j) {
            // Every later period starts at least as late, so none of them can reach this one. An
            // equal date passes, because a period ending on the day another starts shares that day
            // with it.
            if (dated[j].start > dated[i].end) break;
            const std::string& overlapStart = std::max(dated[i].start, dated[j].start);
            const std::string& overlapEnd = std::min(dated[i].end, dated[j].end);
            // Catches a period whose end lies before its own start, which would otherwise yield a
            // reversed overlap.
            if (overlapStart > overlapEnd) continue;
            overlaps.push_back({{"left", *dated[i].period},
                                {"right", *dated[j].period},
                                {"overlapStart", overlapStart},
                                {"overlapEnd", overlapEnd}});
        }
    }
    return overlaps;
}

}  // namespace arvelo
