/*
 * Turns a day's entries into credited hours in three stages. computeEntry gives an entry its gross
 * time and hours, or zero hours and a reason when its date is outside accounting. The automatic
 * breaks then look at a date's entries together, because gaps between them count as breaks, and
 * rewrite the hours of work entries. dayCreditFor finally weighs those hours against the plan and
 * picks one credit and mode. Stages pass their results on through the entry fields, so they must
 * run in this order.
 */
#include "arvelo/credit.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "arvelo/assignments.hpp"
#include "arvelo/contracts.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/schedule.hpp"

namespace arvelo {
namespace {

constexpr double TWELVE_HOURS = 12;
constexpr int EXISTING_BREAK_GAP = 15;  // a shorter gap is no break

// Keeps one slot per entry, empty where there is no range, so an index means the same entry in
// this list, in the gross minutes and in the allocations.
std::vector<std::optional<Interval>> rangesOf(const Json& entries) {
    std::vector<std::optional<Interval>> ranges;
    for (const Json& entry : listOf(entries)) ranges.push_back(timeRangeOf(entry));
    return ranges;
}

std::vector<int> grossMinutesOf(const Json& entries) {
    std::vector<int> gross;
    for (const std::optional<Interval>& range : rangesOf(entries)) {
        gross.push_back(range ? range->end - range->start : 0);
    }
    return gross;
}

// Joins the ranges into work phases separated by real breaks, then works out the break minutes
// still to be deducted. 08:00 to 12:00 followed by 12:10 to 14:00 is one phase of 360 minutes; a
// second start at 12:15 would make two phases and 15 minutes of existing break.
DayBreak breakDetailsForRanges(const std::vector<std::optional<Interval>>& ranges) {
    DayBreak details;
    // The original index travels with the range, since sorting would otherwise lose which entry it
    // came from.
    std::vector<std::pair<std::size_t, Interval>> timed;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i]) timed.emplace_back(i, *ranges[i]);
    }
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) {
        if (a.second.start != b.second.start) return a.second.start < b.second.start;
        return a.second.end < b.second.end;
    });

    for (const auto& [index, range] : timed) {
        details.order.push_back(index);
        // The gap is measured from the furthest end so far. An overlap makes it negative and the
        // range joins the phase.
        if (details.phases.empty() || range.start - details.phases.back().end >= EXISTING_BREAK_GAP) {
            if (!details.phases.empty()) details.existingBreakMinutes += range.start - details.phases.back().end;
            details.phases.push_back(WorkPhase{range.start, range.end, 0, {}});
        } else {
            // A range lying inside an earlier one must not pull the phase's end back.
            details.phases.back().end = std::max(details.phases.back().end, range.end);
        }
        details.phases.back().members.push_back(index);
    }

    for (WorkPhase& phase : details.phases) {
        int length = phase.end - phase.start;
        phase.timingBreakMinutes = legalBreakMinutes(length);
        // Lengths are taken from the merged phase, so overlapping time counts once and a gap below
        // 15 minutes counts as work: 08:00 to 10:00 and 10:10 to 12:00 give 240 minutes, not 230.
        details.grossMinutes += length;
        details.timingBreakMinutes += phase.timingBreakMinutes;
    }
    details.requiredBreakMinutes = legalBreakMinutes(details.grossMinutes);
    int deficit = std::max(0, details.requiredBreakMinutes - details.existingBreakMinutes);
    // The larger value is taken, not the sum, because a break placed in a phase also serves the
    // day's requirement. With a day deficit of 10 and phase breaks of 30, the deduction is 30.
    details.automaticBreakMinutes = std::max(deficit, details.timingBreakMinutes);
    return details;
}

// Takes the minutes from the last member backwards, never more than an entry has left. With gross
// {120, 20} and 30 minutes, the last entry gives 20 and the first 10. Returns what was placed,
// which falls short of the request if the members run out of time.
int spreadBreakMinutes(const std::vector<int>& gross, const std::vector<std::size_t>& members, int minutes,
                       std::vector<int>& allocated) {
    const std::size_t count = gross.size();
    // Earlier allocations are kept and reduce the room below, so repeated calls can share one
    // list.
    if (allocated.size() < count) allocated.resize(count, 0);
    int remaining = std::max(0, minutes);
    for (auto it = members.rbegin(); it != members.rend() && remaining > 0; ++it) {
        if (*it >= count) continue;
        int room = std::max(0, gross[*it] - allocated[*it]);
        int given = std::min(remaining, room);
        allocated[*it] += given;
        remaining -= given;
    }
    return std::max(0, minutes) - remaining;
}

std::vector<int> allocateBreaks(const std::vector<int>& gross, const DayBreak& details) {
    std::vector<int> allocated(gross.size(), 0);
    int spread = 0;
    // A phase's own break first, so a long phase is never "covered" by a gap elsewhere in the day.
    for (const WorkPhase& phase : details.phases) {
        spread += spreadBreakMinutes(gross, phase.members, phase.timingBreakMinutes, allocated);
    }
    // What the phases did not place, whether from the day's deficit or for lack of room, is spread
    // over the whole day in time order, again from the end.
    spreadBreakMinutes(gross, details.order, std::max(0, details.automaticBreakMinutes - spread), allocated);
    return allocated;
}

// The breaks of one date written into its entries where they stand.
void applyBreaksInPlace(const std::vector<Json*>& day) {
    // Maps positions in the compact lists below back to positions in the day, as entries that take
    // no break are left out of them.
    std::vector<std::size_t> breaking;
    std::vector<std::optional<Interval>> ranges;
    std::vector<int> gross;
    for (std::size_t k = 0; k < day.size(); ++k) {
        const EntryRecord entry = readEntryRecord(*day[k]);
        if (!isBreakableWorkEntry(entry)) continue;
        breaking.push_back(k);
        ranges.push_back(entry.range);
        gross.push_back(entry.grossMinutes());
    }
    // With no work to deduct from, the entries stay untouched and get no dayBreak field either.
    if (breaking.empty()) return;

    const DayBreak details = breakDetailsForRanges(ranges);
    const std::vector<int> allocated = allocateBreaks(gross, details);
    for (std::size_t k = 0; k < breaking.size(); ++k) {
        Json& entry = *day[breaking[k]];
        setField(entry, "pauseMinutes", allocated[k]);
        // Hours are rebuilt from the gross time rather than lowered from their old value, so
        // running this again deducts nothing twice. 480 gross minutes with 30 allocated give 7.5
        // hours.
        setField(entry, "hours", jsNumber(std::max(0, gross[k] - allocated[k]) / 60.0));
    }
    const Json record = dayBreakRecord(details);
    // The day's figures go to all its object entries, including those that took no part in the
    // breaks.
    for (Json* entry : day) {
        if (entry->is_object()) setField(*entry, "dayBreak", record);
    }
}

}  // namespace

// ---- Accounting dates and sickness ----

bool isAccountingDate(const RecordFacts& facts, std::string_view date) {
    if (!isValidIsoDate(date) || isWeekend(date)) return false;
    if (!isWithinAccountingSchoolYear(facts, date) || isBeforeFirstContractStart(facts, date)) return false;
    if (facts.isHoliday(date)) return false;
    return isRegularWorkday(facts, date) || scheduleHoursForDate(facts, date) > 0;
}

double sicknessCreditHoursForDate(const RecordFacts& facts, std::string_view date) {
    double planned = scheduleHoursForDate(facts, date);
    if (planned > 0) return planned;
    // Has to come before the next test, since isAccountingDate lets vacation days through and they
    // would get contract hours.
    if (facts.isVacation(date)) return 0;
    return isAccountingDate(facts, date) ? dailyContractHours(facts, date) : 0;
}

// ---- Stage 1 ----

Json computeEntry(const Json& entry, const RecordFacts& facts) { return computeEntry(readEntryRecord(entry), facts); }

// Starts from the gross time and lets the assignment's rule replace it. The record must come from
// a real entry, because its source is read without a check.
Json computeEntry(const EntryRecord& record, const RecordFacts& facts) {
    const Json& entry = *record.source;
    // Room for the six fields set at the end; the number should follow if fields are added.
    Json computed = copyWithRoom(entry, 6);
    const std::string date(record.date);

    const int gross = record.grossMinutes();
    double hours = gross / 60.0;

    // An automatic entry takes the stored plan hours even when its times would give another
    // figure.
    if (record.automatic && record.scheduleHours) hours = *record.scheduleHours;
    if (record.has(&AssignmentInfo::absence)) {
        // Paid absence is worth a contract day whatever times were entered, but nothing on a date
        // that would not have been worked.
        hours = isAccountingDate(facts, date) ? dailyContractHours(facts, date) : 0;
    }
    if (record.has(&AssignmentInfo::workerSick)) hours = sicknessCreditHoursForDate(facts, date);
    if (record.assignment == Assignment::ClassTrip) {
        // No times at all means a full twelve-hour day. A range is capped at twelve, so 08:00 to
        // 22:00 gives 12 and not 14. Times that form no range give 0.
        if (record.timesUnset) {
            hours = TWELVE_HOURS;
        } else if (gross > 0) {
            hours = std::min(gross / 60.0, TWELVE_HOURS);
        } else {
            hours = 0;
        }
    }
    if (record.assignment == Assignment::Overnight) hours = TWELVE_HOURS;

    std::string reason = entryAccountingExclusionReason(facts, date);
    // Comes after all assignment rules so that none of them can bring hours back on an excluded
    // date. The gross time is still recorded.
    if (!reason.empty()) hours = 0;

    setField(computed, "grossMinutes", gross);
    setField(computed, "grossHours", jsNumber(gross / 60.0));
    setField(computed, "pauseMinutes", jsNumber(nonNegativeNumber(member(entry, "pauseMinutes"))));
    setField(computed, "hours", jsNumber(hours));
    // Must stay before the next line, which moves the reason away.
    setField(computed, "excludedFromAccounting", !reason.empty());
    setField(computed, "accountingExclusionReason", std::move(reason));
    return computed;
}

// ---- Stage 2 ----

bool isBreakableWorkEntry(const EntryRecord& entry) {
    if (!entry.source || !entry.source->is_object() || entry.excluded) return false;
    if (entry.automatic && entry.scheduleHours) return false;
    if (entry.grossMinutes() <= 0) return false;
    if (!entry.assignment) return true;  // unknown or empty assignment with times still is work time
    const AssignmentInfo& info = infoOf(*entry.assignment);
    return !(info.absence || info.studentAbsence || info.workerSick || info.noAutomaticBreak);
}

bool isBreakableWorkEntry(const Json& entry) { return isBreakableWorkEntry(readEntryRecord(entry)); }

DayBreak breakDetailsForEntries(const Json& entries) { return breakDetailsForRanges(rangesOf(entries)); }

// The members are positions in entries, and allocated is added to, so minutes from earlier calls
// count against an entry's room.
int allocateBreakMinutesWithinEntries(const Json& entries, const std::vector<std::size_t>& members, int minutes,
                                      std::vector<int>& allocated) {
    return spreadBreakMinutes(grossMinutesOf(entries), members, minutes, allocated);
}

std::vector<int> allocateBreakMinutes(const Json& entries, const DayBreak& details) {
    return allocateBreaks(grossMinutesOf(entries), details);
}

Json dayBreakRecord(const DayBreak& details) {
    Json record = Json::object();
    record["grossMinutes"] = details.grossMinutes;
    record["requiredBreakMinutes"] = details.requiredBreakMinutes;
    record["existingBreakMinutes"] = details.existingBreakMinutes;
    record["automaticBreakMinutes"] = details.automaticBreakMinutes;
    record["timingBreakMinutes"] = details.timingBreakMinutes;
    return record;
}

// Treats the whole list as one day and does not look at dates; applyAutomaticDailyBreaks splits by
// date. Works on a copy.
Json applyAutomaticBreaksForDay(const Json& entries) {
    Json result = listOf(entries);
    std::vector<Json*> day;
    for (Json& entry : result) day.push_back(&entry);
    applyBreaksInPlace(day);
    return result;
}

// Keeps the order of the entries and changes just their fields. The collected pointers stay valid
// because the array itself does not grow.
void applyAutomaticDailyBreaksInPlace(Json& entries) {
    if (!entries.is_array()) return;
    std::vector<std::pair<std::string_view, std::vector<Json*>>> days;
    for (Json& entry : entries) {
        const std::string_view date = entryDate(entry);
        auto found = std::find_if(days.begin(), days.end(), [&](const auto& day) { return day.first == date; });
        if (found == days.end()) found = days.insert(days.end(), {date, {}});
        found->second.push_back(&entry);
    }
    // Writing starts after the grouping is complete, since the group keys are views into the
    // entries and could go stale once fields are added.
    for (const auto& [date, day] : days) applyBreaksInPlace(day);
}

// Unlike the in-place form, this returns a reordered copy: dates A, B, A come back as A, A, B.
Json applyAutomaticDailyBreaks(const Json& entries) {
    // Grouped by date in order of first appearance, as the breaks are applied.
    std::vector<std::string_view> dates;
    std::vector<std::vector<const Json*>> groups;
    for (const Json& entry : listOf(entries)) {
        const std::string_view date = entryDate(entry);
        auto found = std::find(dates.begin(), dates.end(), date);
        if (found == dates.end()) {
            dates.push_back(date);
            groups.emplace_back();
            found = dates.end() - 1;
        }
        groups[static_cast<std::size_t>(found - dates.begin())].push_back(&entry);
    }
    Json result = Json::array();
    for (const auto& group : groups) {
        for (const Json* entry : group) result.push_back(*entry);
    }
    applyAutomaticDailyBreaksInPlace(result);
    return result;
}

// ---- Intervals ----

int intervalMinutes(const std::vector<Interval>& intervals) {
    int total = 0;
    for (const Interval& interval : mergeIntervals(intervals)) total += interval.end - interval.start;
    return total;
}

// Gaps count in full or not at all: gaps of 10 and 20 minutes give 20. Merging guarantees that
// neighbours in the list are neighbours in time.
int existingBreakMinutesForIntervals(const std::vector<Interval>& intervals) {
    std::vector<Interval> merged = mergeIntervals(intervals);
    int total = 0;
    for (std::size_t i = 1; i < merged.size(); ++i) {
        int gap = merged[i].start - merged[i - 1].end;
        if (gap >= EXISTING_BREAK_GAP) total += gap;
    }
    return total;
}

// Cuts the blockers out one after another, carrying the remaining pieces along. 08:00 to 12:00
// without 09:00 to 10:00 leaves 08:00 to 09:00 and 10:00 to 12:00. A fully covered interval leaves
// nothing.
std::vector<Interval> subtractIntervals(const std::vector<Interval>& intervals,
                                        const std::vector<Interval>& blockers) {
    std::vector<Interval> mergedBlockers = mergeIntervals(blockers);
    std::vector<Interval> result;
    for (const Interval& interval : mergeIntervals(intervals)) {
        std::vector<Interval> pieces{interval};
        for (const Interval& blocker : mergedBlockers) {
            std::vector<Interval> next;
            for (const Interval& piece : pieces) {
                // Touching ends are no overlap, so a blocker ending where a piece starts leaves
                // the piece whole.
                if (blocker.end <= piece.start || blocker.start >= piece.end) {
                    next.push_back(piece);
                    continue;
                }
                if (blocker.start > piece.start) next.push_back({piece.start, blocker.start});
                if (piece.end > blocker.end) next.push_back({blocker.end, piece.end});
            }
            pieces = std::move(next);
        }
        result.insert(result.end(), pieces.begin(), pieces.end());
    }
    return result;
}

// ---- Day figures ----

double combinedPlanSpanHours(const RecordFacts& facts, std::string_view date, std::span<const EntryRecord> entries) {
    std::vector<int> points;
    for (const EntryRecord& entry : entries) {
        if (entry.assignment != Assignment::SchoolDeviation || !entry.range) continue;
        points.push_back(entry.range->start);
        points.push_back(entry.range->end);
    }
    // Checked before the plan is added, so a plan without a timed deviation yields 0 and not its
    // own length.
    if (points.empty()) return 0;
    if (const PlanSlot* slot = facts.planSlot(date)) {
        points.push_back(slot->span.start);
        points.push_back(slot->span.end);
    }
    auto [low, high] = std::minmax_element(points.begin(), points.end());
    int span = *high - *low;
    if (span <= 0) return 0;
    return (span - legalBreakMinutes(span)) / 60.0;
}

double combinedPlanSpanHours(const RecordFacts& facts, std::string_view date, const Json& entries) {
    return combinedPlanSpanHours(facts, date, readEntryRecords(listOf(entries)));
}

// Adds to the planned hours just the work lying outside the plan, so time covered by both is not
// paid twice. Empty when there is no direct work or training with a range, or no plan to unite it
// with; the caller then credits in another way.
std::optional<double> combinedPlanAndDirectCreditHours(const RecordFacts& facts, std::string_view date,
                                                       std::span<const EntryRecord> entries) {
    std::vector<Interval> direct;
    std::vector<Interval> school;
    for (const EntryRecord& entry : entries) {
        if (entry.excluded || !entry.range) continue;
        if (entry.has(&AssignmentInfo::direct) || entry.has(&AssignmentInfo::training)) {
            direct.push_back(*entry.range);
        } else if ((entry.assignment == Assignment::SchoolAssistance ||
                    entry.assignment == Assignment::SchoolDeviation) &&
                   !entry.automatic) {
            school.push_back(*entry.range);
        }
    }
    if (direct.empty()) return std::nullopt;
    std::vector<Interval> plan = mergeIntervals(scheduleWorkIntervalsForDate(facts, date));
    if (plan.empty()) return std::nullopt;

    // Rounded to whole minutes so that it can be compared with the interval lengths, which are
    // integers.
    int plannedMinutes = static_cast<int>(std::lround(scheduleHoursForDate(facts, date) * 60));
    int planGross = intervalMinutes(plan);
    int planBreak = std::max(0, planGross - plannedMinutes);
    // The part of the plan's break that is deducted without showing as a gap in the plan.
    int opaquePlanBreak = std::max(0, planBreak - existingBreakMinutesForIntervals(plan));

    std::vector<Interval> worked = school;
    worked.insert(worked.end(), direct.begin(), direct.end());
    std::vector<Interval> extra = subtractIntervals(worked, plan);

    std::vector<Interval> combined = plan;
    combined.insert(combined.end(), extra.begin(), extra.end());
    std::vector<Interval> united = mergeIntervals(combined);
    int unionMinutes = intervalMinutes(united);
    BreakDetails breaks = breakDetailsForMergedIntervals(united, unionMinutes);
    // The hidden break is already missing from the planned minutes. If the united day needs 45 and
    // 30 are hidden, just 15 more are deducted.
    double additionalBreak = std::max(0.0, breaks.automaticBreakMinutes - opaquePlanBreak);

    // With 330 planned minutes, 120 extra and no additional break, the result is 7.5 hours.
    return std::max(0.0, plannedMinutes + intervalMinutes(extra) - additionalBreak) / 60.0;
}

std::optional<double> combinedPlanAndDirectCreditHours(const RecordFacts& facts, std::string_view date,
                                                       const Json& entries) {
    return combinedPlanAndDirectCreditHours(facts, date, readEntryRecords(listOf(entries)));
}

namespace {

// Timed "Vertretung" entries that count: their hours summed, and whether there is any.
std::pair<double, bool> enteredSubstitution(std::span<const EntryRecord> entries) {
    double sum = 0;
    bool any = false;
    for (const EntryRecord& entry : entries) {
        if (entry.assignment != Assignment::Substitution || entry.excluded || !entry.range) continue;
        sum += entry.hours;
        any = true;
    }
    return {sum, any};
}

}  // namespace

// A substitution is worth at least the plan: 4 entered hours on a day planned with 6 give 6.
// Without a timed entry that counts, the result is 0, not the planned hours.
double substitutionHoursForDay(const RecordFacts& facts, std::string_view date, std::span<const EntryRecord> entries) {
    auto [sum, any] = enteredSubstitution(entries);
    if (!any) return 0;
    return std::max(scheduleHoursForDate(facts, date), sum);
}

double substitutionHoursForDay(const RecordFacts& facts, std::string_view date, const Json& entries) {
    return substitutionHoursForDay(facts, date, readEntryRecords(listOf(entries)));
}

// ---- Stage 3 ----

DayCredit dayCreditFor(const RecordFacts& facts, std::string_view date, std::span<const EntryRecord> list) {
    const double planned = scheduleHoursForDate(facts, date);

    auto any = [&](auto predicate) { return std::any_of(list.begin(), list.end(), predicate); };
    auto named = [](Assignment assignment) {
        return [assignment](const EntryRecord& entry) { return entry.assignment == assignment; };
    };
    auto sumWhere = [&](auto predicate) {
        double sum = 0;
        for (const EntryRecord& entry : list) {
            if (predicate(entry)) sum += entry.hours;
        }
        return sum;
    };
    auto largestWhere = [&](auto predicate) -> std::optional<double> {
        std::optional<double> largest;
        for (const EntryRecord& entry : list) {
            // Begins with the first match rather than 0, so an empty result tells "no such entry"
            // apart from "entries worth 0 hours". The sickness step needs that difference.
            if (predicate(entry)) largest = std::max(largest.value_or(entry.hours), entry.hours);
        }
        return largest;
    };
    auto flagged = [](bool AssignmentInfo::*flag) {
        return [flag](const EntryRecord& entry) { return entry.has(flag); };
    };

    const bool sick = hasSickEntry(list);
    const double baseDirect = sumWhere(flagged(&AssignmentInfo::direct));

    // A sick day is not a vacation day: vacation taken then is given back, not credited.
    double paidAbsence = largestWhere([&](const EntryRecord& entry) {
                             return entry.has(&AssignmentInfo::absence) && !(sick && isVacationDay(entry.assignment));
                         }).value_or(0);
    std::optional<double> sickHours = largestWhere(flagged(&AssignmentInfo::workerSick));
    double sickness = sickHours.value_or(0);
    // A sick entry that brings no hours of its own is valued from the date; hours it does bring
    // are kept.
    if (sickHours && *sickHours == 0) sickness = sicknessCreditHoursForDate(facts, date);
    // A day that is both sick and paid absence is credited once, at the higher value.
    const double absence = std::max(paidAbsence, sickness);

    // The largest entry counts instead of the sum, so two class trip entries on one day do not add
    // up.
    const double classTrip = std::min(largestWhere(named(Assignment::ClassTrip)).value_or(0), TWELVE_HOURS);
    const double overnight = std::min(largestWhere(named(Assignment::Overnight)).value_or(0), TWELVE_HOURS);

    const bool planReplacingEntry = any(flagged(&AssignmentInfo::planReplacing));
    const double replacing = sumWhere(named(Assignment::AssistantDeviation)) + sumWhere(named(Assignment::ClassTripDeparture));
    const double school = sumWhere(named(Assignment::SchoolAssistance)) + sumWhere(named(Assignment::SchoolDeviation));

    const double enteredSubstitutionHours = enteredSubstitution(list).first;
    // Entered hours of 0 give no substitution credit, so such an entry does not bring in the
    // planned hours by itself.
    const double substitutionCredit = enteredSubstitutionHours == 0 ? 0 : std::max(planned, enteredSubstitutionHours);

    const double extension = combinedPlanSpanHours(facts, date, list);
    const double deviation = sumWhere(named(Assignment::SchoolDeviation));
    const bool studentAbsent = any(flagged(&AssignmentInfo::studentAbsence));

    // Training alone replaces the school day; beside other work it is further work on top of the plan.
    const double training = sumWhere(named(Assignment::Training));
    // Six hours of training alone replace a plan of five and credit 6. With two hours of direct
    // work beside it, training joins the direct hours instead and the plan stays.
    const bool trainingReplacesPlan = training > 0 && baseDirect == 0 && enteredSubstitutionHours == 0 &&
                                      school == 0 && absence == 0 && extension == 0 && !studentAbsent;
    const double direct = baseDirect + (trainingReplacesPlan ? 0 : training);
    const double planReplacing = replacing + (trainingReplacesPlan ? training : 0);

    DayCredit credit;
    credit.plannedHours = planned;
    credit.planExtendingHours = extension;
    // The part of the span that the deviation entries do not cover: a span of 7 hours with 5
    // entered leaves 2.
    credit.planActualDifferenceHours = extension > 0 ? std::max(0.0, extension - deviation) : 0;
    // Reported just when neither school work nor plan-replacing hours were entered for the day.
    credit.studentAbsenceHours = studentAbsent && school == 0 && planReplacing == 0 ? planned : 0;
    const bool workEvidence = any([](const EntryRecord& entry) { return isActualWorkEntry(entry); });

    double& credited = credit.creditedHours;
    std::string_view& mode = credit.mode;
    // The order is the ranking. Each later case relies on the earlier ones having failed, so
    // moving one changes which credit wins. An absence worth 0 hours does not stop here.
    if (absence > 0) {
        credited = absence, mode = "absence";
    } else if (any(named(Assignment::ClassTrip))) {
        credited = classTrip, mode = "actual-replaces-plan";
    } else if (any(named(Assignment::Overnight))) {
        credited = overnight, mode = "actual-replaces-plan";
    } else if (planReplacing > 0 || planReplacingEntry) {
        credited = planReplacing + direct, mode = "actual-replaces-plan";
    } else if (studentAbsent && substitutionCredit > 0) {
        credited = substitutionCredit + direct, mode = "student-absence-substitution";
    } else if (studentAbsent) {
        // The student's absence keeps the plan credited, and direct work is added on top.
        credited = std::max(planned, school) + direct, mode = "student-absence";
    } else if (substitutionCredit > 0) {
        credited = substitutionCredit + direct, mode = "substitution";
    } else if (extension > 0) {
        credited = std::max(planned, extension) + direct, mode = "school-plus-plan";
    } else if (workEvidence) {
        if (const std::optional<double> unionHours = combinedPlanAndDirectCreditHours(facts, date, list)) {
            // The union already holds the direct work; adding it again would count it twice.
            credited = std::max(planned, *unionHours), mode = "plan-plus-direct-union";
        } else {
            // Used when there is no plan or no timed direct work to unite: the higher of plan and
            // school hours counts, plus the direct hours.
            credited = std::max(planned, school) + direct, mode = "max-plan-actual";
        }
    }
    return credit;
}

Json toJson(const DayCredit& credit, std::string_view date) {
    Json record = Json::object();
    // The date, five pairs of raw and rounded values and the mode make twelve fields.
    reserveFields(record, 12);
    appendField(record, "date", std::string(date));
    // Stores the unrounded value beside the rounded one, so that sums can build on the raw figures
    // and do not add up rounding errors.
    auto put = [&record](std::string_view rawKey, std::string_view key, double value) {
        appendField(record, rawKey, jsNumber(value));
        appendField(record, key, jsNumber(round2(value)));
    };
    put("plannedHoursRaw", "plannedHours", credit.plannedHours);
    put("creditedHoursRaw", "creditedHours", credit.creditedHours);
    put("planExtendingHoursRaw", "planExtendingHours", credit.planExtendingHours);
    put("planActualDifferenceHoursRaw", "planActualDifferenceHours", credit.planActualDifferenceHours);
    put("studentAbsenceHoursRaw", "studentAbsenceHours", credit.studentAbsenceHours);
    appendField(record, "mode", std::string(credit.mode));
    return record;
}

// Runs the last stage alone: neither computeEntry nor the breaks are applied here, so the entries
// must have been through both.
Json computeDayCredit(const RecordFacts& facts, std::string_view date, const Json& entries) {
    return toJson(dayCreditFor(facts, date, readEntryRecords(listOf(entries))), date);
}

}  // namespace arvelo
