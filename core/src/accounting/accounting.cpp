/*
 * Works out the figures of a month and of the school year, judges whether a stored closing
 * snapshot can stand in for a calculation, and closes or reopens months. A live month runs from
 * the stored entries through their computed hours and automatic breaks to per-date credits and
 * plan figures, and then to totals, counters and messages. Closed months with a complete snapshot
 * are read back instead of recalculated. The running figures are carried month by month in the
 * order of MONTH_SEQUENCE, and a closed month's frozen balance replaces the sum so far. Closing
 * and reopening return the new month settings in a change record and leave the state itself alone;
 * ensureClosedMonthSnapshots is the function here that writes into the state.
 */
#include "arvelo/accounting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <span>

#include "arvelo/assignments.hpp"
#include "arvelo/calendar.hpp"
#include "arvelo/contracts.hpp"
#include "arvelo/credit.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/months.hpp"
#include "arvelo/numbers.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/warnings.hpp"

namespace arvelo {
namespace {

// The position in school-year order, not the calendar month. An unknown key gives nothing, which
// callers treat differently: computeOverviewRows then covers the whole year, while the
// closing-order functions return an empty list.
std::optional<std::size_t> monthIndex(std::string_view key) {
    for (std::size_t i = 0; i < MONTH_SEQUENCE.size(); ++i) {
        if (MONTH_SEQUENCE[i].key == key) return i;
    }
    return std::nullopt;
}

// A missing step on the way reads as null, so callers can ask for a member of the result without
// testing whether the month has settings at all.
const Json& settingsOf(const Json& state, std::string_view key) {
    return member(member(state, "monthSettings"), key);
}

// A text "true" or a number 1 does not close a month; the stored flag has to be the boolean.
bool monthIsClosed(const Json& state, std::string_view key) { return isTrue(member(settingsOf(state, key), "closed")); }

std::string monthLabel(const MonthMeta& meta) { return meta.label + " " + std::to_string(meta.year); }

std::string monthLabel(const Json& state, std::string_view key) { return monthLabel(getMonthMeta(state, key)); }

std::string joinLabels(const Json& state, const std::vector<std::string>& keys) {
    std::string joined;
    for (const auto& key : keys) joined += (joined.empty() ? "" : ", ") + monthLabel(state, key);
    return joined;
}

// The entries of each date, dates in order, a date's entries in the order given: one sorted copy the days
// point into, where a map would allocate per date.
class DayRecords {
public:
    using Day = std::pair<std::string_view, std::span<const EntryRecord>>;
    // The stable sort keeps a date's entries in the order given, which decides ties later on, such
    // as which of two equally long absences is taken.
    explicit DayRecords(std::span<const EntryRecord> entries) : sorted_(entries.begin(), entries.end()) {
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [](const EntryRecord& a, const EntryRecord& b) { return a.date < b.date; });
        // Cuts the sorted copy into runs of equal dates. With dates A, A, B the runs are [0, 2)
        // and [2, 3), so the days come out ascending and distinct.
        for (std::size_t first = 0, last = 0; first < sorted_.size(); first = last) {
            while (last < sorted_.size() && sorted_[last].date == sorted_[first].date) ++last;
            days_.emplace_back(sorted_[first].date, std::span<const EntryRecord>(sorted_.data() + first, last - first));
        }
    }
    // The spans in days_ point into this object's own sorted_. A copied object would carry spans
    // into the other one's storage, so copying is ruled out.
    DayRecords(const DayRecords&) = delete;
    DayRecords& operator=(const DayRecords&) = delete;

    std::vector<Day>::const_iterator begin() const { return days_.begin(); }
    std::vector<Day>::const_iterator end() const { return days_.end(); }
    // The date's entries; none for a date without any.
    std::span<const EntryRecord> of(std::string_view date) const {
        // The binary search relies on days_ being ascending by date, which the constructor's sort
        // ensures.
        auto found = std::lower_bound(days_.begin(), days_.end(), date,
                                      [](const Day& day, std::string_view key) { return day.first < key; });
        return found != days_.end() && found->first == date ? found->second : std::span<const EntryRecord>();
    }

private:
    // Must not grow or be reordered once days_ is filled, because the spans there hold addresses
    // of its elements.
    std::vector<EntryRecord> sorted_;
    std::vector<Day> days_;
};

// Parts of the month over its entries grouped by date once.
Json assignmentHoursOfDays(const DayRecords& days);
void adjustCategoryCreditOfDays(Json& byAssignment, const DayRecords& days, const Json& dailyCredits);
Json absenceDaysOfDays(const RecordFacts& facts, const DayRecords& days);

// Orders records and dates by date, for the runs of a list sorted by date.
struct ByDate {
    // std::equal_range compares in both directions, record against date and date against record,
    // hence the two overloads.
    bool operator()(const EntryRecord& entry, std::string_view date) const { return entry.date < date; }
    bool operator()(std::string_view date, const EntryRecord& entry) const { return date < entry.date; }
};

Json rounded(double value) { return jsNumber(round2(value)); }

bool isFiniteNumber(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }
bool isNonNegativeNumber(const Json& value) { return isFiniteNumber(value) && value.get<double>() >= 0; }
// Whole and not negative, as a count has to be: 7 and 7.0 pass, 7.5 and -1 do not. isInteger
// differs in that it lets negative numbers through.
bool isWholeNumber(const Json& value) {
    if (!isNonNegativeNumber(value)) return false;
    double number = value.get<double>();
    return std::floor(number) == number;
}
bool isInteger(const Json& value) {
    return isFiniteNumber(value) && std::floor(value.get<double>()) == value.get<double>();
}
// Accepts a key that is absent, but a key that is present with null goes to `test` and fails the
// text and number tests used here. Something that is no object counts as lacking the key, so
// callers check for an object first.
bool absentOr(const Json& record, std::string_view key, bool (*test)(const Json&)) {
    if (!record.is_object()) return true;
    auto found = record.find(key);
    return found == record.end() || test(*found);
}
bool isText(const Json& value) { return value.is_string(); }
bool isNonEmptyText(const Json& value) { return value.is_string() && !value.get<std::string>().empty(); }
bool isValidDate(const Json& value) { return value.is_string() && isValidIsoDate(value.get<std::string>()); }

// A stored text comes back untrimmed; trimmedText is used just for the other kinds, so a personnel
// number stored as the number 123 becomes "123".
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : trimmedText(value); }

// Whether a live month carries its warnings; the running figures read none of them.
enum class MonthDetail { Full, FiguresOnly };

// Calculates the month from the current records, whatever snapshot may exist. `closed` is merely
// written into the result and changes no figure; `today` is passed on to the message rules alone,
// so a FiguresOnly call does not depend on it.
Json computeLiveMonth(const RecordFacts& facts, std::string_view monthKey, std::string_view today, bool closed,
                      MonthDetail detail = MonthDetail::Full) {
    const Json& state = facts.state();
    const MonthMeta meta = getMonthMeta(state, monthKey);
    std::vector<std::string> dates = getMonthDates(meta.year, meta.month);
    std::vector<std::string> accountingDates = getAccountingDates(facts, meta, dates);

    // Entries stored under another month key are still found through the regrouping. In date order, a date's
    // entries as stored: the breaks of a date read only its own entries.
    std::vector<EntryRecord> stored = facts.monthEntries(meta.key);
    std::stable_sort(stored.begin(), stored.end(),
                     [](const EntryRecord& a, const EntryRecord& b) { return a.date < b.date; });
    Json entries = Json::array();
    // One allocation for the list, since its final length is known before the computed entries are
    // appended.
    entries.get_ref<Json::array_t&>().reserve(stored.size());
    for (const EntryRecord& entry : stored) entries.push_back(computeEntry(entry, facts));
    // Has to run before the records are read: the breaks change the entries in place, and the
    // hours used for the totals below are those after the breaks.
    applyAutomaticDailyBreaksInPlace(entries);
    // Read once; they point into `entries`, which keeps its elements where they are from here on.
    const std::vector<EntryRecord> records = readEntryRecords(entries);

    double substitutionHours = 0;
    double schedulePlanHours = 0;
    double actualHours = 0;
    double planActualDifference = 0;
    double studentAbsenceHours = 0;
    Json planByDate = Json::object();
    reserveFields(planByDate, dates.size());
    Json dailyCredits = Json::array();
    for (const auto& date : dates) {
        // Sorted by date, a date's entries stand together.
        const auto [first, last] = std::equal_range(records.begin(), records.end(), std::string_view(date), ByDate{});
        // Turns the run found by equal_range into a view by its offset. A date without entries
        // gives an empty span, and the date still gets its plan day and its credit.
        const std::span<const EntryRecord> day(records.data() + (first - records.begin()),
                                               static_cast<std::size_t>(last - first));
        substitutionHours += substitutionHoursForDay(facts, date, day);

        const PlanSlot* slot = facts.planSlot(date);
        const double planHours = slot ? slot->hours : 0;
        schedulePlanHours += planHours;
        // Dates without a plan slot are recorded too, with empty times and 0 hours, because
        // closedSnapshotIsComplete demands a plan day for each date of the month.
        appendField(planByDate, date, makeRecord({
            {"from", slot ? minutesToTime(slot->span.start) : std::string()},
            {"to", slot ? minutesToTime(slot->span.end) : std::string()},
            {"pauseMinutes", slot ? jsNumber(slot->pauseMinutes) : Json(0)},
            {"hours", jsNumber(planHours)},
            {"special", slot && slot->certificateDay ? CERTIFICATE_SPECIAL : std::string_view()},
        }));

        const DayCredit credit = dayCreditFor(facts, date, day);
        // As the stored credit reads back: a figure that is no finite number counts nothing.
        auto stored = [](double value) { return std::isfinite(value) ? value : 0.0; };
        actualHours += stored(credit.creditedHours);
        planActualDifference += stored(credit.planActualDifferenceHours);
        studentAbsenceHours += stored(credit.studentAbsenceHours);
        // One credit per date, also for dates without entries; a snapshot is complete only with as
        // many credits as dates.
        dailyCredits.push_back(toJson(credit, date));
    }

    const DayRecords days(records);
    Json byAssignment = assignmentHoursOfDays(days);
    // Takes back hours that the day's credit does not cover. It works on unrounded sums, so it
    // comes before the rounding loop.
    adjustCategoryCreditOfDays(byAssignment, days, dailyCredits);
    // Replaces whatever the entries summed to under this name with the per-day substitution hours,
    // so that the category agrees with "substitutionHours". Placed after the adjustment, which
    // would otherwise lower the figure.
    byAssignment["Vertretung"] = substitutionHours;
    // Rounding comes last and once per category; rounding per entry would let small differences
    // add up.
    for (auto& [name, value] : byAssignment.items()) value = rounded(finiteNumber(value));

    const double plannedAbsence = plannedAbsenceHoursForMonth(facts, records);
    // The target sums the contract hours of the accounting dates, not of the whole month, so dates
    // outside that list demand no hours.
    double targetHours = 0;
    for (const auto& date : accountingDates) targetHours += dailyContractHours(facts, date);
    const double paidPlusHours = nonNegativeNumber(member(settingsOf(state, meta.key), "paidPlusHours"));

    // The date whose contract stands for the month in "contractHoursPerWeek" and "workWeekdays".
    // Without accounting dates the first day of the month is used. It is a copy, so it outlives
    // the moves of the two lists below.
    const std::string firstDate = !accountingDates.empty() ? accountingDates.front()
                                  : !dates.empty()         ? dates.front()
                                                           : std::string();
    Json hoursVariants = Json::array();
    Json weekdayVariants = Json::array();
    for (const auto& date : accountingDates) {
        Json hours = rounded(contractHoursForDate(facts, date));
        // Gathers the distinct values in order of first appearance. If the contract changes from
        // 20 to 25 hours within the month, the list reads [20, 25]; comparing after rounding keeps
        // values that are stored alike from appearing twice.
        if (std::find(hoursVariants.begin(), hoursVariants.end(), hours) == hoursVariants.end())
            hoursVariants.push_back(hours);
        Json weekdays = regularWorkweekDays(facts, date);
        if (std::find(weekdayVariants.begin(), weekdayVariants.end(), weekdays) == weekdayVariants.end())
            weekdayVariants.push_back(weekdays);
    }

    std::vector<std::string> warnings;
    // Needs both date lists and the records intact, so it stands before they are moved into the
    // result.
    if (detail == MonthDetail::Full) warnings = buildWarnings(facts, meta, dates, records, today, &accountingDates);
    Json absenceDays = absenceDaysOfDays(facts, days);
    // The counts are taken from `records`, which point into `entries`; they are therefore finished
    // before `entries` is moved away below.
    const int studentAbsenceDays = countStudentAbsenceDays(records);
    const int substitutionDays = countValidTimedAssignmentDays(records, "Vertretung");

    Json result = Json::object();
    reserveFields(result, 48);  // the month's keys and the overview's four
    result["key"] = meta.key;
    result["label"] = monthLabel(meta);
    result["year"] = meta.year;
    result["month"] = meta.month;
    result["dates"] = textList(std::move(dates));
    result["accountingDates"] = textList(std::move(accountingDates));
    result["entries"] = std::move(entries);
    result["dailyCredits"] = std::move(dailyCredits);
    result["planByDate"] = std::move(planByDate);
    result["contractHoursPerWeek"] = rounded(contractHoursForDate(facts, firstDate));
    result["contractHoursPerWeekVariants"] = std::move(hoursVariants);
    result["workWeekdays"] = regularWorkweekDays(facts, firstDate);
    result["workWeekdayVariants"] = std::move(weekdayVariants);
    result["calculationVersion"] = CURRENT_CALCULATION_VERSION;
    result["contractTargetHours"] = rounded(targetHours);
    result["targetHours"] = rounded(targetHours);
    result["schedulePlanHours"] = rounded(schedulePlanHours);
    result["plannedAbsenceHours"] = rounded(plannedAbsence);
    // Adds the two parts before rounding, so the sum can differ slightly from the sum of the two
    // rounded figures stored beside it. The same goes for the balance below.
    result["planHours"] = rounded(schedulePlanHours + plannedAbsence);
    result["actualHours"] = rounded(actualHours);
    result["paidPlusHours"] = rounded(paidPlusHours);
    // Paid-out plus hours leave the balance: 100.5 actual hours against a target of 90, with 4
    // hours paid out, give 6.5.
    result["monthSaldo"] = rounded(actualHours - targetHours - paidPlusHours);
    result["closed"] = closed;
    result["byAssignment"] = std::move(byAssignment);
    result["absenceDays"] = std::move(absenceDays);
    result["studentAbsenceDays"] = studentAbsenceDays;
    result["planActualDifferenceHours"] = rounded(planActualDifference);
    result["studentAbsenceHours"] = rounded(studentAbsenceHours);
    result["substitutionDays"] = substitutionDays;
    result["substitutionHours"] = rounded(substitutionHours);
    result["warnings"] = textList(std::move(warnings));
    return result;
}

// Finds the running balance by the month's key. When no row carries that key, the month's own
// balance without any carry-over is the answer.
double cumulativeSaldoFor(const std::vector<OverviewRow>& rows, const Json& month) {
    const std::string key = textOf(member(month, "key"));
    for (const OverviewRow& row : rows) {
        if (row.key == key) return row.cumulativeSaldo;
    }
    return finiteNumber(member(month, "monthSaldo"));
}

// The running figures of the overview, month by month in school-year order.
class RunningFigures {
public:
    // The year starts from the opening balance of the profile; an unset or unreadable one counts
    // as 0.
    explicit RunningFigures(const Json& state)
        : running_(finiteNumber(member(member(state, "profile"), "openingBalance"))) {}

    // Adds the month's result (or the stored snapshot of a closed month) and gives the row's figures so far.
    OverviewRow add(std::string_view key, const Json& month, bool closed) {
        const Json& frozen = member(month, "cumulativeSaldo");
        std::optional<double> frozenValue = isNotSet(frozen) ? std::nullopt : toNumber(frozen);
        // A frozen balance replaces the sum instead of adding to it, so later changes to earlier
        // months do not reach it, and the following months continue from it. Opening at 5, a month
        // of +3 gives 8; a closed month frozen at 10 sets 10; a next month of -2 gives 8. The day
        // and hour counts below have no such frozen total and are added up for every month.
        if (closed && frozenValue) {
            running_ = *frozenValue;
        } else {
            // Adds the rounded month balance, so the running column equals the sum of the month
            // figures a reader sees.
            running_ += round2(finiteNumber(member(month, "monthSaldo")));
        }
        // A stored count no int holds counts as none, as one that is no number.
        studentAbsenceDays_ += toInteger<int>(finiteNumber(member(month, "studentAbsenceDays"))).value_or(0);
        substitutionDays_ += toInteger<int>(finiteNumber(member(month, "substitutionDays"))).value_or(0);
        substitutionHours_ += round2(finiteNumber(member(month, "substitutionHours")));
        // + 0.0 turns a rounded -0 into 0, as the overview's stored number reads.
        return OverviewRow{std::string(key), round2(running_) + 0.0, studentAbsenceDays_, substitutionDays_,
                           round2(substitutionHours_)};
    }

private:
    double running_;
    // Each month's count is an int; thirteen of them can exceed one.
    long long studentAbsenceDays_ = 0;
    long long substitutionDays_ = 0;
    double substitutionHours_ = 0;
};

// The stored snapshot a closed month's result is read from; none for an open month or an incomplete one.
const Json* completeClosedSnapshot(const Json& state, std::string_view key) {
    // The closed flag is tested first, so a snapshot left behind in an open month is ignored. The
    // returned pointer leads into `state` and holds only as long as that record is not changed.
    if (!monthIsClosed(state, key)) return nullptr;
    const Json& snapshot = member(settingsOf(state, key), "closedSnapshot");
    return closedSnapshotIsComplete(snapshot) ? &snapshot : nullptr;
}

}  // namespace

// ---- Month result ----

Json computeMonth(const RecordFacts& facts, std::string_view monthKey, std::string_view today) {
    const Json& state = facts.state();
    const MonthMeta meta = getMonthMeta(state, monthKey);
    // A closed month whose snapshot fails the completeness test falls through to the live
    // calculation and is still marked as closed.
    if (const Json* snapshot = completeClosedSnapshot(state, meta.key)) {
        // Room for the mark and the overview's four running figures.
        Json copy = copyWithRoom(*snapshot, 5);
        // The completeness test does not look at this mark, so it is set here whatever the
        // snapshot holds.
        setField(copy, "closed", true);
        return copy;
    }
    return computeLiveMonth(facts, meta.key, today, monthIsClosed(state, meta.key));
}

Json computeOverview(const RecordFacts& facts, std::string_view today) {
    RunningFigures figures(facts.state());
    Json rows = Json::array();
    for (const MonthRow& month : MONTH_SEQUENCE) {
        Json row = computeMonth(facts, month.key, today);
        // Runs before the cumulative figures are written into the row, because add() reads the
        // row's own "cumulativeSaldo" as a frozen balance. The loop also has to keep the
        // school-year order, since each call builds on the one before.
        const OverviewRow running = figures.add(month.key, row, isTrue(member(row, "closed")));
        setField(row, "cumulativeSaldo", jsNumber(running.cumulativeSaldo));
        setField(row, "cumulativeStudentAbsenceDays", running.cumulativeStudentAbsenceDays);
        setField(row, "cumulativeSubstitutionDays", running.cumulativeSubstitutionDays);
        setField(row, "cumulativeSubstitutionHours", jsNumber(running.cumulativeSubstitutionHours));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<OverviewRow> computeOverviewRows(const RecordFacts& facts, std::string_view today,
                                             std::string_view lastKey) {
    const Json& state = facts.state();
    // Counts up to and including the month asked for: the month at index 2 needs three rows. An
    // unknown key gives the rows of the whole year.
    const std::size_t count = monthIndex(lastKey).value_or(MONTH_SEQUENCE.size() - 1) + 1;
    RunningFigures figures(state);
    std::vector<OverviewRow> rows;
    for (std::size_t i = 0; i < count && i < MONTH_SEQUENCE.size(); ++i) {
        const std::string_view key = MONTH_SEQUENCE[i].key;
        // A closed month's snapshot is read where it is stored; any other month needs its figures, not its
        // warnings.
        if (const Json* snapshot = completeClosedSnapshot(state, key)) {
            rows.push_back(figures.add(key, *snapshot, true));
            continue;
        }
        const bool closed = monthIsClosed(state, key);
        // Gives the same figures as computeOverview without copying snapshots or building
        // messages, which the running balance does not need.
        rows.push_back(figures.add(key, computeLiveMonth(facts, key, today, closed, MonthDetail::FiguresOnly), closed));
    }
    return rows;
}

double monthTotalSaldo(const RecordFacts& facts, const Json& month, std::string_view today) {
    const Json& frozen = member(month, "cumulativeSaldo");
    // A month result that already carries a running balance, such as a closed snapshot or a row of
    // computeOverview, is answered directly.
    if (auto frozenValue = isNotSet(frozen) ? std::nullopt : toNumber(frozen)) return *frozenValue;
    // Only an open month pays for the whole year's overview.
    const std::string key = textOrEmpty(member(month, "key"));
    for (const OverviewRow& row : computeOverviewRows(facts, today, key)) {
        if (row.key == key) return row.cumulativeSaldo;
    }
    return finiteNumber(member(month, "monthSaldo"));
}

namespace {

// Hours by assignment name: every name of the table in its order, then other names as they come.
class HoursByAssignment {
public:
    // Uses the enum value as the array index, and toJson() names slot i after ASSIGNMENTS[i]. The
    // order of the Assignment values and of the table must therefore stay the same, or hours
    // appear under another name.
    void add(Assignment id, double value) { accumulate(known_[static_cast<std::size_t>(id)], value); }
    // Entries whose name is not in the table are searched by name in a short list, in order of
    // first appearance. The names are kept as views, so the entries must live until toJson() has
    // run.
    void add(const EntryRecord& entry, double value) {
        if (entry.assignment) return add(*entry.assignment, value);
        for (auto& [name, sum] : others_) {
            if (name == entry.assignmentName) return accumulate(sum, value);
        }
        others_.emplace_back(entry.assignmentName, 0.0);
        accumulate(others_.back().second, value);
    }
    Json toJson() const {
        Json hours = Json::object();
        reserveFields(hours, known_.size() + others_.size());
        // Writes names without hours as 0 too, since closedSnapshotIsComplete looks for every name
        // of the table.
        for (std::size_t i = 0; i < known_.size(); ++i) appendField(hours, ASSIGNMENTS[i].name, known_[i]);
        for (const auto& [name, sum] : others_) appendField(hours, name, sum);
        return hours;
    }

private:
    // A sum that is no finite number starts again from nothing, as a stored figure that is none reads.
    static void accumulate(double& sum, double value) { sum = (std::isfinite(sum) ? sum : 0.0) + value; }
    std::array<double, ASSIGNMENTS.size()> known_{};
    std::vector<std::pair<std::string_view, double>> others_;
};

Json assignmentHoursOfDays(const DayRecords& days) {
    HoursByAssignment hours;
    // A day goes through three steps and stops at the first that applies: a full-day absence, then
    // a class trip or overnight stay, then the plain sum of its entries. Hours of a lower step are
    // dropped, so a day is not counted twice.
    for (const auto& [date, day] : days) {
        const bool sick = hasSickEntry(day);

        // A full-day absence stands for the whole day: only the largest one counts.
        const EntryRecord* absence = nullptr;
        for (const EntryRecord& entry : day) {
            if (!isWorkerFullDayAbsence(entry)) continue;
            // On a day with a sick entry the vacation entries are passed over, even when they hold
            // more hours than the other absences.
            if (sick && isVacationDay(entry.assignment)) continue;
            // The strict comparison keeps the first of several equally long absences.
            if (!absence || entry.hours > absence->hours) absence = &entry;
        }
        if (absence) {
            hours.add(*absence, absence->hours);
            continue;
        }
        bool exclusive = false;
        // The class trip is tried first, so on a date that has both, the overnight stay adds
        // nothing. Several entries of one kind do not add up: trips of 14 and 10 hours give the
        // largest, capped at 12.
        for (Assignment trip : {Assignment::ClassTrip, Assignment::Overnight}) {
            std::optional<double> largest;
            for (const EntryRecord& entry : day) {
                if (entry.assignment == trip) largest = std::max(largest.value_or(0.0), entry.hours);
            }
            if (largest) {
                hours.add(trip, std::min(*largest, 12.0));
                exclusive = true;
                break;
            }
        }
        if (exclusive) continue;
        for (const EntryRecord& entry : day) {
            if (!entry.assignmentName.empty()) hours.add(entry, entry.hours);
        }
    }
    return hours.toJson();
}

// Lowers the category sums where a day's entries hold more hours than were credited. Entries of 4
// and 3 hours with 6 credited leave an excess of 1; if the 3-hour entry is the later work, its
// category loses 1 and the other stays. byAssignment is changed in place across the days.
void adjustCategoryCreditOfDays(Json& byAssignment, const DayRecords& byDate, const Json& dailyCredits) {
    if (!byAssignment.is_object() || !dailyCredits.is_array()) return;
    for (const auto& credit : dailyCredits) {
        const std::span<const EntryRecord> day = byDate.of(entryDate(credit));
        if (day.empty()) continue;
        const Json& creditedRaw = member(credit, "creditedHoursRaw");
        // The unrounded credit is preferred, since the entry hours it is compared with are not
        // rounded here; the rounded figure serves records that lack the raw one.
        const double credited =
            creditedRaw.is_number() ? finiteNumber(creditedRaw) : finiteNumber(member(credit, "creditedHours"));
        double total = 0;
        for (const EntryRecord& entry : day) total += entry.hours;
        double excess = std::max(0.0, total - credited);
        // Differences this small are rounding noise and would not be worth moving between
        // categories; the loop over the candidates stops at the same bound.
        if (excess <= 0.005) continue;

        std::vector<const EntryRecord*> candidates;
        for (const EntryRecord& entry : day) {
            // Absences, entries without a valid time range and class trips give up nothing, though
            // their hours are part of `total`. If the candidates cannot cover the excess, the rest
            // stays in the sums.
            if (!isActualWorkEntry(entry) || !entry.range) continue;
            if (entry.has(&AssignmentInfo::classTrip)) continue;
            if (entry.hours <= 0) continue;
            candidates.push_back(&entry);
        }
        // The latest work of the day gives up the difference.
        std::stable_sort(candidates.begin(), candidates.end(), [](const EntryRecord* a, const EntryRecord* b) {
            // Latest end first, and for equal ends the later start first. Entries alike in both
            // keep their order because the sort is stable.
            return a->range->end != b->range->end ? a->range->end > b->range->end : a->range->start > b->range->start;
        });
        for (const EntryRecord* candidate : candidates) {
            if (excess <= 0.005) break;
            const std::string assignment(candidate->assignmentName);
            const double current = finiteNumber(member(byAssignment, assignment));
            // Three limits apply: what is still to be taken, what the category still holds after
            // earlier days, and what this entry contributed. With 1.5 in excess and a latest entry
            // of 1 hour, that entry gives 1 and the next candidate 0.5.
            const double taken = std::min({excess, current, candidate->hours});
            // A category missing from the record reads as 0 and ends here, so the assignment below
            // does not create new keys.
            if (taken <= 0) continue;
            byAssignment[assignment] = std::max(0.0, current - taken);
            excess -= taken;
        }
    }
}

Json absenceDaysOfDays(const RecordFacts& facts, const DayRecords& days) {
    // The counters in their order in the result.
    enum Counter { Regular, Flexible, Regeneration, SpecialLeave, Sick, ChildSick, Counters };
    // The texts stand in the order of the enum, because the counter value is the index into both
    // arrays. closedSnapshotIsComplete asks for the same six keys, so a new counter has to be
    // considered there as well.
    static constexpr std::array<const char*, Counters> KEYS = {"urlaub",       "urlaubFlexibel", "regeneration",
                                                               "sonderurlaub", "krank",          "kindKrank"};
    // Each date comes once, so a counter counts a date at most once.
    std::array<int, Counters> counted{};
    for (const auto& [date, day] : days) {
        // An absence entered for a date that is no accounting date uses up no day.
        if (!isAccountingDate(facts, date)) continue;
        const bool sick = hasSickEntry(day);
        std::array<bool, Counters> hit{};
        for (const EntryRecord& entry : day) {
            const std::optional<Assignment> id = entry.assignment;
            // A sick entry cancels the vacation on its date: a day with both counts under "krank"
            // and not under "urlaub" or "urlaubFlexibel".
            if (!id || (sick && isVacationDay(id))) continue;
            switch (*id) {
                case Assignment::Vacation: hit[Regular] = true; break;
                case Assignment::FlexibleVacation: hit[Flexible] = true; break;
                case Assignment::RegenerationDay: hit[Regeneration] = true; break;
                case Assignment::SpecialLeave: hit[SpecialLeave] = true; break;
                case Assignment::Sick: hit[Sick] = true; break;
                case Assignment::OwnChildSick:
                case Assignment::ChildSick: hit[ChildSick] = true; break;
                default: break;
            }
        }
        // The flags make two entries of one kind on a date count once, while entries of different
        // kinds can each raise their own counter for that date.
        for (std::size_t i = 0; i < Counters; ++i) counted[i] += hit[i] ? 1 : 0;
    }
    Json counts = Json::object();
    reserveFields(counts, Counters);
    for (std::size_t i = 0; i < Counters; ++i) appendField(counts, KEYS[i], counted[i]);
    return counts;
}

}  // namespace

Json buildAssignmentHours(std::span<const EntryRecord> computedEntries) {
    // The grouped copy lives until the end of this statement, which is long enough because the
    // returned record holds its own names and sums.
    return assignmentHoursOfDays(DayRecords(computedEntries));
}

Json buildAssignmentHours(const Json& computedEntries) {
    return buildAssignmentHours(readEntryRecords(computedEntries));
}

void applyCategoryCreditAdjustments(Json& byAssignment, std::span<const EntryRecord> computedEntries,
                                    const Json& dailyCredits) {
    adjustCategoryCreditOfDays(byAssignment, DayRecords(computedEntries), dailyCredits);
}

void applyCategoryCreditAdjustments(Json& byAssignment, const Json& computedEntries, const Json& dailyCredits) {
    applyCategoryCreditAdjustments(byAssignment, readEntryRecords(computedEntries), dailyCredits);
}

double plannedAbsenceHoursForMonth(const RecordFacts& facts, std::span<const EntryRecord> computedEntries) {
    // A set, so that two absence entries on one date bring in the contract hours of that date
    // once.
    std::set<std::string_view> dates;
    for (const EntryRecord& entry : computedEntries) {
        if (entry.has(&AssignmentInfo::absence)) dates.insert(entry.date);
    }
    double hours = 0;
    for (const std::string_view date : dates) {
        // A vacation day on a school day is already in the plan hours.
        if (!isAccountingDate(facts, date) || scheduleHoursForDate(facts, date) > 0) continue;
        hours += dailyContractHours(facts, date);
    }
    return hours;
}

double plannedAbsenceHoursForMonth(const RecordFacts& facts, const Json& computedEntries) {
    return plannedAbsenceHoursForMonth(facts, readEntryRecords(computedEntries));
}


Json countAbsenceDays(const RecordFacts& facts, std::span<const EntryRecord> computedEntries) {
    return absenceDaysOfDays(facts, DayRecords(computedEntries));
}

Json countAbsenceDays(const RecordFacts& facts, const Json& computedEntries) {
    return countAbsenceDays(facts, readEntryRecords(computedEntries));
}

namespace {
// The number of distinct dates of the entries that pass `test`.
template <typename Test>
int countDates(std::span<const EntryRecord> entries, Test test) {
    // Holds views of the entries' dates, which is enough here because just the number leaves the
    // function.
    std::set<std::string_view> dates;
    for (const EntryRecord& entry : entries) {
        if (test(entry)) dates.insert(entry.date);
    }
    return static_cast<int>(dates.size());
}
}  // namespace

int countStudentAbsenceDays(std::span<const EntryRecord> computedEntries) {
    return countDates(computedEntries,
                      [](const EntryRecord& entry) { return entry.has(&AssignmentInfo::studentAbsence); });
}

int countStudentAbsenceDays(const Json& computedEntries) {
    return countStudentAbsenceDays(readEntryRecords(computedEntries));
}

int countValidTimedAssignmentDays(std::span<const EntryRecord> computedEntries, std::string_view assignment) {
    return countDates(computedEntries, [&](const EntryRecord& entry) {
        // Compares the name as text, so it also works for names outside the table. Entries marked
        // as excluded or without a valid range do not make their date count.
        return entry.assignmentName == assignment && !entry.excluded && entry.range;
    });
}

int countValidTimedAssignmentDays(const Json& computedEntries, std::string_view assignment) {
    return countValidTimedAssignmentDays(readEntryRecords(computedEntries), assignment);
}

// ---- Snapshots ----

bool isValidSnapshotEntry(const Json& entry) {
    // Date and assignment are required; texts and numbers in the two lists below may be missing,
    // but if present they must have the right type.
    if (!entry.is_object() || !isValidDate(member(entry, "date"))) return false;
    if (!entry.contains("assignment") || !entry["assignment"].is_string()) return false;
    for (const char* key : {"from", "to", "activity", "note"}) {
        if (!absentOr(entry, key, isText)) return false;
    }
    for (const char* key : {"grossMinutes", "grossHours", "pauseMinutes", "hours"}) {
        if (!absentOr(entry, key, isNonNegativeNumber)) return false;
    }
    return true;
}

bool isValidSnapshotDailyCredit(const Json& credit, const std::vector<std::string>& dates) {
    if (!credit.is_object() || !isValidDate(member(credit, "date"))) return false;
    // Reading the text by reference relies on the check above, which has established that the
    // member exists and is a string.
    const std::string& date = credit["date"].get_ref<const std::string&>();
    // A credit for a date outside the month makes the snapshot incomplete.
    if (std::find(dates.begin(), dates.end(), date) == dates.end()) return false;
    // The rounded figures are required, while the raw ones below are optional, so snapshots
    // without raw figures remain readable.
    for (const char* key : {"plannedHours", "creditedHours", "planExtendingHours", "planActualDifferenceHours",
                            "studentAbsenceHours"}) {
        if (!isNonNegativeNumber(member(credit, key))) return false;
    }
    for (const char* key : {"plannedHoursRaw", "creditedHoursRaw", "planExtendingHoursRaw",
                            "planActualDifferenceHoursRaw", "studentAbsenceHoursRaw"}) {
        if (!absentOr(credit, key, isNonNegativeNumber)) return false;
    }
    return member(credit, "mode").is_string();
}

bool isValidSnapshotPlanDay(const Json& planDay) {
    if (!planDay.is_object() || !isNonNegativeNumber(member(planDay, "hours"))) return false;
    for (const char* key : {"from", "to", "special"}) {
        if (!absentOr(planDay, key, isText)) return false;
    }
    return absentOr(planDay, "pauseMinutes", isNonNegativeNumber);
}

// Decides whether a closed month is read from its snapshot or calculated anew. One failing test is
// enough to discard the stored figures in favour of a live calculation, so a stricter test here
// can change what closed months show.
bool closedSnapshotIsComplete(const Json& value) {
    if (!value.is_object()) return false;
    if (!isNonEmptyText(member(value, "key")) || !isNonEmptyText(member(value, "label"))) return false;
    if (!isInteger(member(value, "year")) || !isInteger(member(value, "month"))) return false;
    if (!absentOr(value, "calculationVersion", isWholeNumber)) return false;
    for (const char* key : {"contractHoursPerWeek", "contractTargetHours", "schedulePlanHours", "plannedAbsenceHours",
                            "planHours", "targetHours", "actualHours", "paidPlusHours", "planActualDifferenceHours",
                            "studentAbsenceHours", "substitutionHours"}) {
        if (!isNonNegativeNumber(member(value, key))) return false;
    }
    // The balance is the one required hour figure that may be negative; those in the list above
    // may not.
    if (!isFiniteNumber(member(value, "monthSaldo"))) return false;
    if (!isWholeNumber(member(value, "studentAbsenceDays")) || !isWholeNumber(member(value, "substitutionDays")))
        return false;
    // May be missing, because computeLiveMonth does not write it; closing adds it, as does
    // ensureClosedMonthSnapshots.
    if (!absentOr(value, "cumulativeSaldo", isFiniteNumber)) return false;

    const Json& hoursVariants = member(value, "contractHoursPerWeekVariants");
    // The variant lists are optional: anything but a list is passed over, while a list with a
    // wrong element fails the snapshot.
    if (hoursVariants.is_array()) {
        for (const auto& hours : hoursVariants) {
            if (!isFiniteNumber(hours)) return false;
        }
    }
    const Json& weekdayVariants = member(value, "workWeekdayVariants");
    if (weekdayVariants.is_array()) {
        for (const auto& weekdays : weekdayVariants) {
            if (!weekdays.is_array()) return false;
            for (const auto& day : weekdays) {
                // Weekdays have to lie between 1 and 5: [1, 3, 5] passes, and [1, 6] makes the
                // snapshot incomplete.
                if (!isInteger(day) || day.get<double>() < 1 || day.get<double>() > 5) return false;
            }
        }
    }

    const Json& datesValue = member(value, "dates");
    if (!datesValue.is_array() || datesValue.empty()) return false;
    // Comes before the direct reads by key further down, which need these members to exist;
    // indexing a constant record with an absent key is not defined.
    for (const char* key : {"accountingDates", "entries", "dailyCredits", "warnings"}) {
        if (!member(value, key).is_array()) return false;
    }
    std::vector<std::string> dates;
    for (const auto& date : datesValue) {
        if (!isValidDate(date)) return false;
        dates.push_back(date.get<std::string>());
    }
    const Json& accountingDates = value["accountingDates"];
    for (const auto& date : accountingDates) {
        if (!isValidDate(date)) return false;
        if (std::find(dates.begin(), dates.end(), date.get<std::string>()) == dates.end()) return false;
    }
    // The target is a sum over the accounting dates, so a positive target without any such date
    // contradicts itself.
    if (value["contractTargetHours"].get<double>() > 0 && accountingDates.empty()) return false;

    for (const auto& entry : value["entries"]) {
        if (!isValidSnapshotEntry(entry)) return false;
    }
    const Json& credits = value["dailyCredits"];
    for (const auto& credit : credits) {
        if (!isValidSnapshotDailyCredit(credit, dates)) return false;
    }
    // A month without entries has credits as well, one per date, so an empty or shortened list
    // does not pass.
    if (credits.size() != dates.size()) return false;
    for (const auto& warning : value["warnings"]) {
        if (!warning.is_string()) return false;
    }

    const Json& planByDate = member(value, "planByDate");
    if (!planByDate.is_object()) return false;
    for (const auto& [date, planDay] : planByDate.items()) {
        if (!isValidIsoDate(date) || !isValidSnapshotPlanDay(planDay)) return false;
    }
    // Extra plan days with a valid date are tolerated, but no date of the month may lack one.
    for (const auto& date : dates) {
        if (!planByDate.contains(date)) return false;
    }

    const Json& byAssignment = member(value, "byAssignment");
    if (!byAssignment.is_object()) return false;
    // Ties the snapshots to the current table: a name added to ASSIGNMENTS makes stored snapshots
    // without it incomplete, and their months are then calculated live.
    for (const auto& info : ASSIGNMENTS) {
        if (!byAssignment.contains(std::string(info.name))) return false;
    }
    for (const auto& [name, hours] : byAssignment.items()) {
        if (!isNonNegativeNumber(hours)) return false;
    }

    const Json& absenceDays = member(value, "absenceDays");
    if (!absenceDays.is_object()) return false;
    for (const char* key : {"urlaub", "urlaubFlexibel", "regeneration", "sonderurlaub", "krank", "kindKrank"}) {
        if (!absenceDays.contains(key)) return false;
    }
    for (const auto& [key, count] : absenceDays.items()) {
        if (!isWholeNumber(count)) return false;
    }
    return true;
}

Json buildHeaderSnapshot(const Json& profile) {
    std::string studentNames;
    const Json& students = member(profile, "students");
    if (students.is_array()) {
        for (const auto& student : students) {
            std::string name = trimmedText(member(student, "name"));
            if (name.empty()) continue;
            studentNames += (studentNames.empty() ? "" : ", ") + name;
        }
    }
    // The single "studentName" is used when the list is missing, empty or holds blank names alone.
    if (studentNames.empty()) studentNames = textOf(member(profile, "studentName"));
    return {{"firstName", textOf(member(profile, "firstName"))},
            {"lastName", textOf(member(profile, "lastName"))},
            {"personnelNumber", textOf(member(profile, "personnelNumber"))},
            {"studentNames", studentNames}};
}

Json buildCalendarSnapshot(const RecordFacts& facts) {
    const Json& state = facts.state();
    // Returns a copy, so that the snapshot keeps the calendar as it was when the lists in the
    // state change later. Anything but a list is stored as an empty one.
    auto listOf = [&](const char* key) {
        const Json& list = member(state, key);
        return list.is_array() ? list : Json::array();
    };
    return {{"vacations", listOf("vacations")}, {"holidays", listOf("holidays")}};
}

// Works in three steps whose order matters: complete the missing snapshots from the unchanged
// state, write them in, then fill in the running balances, which read those snapshots.
void ensureClosedMonthSnapshots(Json& state, std::string_view today) {
    if (!state.is_object() || !member(state, "monthSettings").is_object()) return;
    std::vector<std::string> closedKeys;
    for (const auto& month : MONTH_SEQUENCE) {
        if (monthIsClosed(state, month.key)) closedKeys.emplace_back(month.key);
    }
    if (closedKeys.empty()) return;
    // Missing parts are derived from the record as it stands and written in afterwards, so the facts
    // never see the record change under them.
    std::vector<std::pair<std::string, Json>> completed;
    {
        const RecordFacts facts(state);
        for (const std::string& key : closedKeys) {
            const Json& stored = member(settingsOf(state, key), "closedSnapshot");
            const bool complete = closedSnapshotIsComplete(stored);
            if (complete && stored.contains("headerSnapshot") && stored.contains("calendarSnapshot")) continue;
            // A complete snapshot keeps its stored figures and merely gains the missing header or
            // calendar; an incomplete one is replaced by figures calculated from the current
            // records.
            Json snapshot = complete ? stored : computeLiveMonth(facts, key, today, true);
            if (!snapshot.contains("headerSnapshot")) {
                snapshot["headerSnapshot"] = buildHeaderSnapshot(member(state, "profile"));
            }
            if (!snapshot.contains("calendarSnapshot")) snapshot["calendarSnapshot"] = buildCalendarSnapshot(facts);
            completed.emplace_back(key, std::move(snapshot));
        }
    }
    for (auto& [key, snapshot] : completed) state["monthSettings"][key]["closedSnapshot"] = std::move(snapshot);
    // The running figures read the snapshots just completed; they are needed up to the last closed month only.
    const std::vector<OverviewRow> overview = computeOverviewRows(state, today, closedKeys.back());
    for (const std::string& key : closedKeys) {
        Json& snapshot = state["monthSettings"][key]["closedSnapshot"];
        // A balance that is already stored is left as it is. Earlier months come first in the
        // overview, so a filled-in balance carries on from the frozen ones before it.
        if (!snapshot.contains("cumulativeSaldo")) snapshot["cumulativeSaldo"] = jsNumber(cumulativeSaldoFor(overview, snapshot));
    }
}

// ---- Closing order ----

std::vector<std::string> earlierOpenMonthKeys(const RecordFacts& facts, std::string_view monthKey) {
    const Json& state = facts.state();
    std::vector<std::string> keys;
    auto index = monthIndex(monthKey);
    // An unknown month has no earlier ones, so it holds nothing back.
    if (!index) return keys;
    const auto firstStart = firstContractStartDate(facts);
    for (std::size_t i = 0; i < *index; ++i) {
        const std::string key(MONTH_SEQUENCE[i].key);
        if (monthIsClosed(state, key)) continue;
        // A month over before the first contract has nothing to close.
        if (firstStart && monthEndDate(state, key) < *firstStart) continue;
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> laterClosedMonthKeys(const RecordFacts& facts, std::string_view monthKey) {
    const Json& state = facts.state();
    std::vector<std::string> keys;
    auto index = monthIndex(monthKey);
    if (!index) return keys;
    for (std::size_t i = *index + 1; i < MONTH_SEQUENCE.size(); ++i) {
        const std::string key(MONTH_SEQUENCE[i].key);
        if (monthIsClosed(state, key)) keys.push_back(key);
    }
    return keys;
}

bool isMonthReadOnly(const RecordFacts& facts, std::string_view monthKey) {
    const Json& state = facts.state();
    // An open month before a closed one is locked too: its balance has already gone into the later
    // month's frozen total, which a change here would no longer reach.
    return monthIsClosed(state, monthKey) || !laterClosedMonthKeys(facts, monthKey).empty();
}

Json toJson(const MonthSettingsChange& change) {
    Json result = {{"accepted", change.accepted}, {"refusal", change.refusal}, {"errors", change.errors}};
    // Settings are null for a refused change, so a reader can tell them from an accepted empty
    // record.
    result["settings"] = change.settings.is_null() ? Json() : change.settings;
    return result;
}

MonthSettingsChange closeMonth(const RecordFacts& facts, std::string_view monthKey, std::string_view today,
                               std::string_view now) {
    // The tests run in a fixed order and the first that fails sets the refusal: vacation calendar,
    // end of the month, earlier open months, blocking errors. `accepted` is set at the very end,
    // and the caller has to store the returned settings for the month to be closed.
    const Json& state = facts.state();
    MonthSettingsChange change;
    const MonthMeta meta = getMonthMeta(state, monthKey);
    const int year = schoolYearStartOf(state);
    if (!hasVacationCalendarForSchoolYear(Json(year), state)) {
        change.refusal = "Monat kann nicht gesperrt werden: Für " + std::to_string(year) + "/" +
                         std::to_string(year + 1) +
                         " ist kein vollständiger Ferienkalender hinterlegt. Bitte in den Stammdaten einen "
                         "vollständigen Ferien-iCal importieren oder das Schuljahr deaktivieren.";
        return change;
    }
    const std::string lastDay = monthEndDate(state, meta.key);
    // The last day has to be over. For a month ending on 2026-09-30, closing is refused on that
    // day and possible from 2026-10-01.
    if (!(std::string(today) > lastDay)) {
        change.refusal = "Monat kann noch nicht gesperrt werden: " + monthLabel(meta) + " endet erst am " +
                         formatDate(lastDay) + ".";
        return change;
    }
    const auto earlier = earlierOpenMonthKeys(facts, meta.key);
    if (!earlier.empty()) {
        change.refusal = "Monat kann noch nicht gesperrt werden. Zuerst die vorherigen Monate abschließen: " +
                         joinLabels(state, earlier) + ".";
        return change;
    }
    // The live figures, even if a stored snapshot exists: closing freezes what holds now.
    Json month = computeLiveMonth(facts, meta.key, today, true);
    std::vector<std::string> warnings;
    for (const auto& warning : month["warnings"]) warnings.push_back(warning.get<std::string>());
    // Errors alone block the closing; warnings and notices remain in the snapshot's list. This
    // refusal also hands out the single messages in `errors`.
    change.errors = blockingMonthErrors(warnings);
    if (!change.errors.empty()) {
        change.refusal = "Monat kann nicht gesperrt werden: " +
                         countText(std::to_string(change.errors.size()), "Fehler muss", "Fehler müssen") +
                         " zuerst korrigiert werden.";
        return change;
    }
    // Freezes the balance including the carry-over from the earlier months. From now on
    // RunningFigures continues from this number instead of adding the month up again.
    month["cumulativeSaldo"] = jsNumber(cumulativeSaldoFor(computeOverviewRows(facts, today, meta.key), month));
    month["headerSnapshot"] = buildHeaderSnapshot(member(state, "profile"));
    month["calendarSnapshot"] = buildCalendarSnapshot(facts);

    const Json& current = settingsOf(state, meta.key);
    // Starts from a copy of the present settings, so that keys not touched here are kept.
    change.settings = current.is_object() ? current : Json::object();
    if (!change.settings.contains("paidPlusHours")) change.settings["paidPlusHours"] = 0;
    change.settings["closed"] = true;
    change.settings["closedAt"] = std::string(now);
    change.settings["closedSnapshot"] = std::move(month);
    change.accepted = true;
    return change;
}

MonthSettingsChange reopenMonth(const RecordFacts& facts, std::string_view monthKey) {
    const Json& state = facts.state();
    MonthSettingsChange change;
    const MonthMeta meta = getMonthMeta(state, monthKey);
    // Months are reopened from the latest backwards, since a later frozen balance rests on this
    // month's figures.
    const auto later = laterClosedMonthKeys(facts, meta.key);
    if (!later.empty()) {
        change.refusal = "Monat kann nicht entsperrt werden, solange spätere Monate abgeschlossen sind: " +
                         joinLabels(state, later) + ". Zuerst die späteren Monate rückwärts entsperren.";
        return change;
    }
    const Json& current = settingsOf(state, meta.key);
    change.settings = current.is_object() ? current : Json::object();
    change.settings["closed"] = false;
    change.settings["closedAt"] = "";
    // Without the snapshot the month is calculated from the current records again, and a later
    // closing builds a fresh one. Other settings, such as "paidPlusHours", stay.
    change.settings.erase("closedSnapshot");
    change.accepted = true;
    return change;
}

}  // namespace arvelo
