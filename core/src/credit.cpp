/*
 * Turns time entries into credited working hours in three stages. computeEntry gives a single
 * entry its gross minutes and hours; applyAutomaticDailyBreaks then groups entries by date and
 * takes the breaks still owed out of the breakable work; computeDayCredit weighs one day's entries
 * against the schedule and picks a single crediting mode. The stages hand data on through JSON
 * fields such as hours and excludedFromAccounting, so they must run in that order. Schedule,
 * holidays and contract facts come from RecordFacts, which is passed by const reference. Interval
 * arithmetic is done in whole minutes, credit in fractional hours.
 */
#include "arvelo/credit.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "arvelo/assignments.hpp"
#include "arvelo/contracts.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/schedule.hpp"
#include "record_facts.hpp"

namespace arvelo {
namespace {

constexpr double TWELVE_HOURS = 12;
constexpr int EXISTING_BREAK_GAP = 15;  // a shorter gap is no break

// Yields 0 when timeRangeOf finds no range, so callers treat an entry without usable times like
// one of zero length.
int grossMinutesOf(const Json& entry) {
    auto range = timeRangeOf(entry);
    return range ? range->end - range->start : 0;
}

// Must hold before scheduleHours is read as a double; NaN and infinity are refused so they cannot
// spread into the day's sums.
bool hasFiniteScheduleHours(const Json& entry) {
    const Json& hours = member(entry, "scheduleHours");
    return hours.is_number() && std::isfinite(hours.get<double>());
}

// Only a value equal to JSON true excludes an entry. computeEntry writes this flag, so the later
// stages depend on its having run.
bool isExcluded(const Json& entry) { return member(entry, "excludedFromAccounting") == Json(true); }

double hoursOf(const Json& entry) { return finiteNumber(member(entry, "hours")); }


}  // namespace

// ---- Accounting dates and sickness ----

bool isAccountingDate(const RecordFacts& facts, std::string_view date) {
    // The date must be valid before the later checks look it up. A weekday that is not a regular
    // workday still counts when the schedule plans hours on it.
    if (!isValidIsoDate(date) || isWeekend(date)) return false;
    if (!isWithinAccountingSchoolYear(facts, date) || isBeforeFirstContractStart(facts, date)) return false;
    if (facts.isHoliday(date)) return false;
    return isRegularWorkday(facts, date) || scheduleHoursForDate(facts, date) > 0;
}

double sicknessCreditHoursForDate(const RecordFacts& facts, std::string_view date) {
    // Planned hours win even on a vacation date, because they are returned before the vacation
    // check. Without a plan, the daily contract hours apply on accounting dates and 0 elsewhere.
    double planned = scheduleHoursForDate(facts, date);
    if (planned > 0) return planned;
    if (facts.isVacation(date)) return 0;
    return isAccountingDate(facts, date) ? dailyContractHours(facts, date) : 0;
}

// ---- Stage 1 ----

Json computeEntry(const Json& entry, const RecordFacts& facts) {
    // Starts from a copy, so fields not set below survive. Input that is not an object becomes an
    // empty object. The 6 reserved extra places match the six fields written at the end.
    Json computed = entry.is_object() ? entry : Json::object();
    reserveFields(computed, computed.size() + 6);
    std::string_view assignment = assignmentOf(entry);
    const std::optional<Assignment> id = assignmentIdOf(entry);
    std::string date(entryDate(entry));

    int gross = grossMinutesOf(entry);
    // The time span is only the default. The rules below run in sequence and each may overwrite
    // hours, so a later match wins over an earlier one; moving one changes the result for entries
    // that match several.
    double hours = gross / 60.0;

    if (isAutomaticScheduleEntry(entry) && hasFiniteScheduleHours(entry)) {
        hours = member(entry, "scheduleHours").get<double>();
    }
    // An absence is worth a day's contract hours whatever times were entered, and nothing on a
    // date that does not count for accounting.
    if (hasFlag(assignment, &AssignmentInfo::absence)) {
        hours = isAccountingDate(facts, date) ? dailyContractHours(facts, date) : 0;
    }
    if (hasFlag(assignment, &AssignmentInfo::workerSick)) hours = sicknessCreditHoursForDate(facts, date);
    // With neither time set, the trip counts 12 hours. With times, 08:00 to 22:00 is 840 minutes
    // or 14 hours, capped at 12. With only one time there is no range, so gross is 0 and so are
    // the hours.
    if (id == Assignment::ClassTrip) {
        if (isNotSet(member(entry, "from")) && isNotSet(member(entry, "to"))) {
            hours = TWELVE_HOURS;
        } else if (gross > 0) {
            hours = std::min(gross / 60.0, TWELVE_HOURS);
        } else {
            hours = 0;
        }
    }
    if (id == Assignment::Overnight) hours = TWELVE_HOURS;

    // Comes last so that an exclusion overrides every rule above. Gross minutes and hours keep the
    // entered span; only the credited hours drop to 0.
    std::string reason = entryAccountingExclusionReason(facts, date);
    if (!reason.empty()) hours = 0;

    computed["grossMinutes"] = gross;
    computed["grossHours"] = jsNumber(gross / 60.0);
    computed["pauseMinutes"] = jsNumber(nonNegativeNumber(member(entry, "pauseMinutes")));
    computed["hours"] = jsNumber(hours);
    computed["excludedFromAccounting"] = !reason.empty();
    computed["accountingExclusionReason"] = reason;
    return computed;
}

// ---- Stage 2 ----

bool isBreakableWorkEntry(const Json& entry) {
    if (!entry.is_object() || isExcluded(entry)) return false;
    // Such an entry takes its hours from scheduleHours, not from its times. Were it breakable,
    // stage 2 would overwrite them with gross time less the pause.
    if (isAutomaticScheduleEntry(entry) && hasFiniteScheduleHours(entry)) return false;
    if (grossMinutesOf(entry) <= 0) return false;
    std::string_view assignment = assignmentOf(entry);
    const AssignmentInfo* info = findAssignment(assignment);
    if (info == nullptr) return true;  // unknown or empty assignment with times still is work time
    return !(info->absence || info->studentAbsence || info->workerSick || info->noAutomaticBreak);
}

// Sorts timed entries and joins them into work phases, then derives the break owed from the phases
// and from the whole day. Indexes in order and members refer to the array passed in, so the same
// array must go to allocateBreakMinutes. Entries without a range are left out.
DayBreak breakDetailsForEntries(const Json& entries) {
    DayBreak details;
    std::vector<std::pair<std::size_t, Interval>> timed;
    if (entries.is_array()) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (auto range = timeRangeOf(entries[i])) timed.emplace_back(i, *range);
        }
    }
    // Ordering by start lets one pass build the phases, since a new range can only touch the
    // latest phase. The stable sort keeps entries with identical times in input order, which makes
    // the later allocation repeatable.
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) {
        if (a.second.start != b.second.start) return a.second.start < b.second.start;
        return a.second.end < b.second.end;
    });

    for (const auto& [index, range] : timed) {
        details.order.push_back(index);
        // With ranges 480–600 and 610–700 the gap is 10, so they form one phase 480–700 of 220
        // minutes and the gap counts as work. A gap of exactly 15 starts a new phase and is added
        // to the existing break.
        if (details.phases.empty() || range.start - details.phases.back().end >= EXISTING_BREAK_GAP) {
            if (!details.phases.empty()) details.existingBreakMinutes += range.start - details.phases.back().end;
            details.phases.push_back(WorkPhase{range.start, range.end, 0, {}});
        } else {
            // The maximum matters for nested ranges: 480–600 followed by 500–550 must not pull the
            // phase end back to 550.
            details.phases.back().end = std::max(details.phases.back().end, range.end);
        }
        details.phases.back().members.push_back(index);
    }

    for (WorkPhase& phase : details.phases) {
        int length = phase.end - phase.start;
        phase.timingBreakMinutes = legalBreakMinutes(length);
        details.grossMinutes += length;
        details.timingBreakMinutes += phase.timingBreakMinutes;
    }
    // Breaks already taken reduce the day's requirement but not what a single phase owes, hence
    // the larger of the two. If the day requires 45, 30 were taken and the phases owe 0, 15 is
    // automatic; if one phase owes 30, it is 30.
    details.requiredBreakMinutes = legalBreakMinutes(details.grossMinutes);
    int deficit = std::max(0, details.requiredBreakMinutes - details.existingBreakMinutes);
    details.automaticBreakMinutes = std::max(deficit, details.timingBreakMinutes);
    return details;
}

// Takes minutes from the last member backwards, never more than an entry's remaining gross time,
// and returns how many it placed. With members of 60 and 20 minutes and 30 to place, the last
// gives 20 and the first 10. The sum falls short when there is no room. allocated accumulates
// across calls.
int allocateBreakMinutesWithinEntries(const Json& entries, const std::vector<std::size_t>& members, int minutes,
                                      std::vector<int>& allocated) {
    std::size_t count = entries.is_array() ? entries.size() : 0;
    if (allocated.size() < count) allocated.resize(count, 0);
    int remaining = std::max(0, minutes);
    for (auto it = members.rbegin(); it != members.rend() && remaining > 0; ++it) {
        if (*it >= count) continue;
        int room = std::max(0, grossMinutesOf(entries[*it]) - allocated[*it]);
        int given = std::min(remaining, room);
        allocated[*it] += given;
        remaining -= given;
    }
    return std::max(0, minutes) - remaining;
}

std::vector<int> allocateBreakMinutes(const Json& entries, const DayBreak& details) {
    std::vector<int> allocated(entries.is_array() ? entries.size() : 0, 0);
    int spread = 0;
    // A phase's own break first, so a long phase is never "covered" by a gap elsewhere in the day.
    for (const WorkPhase& phase : details.phases) {
        spread += allocateBreakMinutesWithinEntries(entries, phase.members, phase.timingBreakMinutes, allocated);
    }
    // Only what the phases have not absorbed is spread over the day, latest entry first. With 45
    // automatic minutes and 30 already placed, 15 remain. The shared allocated vector keeps an
    // entry from giving the same minutes twice.
    allocateBreakMinutesWithinEntries(entries, details.order, std::max(0, details.automaticBreakMinutes - spread),
                                      allocated);
    return allocated;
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

// Breakable entries are copied into their own array, so position k there belongs to breaking[k] in
// the result. Their pause and hours are replaced, while the other entries keep theirs. Every
// object entry gets the dayBreak record, unless nothing is breakable, in which case the list
// returns without one.
Json applyAutomaticBreaksForDay(const Json& entries) {
    Json result = listOf(entries);
    std::vector<std::size_t> breaking;
    Json breakingEntries = Json::array();
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (isBreakableWorkEntry(result[i])) {
            breaking.push_back(i);
            breakingEntries.push_back(result[i]);
        }
    }
    if (breaking.empty()) return result;

    DayBreak details = breakDetailsForEntries(breakingEntries);
    std::vector<int> allocated = allocateBreakMinutes(breakingEntries, details);
    for (std::size_t k = 0; k < breaking.size(); ++k) {
        Json& entry = result[breaking[k]];
        int gross = grossMinutesOf(entry);
        entry["pauseMinutes"] = allocated[k];
        // Recomputed from gross time rather than from the old hours, so a repeated run does not
        // deduct the break a second time.
        entry["hours"] = jsNumber(std::max(0, gross - allocated[k]) / 60.0);
    }
    Json record = dayBreakRecord(details);
    for (Json& entry : result) {
        if (entry.is_object()) entry["dayBreak"] = record;
    }
    return result;
}

// Breaks are owed per day, so entries are grouped by date first. Groups keep the order in which
// dates first appear, which can move entries: dates A, B, A come back as A, A, B.
Json applyAutomaticDailyBreaks(const Json& entries) {
    std::vector<std::string> dates;
    std::vector<Json> groups;
    for (const Json& entry : listOf(entries)) {
        std::string date(entryDate(entry));
        auto found = std::find(dates.begin(), dates.end(), date);
        if (found == dates.end()) {
            dates.push_back(date);
            groups.push_back(Json::array());
            // push_back may reallocate and invalidate the iterator, so it is set anew. dates and
            // groups grow together and share the same index.
            found = dates.end() - 1;
        }
        groups[static_cast<std::size_t>(found - dates.begin())].push_back(entry);
    }
    Json result = Json::array();
    for (const Json& group : groups) {
        for (const Json& entry : applyAutomaticBreaksForDay(group)) result.push_back(entry);
    }
    return result;
}

// ---- Intervals ----

int intervalMinutes(const std::vector<Interval>& intervals) {
    // Merging first keeps overlapping intervals from being counted twice.
    int total = 0;
    for (const Interval& interval : mergeIntervals(intervals)) total += interval.end - interval.start;
    return total;
}

int existingBreakMinutesForIntervals(const std::vector<Interval>& intervals) {
    std::vector<Interval> merged = mergeIntervals(intervals);
    int total = 0;
    for (std::size_t i = 1; i < merged.size(); ++i) {
        int gap = merged[i].start - merged[i - 1].end;
        if (gap >= EXISTING_BREAK_GAP) total += gap;
    }
    return total;
}

// Cuts each blocker out of the pieces left by the ones before it. 480–720 less 540–600 leaves
// 480–540 and 600–720. A blocker that only touches a piece at its edge removes nothing, and one
// that covers it removes it whole.
std::vector<Interval> subtractIntervals(const std::vector<Interval>& intervals,
                                        const std::vector<Interval>& blockers) {
    std::vector<Interval> mergedBlockers = mergeIntervals(blockers);
    std::vector<Interval> result;
    for (const Interval& interval : mergeIntervals(intervals)) {
        std::vector<Interval> pieces{interval};
        for (const Interval& blocker : mergedBlockers) {
            std::vector<Interval> next;
            for (const Interval& piece : pieces) {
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

double combinedPlanSpanHours(const RecordFacts& facts, std::string_view date, const Json& entries) {
    std::vector<int> points;
    for (const Json& entry : listOf(entries)) {
        if (!hasAssignment(entry, Assignment::SchoolDeviation)) continue;
        if (auto range = timeRangeOf(entry)) {
            points.push_back(range->start);
            points.push_back(range->end);
        }
    }
    if (points.empty()) return 0;
    const Json& slot = facts.scheduleSlot(date);
    if (slot.is_object()) {
        for (const char* key : {"from", "to"}) {
            if (auto minutes = timeToMinutes(member(slot, key))) points.push_back(*minutes);
        }
    }
    auto [low, high] = std::minmax_element(points.begin(), points.end());
    int span = *high - *low;
    if (span <= 0) return 0;
    return (span - legalBreakMinutes(span)) / 60.0;
}

// Credits the planned hours plus work lying outside the plan, less any further break the longer
// day needs. Returns nullopt without a plan or without timed direct or training work, which sends
// computeDayCredit to its plain comparison of plan and actual.
std::optional<double> combinedPlanAndDirectCreditHours(const RecordFacts& facts, std::string_view date,
                                                       const Json& entries) {
    std::vector<Interval> plan = mergeIntervals(scheduleWorkIntervalsForDate(facts, date));
    if (plan.empty()) return std::nullopt;

    // Rounding instead of truncating keeps a product that lands just under a whole minute from
    // losing that minute.
    int plannedMinutes = static_cast<int>(std::lround(scheduleHoursForDate(facts, date) * 60));
    int planGross = intervalMinutes(plan);
    int planBreak = std::max(0, planGross - plannedMinutes);
    // The part of the plan's break that is deducted without showing as a gap in the plan.
    int opaquePlanBreak = std::max(0, planBreak - existingBreakMinutesForIntervals(plan));

    std::vector<Interval> direct;
    std::vector<Interval> school;
    for (const Json& entry : listOf(entries)) {
        if (isExcluded(entry)) continue;
        auto range = timeRangeOf(entry);
        if (!range) continue;
        const std::optional<Assignment> id = assignmentIdOf(entry);
        if (isDirectOrTraining(assignmentOf(entry))) {
            direct.push_back(*range);
        } else if ((id == Assignment::SchoolAssistance || id == Assignment::SchoolDeviation) &&
                   !isAutomaticScheduleEntry(entry)) {
            school.push_back(*range);
        }
    }
    if (direct.empty()) return std::nullopt;

    std::vector<Interval> worked = school;
    worked.insert(worked.end(), direct.begin(), direct.end());
    // Work inside the plan is already paid by plannedMinutes, so only the part outside it is
    // added.
    std::vector<Interval> extra = subtractIntervals(worked, plan);

    std::vector<Interval> combined = plan;
    combined.insert(combined.end(), extra.begin(), extra.end());
    std::vector<Interval> united = mergeIntervals(combined);
    int unionMinutes = intervalMinutes(united);
    BreakDetails breaks = breakDetailsForMergedIntervals(united, unionMinutes);
    // Example: plan 08:00–13:00 with 4.5 planned hours hides a 30-minute break, and direct work
    // 12:00–15:00 adds 120 minutes. If the united day needs 30 automatic minutes, the plan has
    // already covered them, and 270 + 120 gives 6.5 hours.
    double additionalBreak = std::max(0.0, breaks.automaticBreakMinutes - opaquePlanBreak);

    return std::max(0.0, plannedMinutes + intervalMinutes(extra) - additionalBreak) / 60.0;
}

namespace {

// Timed "Vertretung" entries that count: their hours summed, and whether there is any.
std::pair<double, bool> enteredSubstitution(const Json& entries) {
    double sum = 0;
    bool any = false;
    for (const Json& entry : listOf(entries)) {
        if (!hasAssignment(entry, Assignment::Substitution) || isExcluded(entry) || !timeRangeOf(entry)) continue;
        sum += hoursOf(entry);
        any = true;
    }
    return {sum, any};
}

}  // namespace

// A single timed entry is enough to return at least the planned hours, even if its own hours are
// 0. computeDayCredit differs: it needs a nonzero sum.
double substitutionHoursForDay(const RecordFacts& facts, std::string_view date, const Json& entries) {
    auto [sum, any] = enteredSubstitution(entries);
    if (!any) return 0;
    return std::max(scheduleHoursForDate(facts, date), sum);
}

// ---- Stage 3 ----

Json computeDayCredit(const RecordFacts& facts, std::string_view date, const Json& entries) {
    // Expects entries of one date that have been through the first two stages, since it sums their
    // hours field as it stands.
    const Json& list = listOf(entries);
    const double planned = scheduleHoursForDate(facts, date);

    auto any = [&](auto predicate) { return std::any_of(list.begin(), list.end(), predicate); };
    auto named = [](Assignment assignment) {
        return [assignment](const Json& entry) { return hasAssignment(entry, assignment); };
    };
    auto sumWhere = [&](auto predicate) {
        double sum = 0;
        for (const Json& entry : list) {
            if (predicate(entry)) sum += hoursOf(entry);
        }
        return sum;
    };
    // Keeps "no such entry" apart from "largest is 0", which the sickness rule below relies on.
    // Absences use the largest value, not the sum, so two absence entries of 8 hours still credit
    // 8.
    auto largestWhere = [&](auto predicate) -> std::optional<double> {
        std::optional<double> largest;
        for (const Json& entry : list) {
            if (predicate(entry)) largest = std::max(largest.value_or(hoursOf(entry)), hoursOf(entry));
        }
        return largest;
    };
    auto flagged = [](bool AssignmentInfo::*flag) {
        return [flag](const Json& entry) { return hasFlag(assignmentOf(entry), flag); };
    };

    const bool sick = hasSickEntry(list);
    const double baseDirect = sumWhere(flagged(&AssignmentInfo::direct));

    // A sick day is not a vacation day: vacation taken then is given back, not credited.
    double paidAbsence = largestWhere([&](const Json& entry) {
                             const std::optional<Assignment> id = assignmentIdOf(entry);
                             if (!id || !infoOf(*id).absence) return false;
                             return !(sick && isVacationDay(id));
                         }).value_or(0);
    std::optional<double> sickHours = largestWhere(flagged(&AssignmentInfo::workerSick));
    double sickness = sickHours.value_or(0);
    // A sick entry that carries 0 hours falls back to the credit worked out from the schedule or
    // contract.
    if (sickHours && *sickHours == 0) sickness = sicknessCreditHoursForDate(facts, date);
    const double absence = std::max(paidAbsence, sickness);

    const double classTrip = std::min(largestWhere(named(Assignment::ClassTrip)).value_or(0), TWELVE_HOURS);
    const double overnight = std::min(largestWhere(named(Assignment::Overnight)).value_or(0), TWELVE_HOURS);

    const bool planReplacingEntry = any(flagged(&AssignmentInfo::planReplacing));
    const double replacing = sumWhere(named(Assignment::AssistantDeviation)) + sumWhere(named(Assignment::ClassTripDeparture));
    const double school = sumWhere(named(Assignment::SchoolAssistance)) + sumWhere(named(Assignment::SchoolDeviation));

    const double enteredSubstitutionHours = enteredSubstitution(list).first;
    const double substitutionCredit = enteredSubstitutionHours == 0 ? 0 : std::max(planned, enteredSubstitutionHours);

    const double extension = combinedPlanSpanHours(facts, date, list);
    const double deviation = sumWhere(named(Assignment::SchoolDeviation));
    const bool studentAbsent = any(flagged(&AssignmentInfo::studentAbsence));

    // Training alone replaces the school day; beside other work it is further work on top of the plan.
    const double training = sumWhere(named(Assignment::Training));
    // Example: with 5 planned hours, 3 hours of training alone credit 3. Beside direct work,
    // training moves into direct instead, so its hours are counted in exactly one of the two sums.
    const bool trainingReplacesPlan = training > 0 && baseDirect == 0 && enteredSubstitutionHours == 0 &&
                                      school == 0 && absence == 0 && extension == 0 && !studentAbsent;
    const double direct = baseDirect + (trainingReplacesPlan ? 0 : training);
    const double planReplacing = replacing + (trainingReplacesPlan ? training : 0);

    // This and studentAbsenceHours are only reported; neither feeds the credited hours. An
    // extension of 7 with 3 deviation hours gives 4.
    const double planActualDifference = extension > 0 ? std::max(0.0, extension - deviation) : 0;
    const double studentAbsenceHours = studentAbsent && school == 0 && planReplacing == 0 ? planned : 0;
    const bool workEvidence = any([](const Json& entry) { return isActualWorkEntry(entry); });
    const std::optional<double> unionHours = combinedPlanAndDirectCreditHours(facts, date, list);

    // The first matching branch decides, so the order is the precedence. Absence comes first: 8
    // absence hours beside 3 worked hours credit 8, not 11. If nothing matches, the day stays at 0
    // with mode "empty", even when hours were planned.
    double credited = 0;
    std::string mode = "empty";
    if (absence > 0) {
        credited = absence, mode = "absence";
    } else if (any(named(Assignment::ClassTrip))) {
        credited = classTrip, mode = "actual-replaces-plan";
    } else if (any(named(Assignment::Overnight))) {
        // Class trip and overnight hours stand alone here; direct work on the same day is not
        // added.
        credited = overnight, mode = "actual-replaces-plan";
    } else if (planReplacing > 0 || planReplacingEntry) {
        // The entry alone triggers this branch, so one with 0 hours still displaces the plan and
        // leaves only the direct hours.
        credited = planReplacing + direct, mode = "actual-replaces-plan";
    } else if (studentAbsent && substitutionCredit > 0) {
        credited = substitutionCredit + direct, mode = "student-absence-substitution";
    } else if (studentAbsent) {
        // Example: 5 planned, 3 school and 2 direct hours credit 7, since the plan outweighs the
        // school hours and direct work goes on top.
        credited = std::max(planned, school) + direct, mode = "student-absence";
    } else if (substitutionCredit > 0) {
        credited = substitutionCredit + direct, mode = "substitution";
    } else if (extension > 0) {
        credited = std::max(planned, extension) + direct, mode = "school-plus-plan";
    } else if (workEvidence && !unionHours) {
        credited = std::max(planned, school) + direct, mode = "max-plan-actual";
    } else if (workEvidence) {
        // The union already holds the direct work; adding it again would count it twice.
        credited = std::max(planned, *unionHours), mode = "plan-plus-direct-union";
    }

    Json record = Json::object();
    // Twelve places: date, mode, and a raw and a rounded field for each of the five figures.
    reserveFields(record, 12);
    appendField(record, "date", std::string(date));
    // The raw value is stored beside the rounded one, so further sums can use it without piling up
    // rounding errors.
    auto put = [&record](const std::string& key, double value) {
        appendField(record, key + "Raw", jsNumber(value));
        appendField(record, key, jsNumber(round2(value)));
    };
    put("plannedHours", planned);
    put("creditedHours", credited);
    put("planExtendingHours", extension);
    put("planActualDifferenceHours", planActualDifference);
    put("studentAbsenceHours", studentAbsenceHours);
    appendField(record, "mode", mode);
    return record;
}

}  // namespace arvelo
