/*
 * Derives from a school year's record how much vacation is used, which days the BV rules expect
 * and which of those are missing, and can enter the missing days. effectiveVacationUsage reads the
 * entries first; planVacation then spends the entitlement rule by rule, and deriveVacationStatus
 * sets the two side by side. The generators work on a copy of the state in school-year normal
 * form, and persistEntries turns it into the stored form as the last step. Dates are ISO text
 * throughout, so comparing strings compares days.
 */
#include "arvelo/vacation.hpp"

#include "arvelo/credit.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>

#include "arvelo/assignments.hpp"
#include "arvelo/contracts.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/months.hpp"
#include "arvelo/numbers.hpp"
#include "arvelo/schedule.hpp"
#include "vacation_facts.hpp"

namespace arvelo {
namespace {

// Taken from the assignment info rather than spelled out, so generated entries carry the same name
// that lookups by assignment use.
const std::string_view VACATION = infoOf(Assignment::Vacation).name;

std::string dateOf(const Json& entry) { return textOrEmpty(member(entry, "date")); }

Json dateList(const std::vector<std::string>& dates) { return Json(dates); }

// The offset counts from the year in which the school year starts: for 2024, an offset of 1 with
// month 2 and day 3 gives 2025-02-03.
std::string schoolYearDay(int year, const SchoolYearDay& day) {
    return isoDate(year + day.yearOffset, day.month, day.day);
}

// Every entry of the school year in normal form, month by month.
template <typename Visit>
void forEachEntry(const Json& entries, Visit visit) {
    // A month whose value is no array is passed over, so a visitor is called with list items
    // alone.
    for (const auto& [key, list] : entries.items()) {
        if (!list.is_array()) continue;
        for (const Json& entry : list) visit(entry);
    }
}

// The visitor gets references into `months`. effectiveVacationUsage keeps their addresses, which
// is sound as long as the grouped entries stay in place.
template <typename Visit>
void forEachEntry(const std::vector<MonthEntries>& months, Visit visit) {
    for (const MonthEntries& month : months) {
        for (const EntryRecord& entry : month.entries) visit(entry);
    }
}

// Keeps the order of `dates`, so a sorted list stays sorted after the removal.
std::vector<std::string> without(const std::vector<std::string>& dates, const std::set<std::string>& removed) {
    std::vector<std::string> result;
    for (const std::string& date : dates) {
        if (!removed.count(date)) result.push_back(date);
    }
    return result;
}

std::set<std::string> asSet(const std::vector<std::string>& dates) { return {dates.begin(), dates.end()}; }

// Whole vacation days: a fractional entitlement never plans a started day.
// More days than an int holds are more than any list has.
int wholeDays(double days) {
    // The small addend catches rounding: 2.9999999999 counts as 3, while 2.5 still gives 2. Zero,
    // negative values and NaN fail the comparison and give 0.
    return days > 0 ? toInteger<int>(std::floor(days + 1e-9)).value_or(std::numeric_limits<int>::max()) : 0;
}

// Both lists run parallel to BV_VACATION_RULES: index i belongs to rule i, and
// deriveVacationStatus relies on that when it pairs them again.
struct Plan {
    // Empty for a rule whose window holds no vacation block; its expected list is then empty too.
    std::vector<std::optional<std::vector<std::string>>> blocks;  // per rule
    std::vector<std::vector<std::string>> expected;               // per rule
};

// Steps 2 to 4 of the status. Sick dates are skipped only for the status, not for the default plan,
// which also stops as soon as nothing remains.
Plan planVacation(const RecordFacts& facts, const VacationUsage& usage, bool skipSickDates) {
    Plan plan;
    auto blocks = vacationBlocksForSchoolYear(facts);
    // Flexible days draw on the same entitlement, so they come off before the rules get their
    // share: 30 days with 2 flexible ones leave 28. The floor at 0 keeps an overdrawn entitlement
    // from turning into a negative count.
    double remaining =
        std::max(0.0, vacationEntitlement(facts) - static_cast<double>(usage.flexibleConsumedDates.size()));
    // Static, so the reference below has a set to bind to without copying the sick dates.
    static const std::set<std::string> none;
    const std::set<std::string>& excluded = skipSickDates ? usage.sickDates : none;
    for (const VacationRule& rule : BV_VACATION_RULES) {
        auto block = vacationGroupForRule(facts, rule, blocks);
        // A negative number of days in a rule means all that is left. Other rules take their fixed
        // number, capped by the remainder.
        double wanted = rule.days < 0 ? remaining : std::min<double>(rule.days, remaining);
        std::vector<std::string> expected;
        // With nothing remaining, the wanted count is 0 and firstVacationWorkdays returns an empty
        // list, so both kinds of call agree there.
        if (block && (skipSickDates || remaining > 0)) {
            expected = firstVacationWorkdays(*block, wholeDays(wanted), facts, excluded);
        }
        // Takes off the days found, not the days wanted. If 28 remain and a rule wants 10 but its
        // block offers 6, then 22 go on to the next rule, so the order of the rules decides who is
        // served first.
        remaining = std::max(0.0, remaining - static_cast<double>(expected.size()));
        plan.blocks.push_back(std::move(block));
        plan.expected.push_back(std::move(expected));
    }
    return plan;
}

bool monthIsClosed(const Json& state, const std::string& key) {
    // Just the boolean true closes a month; a number or a text such as "true" leaves it open.
    return member(member(member(state, "monthSettings"), key), "closed") == Json(true);
}

// Stable, so several entries of one date keep their order among themselves.
void sortByDate(Json& list) {
    std::vector<Json> items(list.begin(), list.end());
    std::stable_sort(items.begin(), items.end(), [](const Json& a, const Json& b) { return dateOf(a) < dateOf(b); });
    list = Json(std::move(items));
}

// A copy of the state whose entries are in normal form.
Json workingCopy(const Json& state) {
    // A state that is no object is replaced by an empty one, because setting a key on, say, an
    // array would throw.
    Json copy = state.is_object() ? state : Json::object();
    copy["entries"] = normalizeEntriesForSchoolYear(copy);
    return copy;
}

// The stored form of generated entries.
void persistEntries(Json& state, IdSource& ids) {
    // Normalizes once more, since entries were added after workingCopy did so. Call it last: the
    // steps before it look months up in the school-year form.
    state["entries"] = normalizePersistedEntries(normalizeEntriesForSchoolYear(state), ids);
}

// An entry of another assignment than school assistance: no times, marked as entered for the vacation plan.
Json vacationEntry(std::string_view date, std::string_view assignment, IdSource& ids) {
    // Without a slot the entry has no times. The note is set for whatever assignment is passed, so
    // defaultEntry marks other assignments the same way.
    Json entry = createEntry(date, assignment, std::nullopt, ids);
    entry["note"] = std::string(BV_VACATION_NOTE);
    return entry;
}

// Enters the missing vacation into a working copy; the entries stay in school-year normal form.
GeneratedEntries enterMissingVacation(Json copy, IdSource& ids) {
    GeneratedEntries result;
    // Computed once before anything is added. The result is a JSON value of its own, so changing
    // `copy` in the loop does not change the list being walked.
    Json status = computeVacationRuleStatus(copy);
    // A date counts as taken by an entry of whatever assignment. New dates join the set as well,
    // so a date that two rules miss is entered once.
    std::set<std::string> occupied;
    forEachEntry(copy["entries"], [&](const Json& entry) { occupied.insert(dateOf(entry)); });
    const int year = schoolYearStartOf(copy);
    for (const Json& rule : status["rules"]) {
        for (const Json& item : rule["missingDates"]) {
            std::string date = textOrEmpty(item);
            if (occupied.count(date)) continue;
            auto key = monthKeyForDate(date, year);
            // A date without a month key in this school year, or in a closed month, stays missing
            // and is not counted as created.
            if (!key || monthIsClosed(copy, *key)) continue;
            Json& list = copy["entries"][*key];
            // Looking up an absent month creates a null value, which has to become an array before
            // something can be appended.
            if (!list.is_array()) list = Json::array();
            list.push_back(vacationEntry(date, VACATION, ids));
            sortByDate(list);
            occupied.insert(date);
            result.dates.push_back(date);
            ++result.created;
        }
    }
    result.state = std::move(copy);
    return result;
}

// Ids are trimmed here and in createdDatesFromEntries, so stray blanks do not make a known entry
// look new. A value that is no object gives an empty set.
std::set<std::string> entryIds(const Json& entries) {
    std::set<std::string> ids;
    if (entries.is_object()) forEachEntry(entries, [&](const Json& entry) { ids.insert(trimmedText(member(entry, "id"))); });
    return ids;
}

}  // namespace

Json toJson(const RuleSource& source) {
    return {{"label", std::string(source.label)}, {"rule", std::string(source.rule)}};
}

double vacationEntitlement(const RecordFacts& facts) {
    const Json& state = facts.state();
    // May be fractional. It stays a double here and is cut to whole days by wholeDays, where dates
    // are picked.
    return nonNegativeNumber(member(member(state, "profile"), "vacationDays"));
}

VacationUsage effectiveVacationUsage(const RecordFacts& facts) {
    const Json& state = facts.state();
    VacationUsage usage;
    const int year = schoolYearStartOf(state);
    // The sick days first, then the vacation days they cancel.
    std::vector<const EntryRecord*> vacationEntries;
    // A sick entry may stand behind the vacation entry of the same date, so the vacation entries
    // are set aside and judged after the whole year has been read.
    forEachEntry(facts.groupedEntries(), [&](const EntryRecord& entry) {
        if (entry.assignment == Assignment::Sick) usage.sickDates.emplace(entry.date);
        if (isVacationDay(entry.assignment)) vacationEntries.push_back(&entry);
    });
    std::set<std::string> regular;
    std::set<std::string> flexible;
    std::map<std::string, bool, std::less<>> accounting;  // memo: the plan lookup behind it is not cheap
    for (const EntryRecord* entry : vacationEntries) {
        const std::string date(entry->date);
        // A sick day uses up no vacation, whatever the order or number of entries on that date.
        if (usage.sickDates.count(date) || !isWithinSchoolYear(date, year)) continue;
        auto found = accounting.find(date);
        // A date with two vacation entries is looked up once; the second entry finds the stored
        // answer.
        if (found == accounting.end()) found = accounting.emplace(date, isAccountingDate(facts, date)).first;
        if (!found->second) continue;
        (entry->assignment == Assignment::Vacation ? regular : flexible).insert(date);
    }
    usage.regularDates.assign(regular.begin(), regular.end());
    usage.flexibleDates.assign(flexible.begin(), flexible.end());
    // A date entered as both regular and flexible vacation costs one day. With regular {A} and
    // flexible {A, B}, the flexible list stays {A, B}, the consumed one is {B} and the used one is
    // {A, B}.
    usage.flexibleConsumedDates = without(usage.flexibleDates, regular);
    usage.flexibleOutsideVacationDates = usage.flexibleDates;
    std::erase_if(usage.flexibleOutsideVacationDates, [&](const std::string& date) { return facts.isVacation(date); });
    // Built through a set, so the used dates are sorted and free of duplicates.
    // deriveVacationStatus needs that order to tell which days come after the entitlement is
    // spent.
    std::set<std::string> used = regular;
    used.insert(flexible.begin(), flexible.end());
    usage.usedDates.assign(used.begin(), used.end());
    return usage;
}

Json toJson(const VacationUsage& usage) {
    return {{"sickDates", Json(usage.sickDates)},
            {"regularDates", dateList(usage.regularDates)},
            {"flexibleDates", dateList(usage.flexibleDates)},
            {"flexibleConsumedDates", dateList(usage.flexibleConsumedDates)},
            {"flexibleOutsideVacationDates", dateList(usage.flexibleOutsideVacationDates)},
            {"usedDates", dateList(usage.usedDates)}};
}

std::vector<std::vector<std::string>> vacationBlocksForSchoolYear(const RecordFacts& facts) {
    const Json& state = facts.state();
    const int year = schoolYearStartOf(state);
    // The record's vacations may span many years; blocks wholly before or after this one are passed over.
    const std::string first = isoDate(year, 8, 1);
    // A wide frame of thirteen months, used for quick skipping only; isWithinSchoolYear makes the
    // actual decision below.
    const std::string last = isoDate(year + 1, 8, 31);
    std::vector<std::vector<std::string>> blocks;
    for (const auto& block : facts.vacationDateBlocks()) {
        // Comparing the first and last date is enough because a block lists its dates in ascending
        // order.
        if (block.empty() || block.back() < first || block.front() > last) continue;
        bool inYear = std::any_of(block.begin(), block.end(),
                                  [&](const std::string& date) { return isWithinSchoolYear(date, year); });
        // The block is kept whole, even where it reaches beyond the school year.
        // firstVacationWorkdays drops the outside dates later.
        if (inYear) blocks.push_back(block);
    }
    return blocks;
}

std::vector<std::string> firstVacationWorkdays(const std::vector<std::string>& block, int count,
                                               const RecordFacts& facts, const std::set<std::string>& excluded) {
    const Json& state = facts.state();
    std::vector<std::string> result;
    // Needed up front: the loop tests the size after adding a date, so a count of 0 would still
    // yield one.
    if (count <= 0) return result;
    const int year = schoolYearStartOf(state);
    for (const std::string& date : block) {
        if (!isWithinSchoolYear(date, year) || isBeforeFirstContractStart(facts, date)) continue;
        // Dates that cost no vacation are passed over without using up the count. For a Monday to
        // Friday week with a holiday on Wednesday, a count of 3 gives Monday, Tuesday and
        // Thursday.
        if (!isRegularWorkday(facts, date) || facts.isHoliday(date) || excluded.count(date)) continue;
        result.push_back(date);
        if (static_cast<int>(result.size()) >= count) break;
    }
    return result;
}

// Returns a pointer into the rule table, or null for an unknown kind.
const VacationRule* findVacationRule(std::string_view kind) {
    for (const VacationRule& rule : BV_VACATION_RULES) {
        if (rule.kind == kind) return &rule;
    }
    return nullptr;
}

std::optional<std::vector<std::string>> vacationGroupForRule(const RecordFacts& facts, const VacationRule& rule,
                                                             const std::vector<std::vector<std::string>>& blocks) {
    const Json& state = facts.state();
    const int year = schoolYearStartOf(state);
    const std::string windowStart = schoolYearDay(year, rule.windowStart);
    const std::string windowEnd = schoolYearDay(year, rule.windowEnd);
    const std::vector<std::string>* best = nullptr;
    std::size_t bestWorkdays = 0;
    for (const auto& block : blocks) {
        // The first day of a block decides, with both window ends included. A block that starts
        // before the window is not taken, even if it reaches into it.
        if (block.empty() || block.front() < windowStart || block.front() > windowEnd) continue;
        // The 99 stands for "all": it is a cap above what an ordinary block holds. Sick dates are
        // not passed, so being ill does not change which block a rule gets.
        std::size_t workdays = firstVacationWorkdays(block, 99, facts).size();
        // More workdays win, then more dates, then the earlier start. Of two blocks with 5
        // workdays each, one of 9 dates beats one of 7.
        bool better = !best || workdays > bestWorkdays ||
                      (workdays == bestWorkdays && (block.size() > best->size() ||
                                                    (block.size() == best->size() && block.front() < best->front())));
        if (better) {
            best = &block;
            bestWorkdays = workdays;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

VacationRuleResult vacationRuleResult(const VacationRule& rule, std::vector<std::string> expected,
                                      const std::optional<std::vector<std::string>>& block,
                                      const VacationUsage& usage) {
    VacationRuleResult result;
    // Keeps the address, so the rule has to outlive the result; deriveVacationStatus passes
    // entries of the rule table.
    result.rule = &rule;
    if (block) {
        const std::set<std::string> blockDates = asSet(*block);
        // Regular vacation alone can fulfil a rule; flexible days inside the block do not count
        // towards it.
        for (const std::string& date : usage.regularDates) {
            if (blockDates.count(date)) result.actualDates.push_back(date);
        }
    }
    result.missingDates = without(expected, asSet(result.actualDates));
    // Days beyond the expected ones are displaced only while expected ones are missing. Expected
    // Monday and Tuesday, entered Tuesday and Wednesday: Monday is missing, Wednesday is displaced
    // and the status is "abweichend".
    if (!result.missingDates.empty()) result.displacedDates = without(result.actualDates, asSet(expected));
    result.status = "ok";
    if (!expected.empty() && !result.missingDates.empty()) {
        result.status = result.actualDates.empty() ? "missing" : "abweichend";
    }
    // Moved last, since the steps above still read it.
    result.expectedDates = std::move(expected);
    return result;
}

Json toJson(const VacationRuleResult& result) {
    return {{"kind", std::string(result.rule->kind)},
            {"label", std::string(result.rule->label)},
            {"status", std::string(result.status)},
            {"expectedDates", dateList(result.expectedDates)},
            {"actualDates", dateList(result.actualDates)},
            {"missingDates", dateList(result.missingDates)},
            {"displacedDates", dateList(result.displacedDates)}};
}

Json buildVacationRuleStatus(const VacationRule& rule, const std::vector<std::string>& expected,
                             const std::optional<std::vector<std::string>>& block, const VacationUsage& usage) {
    return toJson(vacationRuleResult(rule, expected, block, usage));
}

Json computeVacationRuleStatus(const RecordFacts& facts) { return toJson(facts.vacationStatus()); }

std::shared_ptr<const VacationStatus> deriveVacationStatus(const RecordFacts& facts) {
    auto status = std::make_shared<VacationStatus>();
    VacationStatus& result = *status;
    result.usage = effectiveVacationUsage(facts);
    const VacationUsage& usage = result.usage;
    // Sick dates are skipped here, so a sick day at the start of a block shifts the expected days
    // to later workdays instead of being reported as missing.
    Plan plan = planVacation(facts, usage, true);

    for (std::size_t index = 0; index < BV_VACATION_RULES.size(); ++index) {
        // Copied into the joined list before the same vector is moved into the rule's result.
        result.expectedDates.insert(result.expectedDates.end(), plan.expected[index].begin(),
                                    plan.expected[index].end());
        VacationRuleResult rule =
            vacationRuleResult(BV_VACATION_RULES[index], std::move(plan.expected[index]), plan.blocks[index], usage);
        result.missingDates.insert(result.missingDates.end(), rule.missingDates.begin(), rule.missingDates.end());
        result.rules.push_back(std::move(rule));
    }
    // The lists were joined in rule order, so they are sorted for readers of the whole year. The
    // missing dates stay in rule order.
    std::sort(result.expectedDates.begin(), result.expectedDates.end());
    result.nonBvVacationDates = without(usage.regularDates, asSet(result.expectedDates));

    const double entitlement = vacationEntitlement(facts);
    result.overbookedTotal = std::max(0.0, static_cast<double>(usage.usedDates.size()) - entitlement);
    if (result.overbookedTotal > 0) {
        // The earliest used days are covered by the entitlement and the later ones are over it.
        // With 28.5 days and 30 used, the total is 1.5 and the last 2 dates are listed. The
        // minimum keeps the iterator inside the list.
        auto skip = std::min<std::size_t>(usage.usedDates.size(), static_cast<std::size_t>(wholeDays(entitlement)));
        result.overbookedDates.assign(usage.usedDates.begin() + static_cast<std::ptrdiff_t>(skip),
                                      usage.usedDates.end());
    }

    // The absence counters of the month accounting, over the whole year.
    std::set<std::string> regeneration;
    // Sets, so two entries of the same kind on one date count as one day.
    std::set<std::string> specialLeave;
    forEachEntry(facts.groupedEntries(), [&](const EntryRecord& entry) {
        if (entry.assignment != Assignment::RegenerationDay && entry.assignment != Assignment::SpecialLeave) return;
        if (!isAccountingDate(facts, entry.date)) return;
        (entry.assignment == Assignment::RegenerationDay ? regeneration : specialLeave).emplace(entry.date);
    });
    result.regenerationTotal = regeneration.size();
    result.specialLeaveTotal = specialLeave.size();

    // Overbooking outranks the rules: the status deviates even if no expected day is missing.
    // Otherwise "missing" means that no regular vacation counts at all.
    if (result.overbookedTotal > 0) {
        result.status = "abweichend";
    } else if (result.missingDates.empty()) {
        result.status = "ok";
    } else {
        result.status = usage.regularDates.empty() ? "missing" : "abweichend";
    }
    return status;
}

Json toJson(const VacationStatus& status) {
    const VacationUsage& usage = status.usage;
    Json rules = Json::array();
    for (const VacationRuleResult& rule : status.rules) rules.push_back(toJson(rule));
    Json result = Json::object();
    result["source"] = toJson(BV_RULE_SOURCE);
    result["rules"] = std::move(rules);
    result["expectedDates"] = dateList(status.expectedDates);
    result["actualPlannedDates"] = dateList(usage.regularDates);
    result["nonBvVacationDates"] = dateList(status.nonBvVacationDates);
    result["missingDates"] = dateList(status.missingDates);
    result["expectedTotal"] = status.expectedDates.size();
    result["actualTotal"] = usage.regularDates.size();
    result["missingTotal"] = status.missingDates.size();
    result["flexibleDates"] = dateList(usage.flexibleDates);
    result["flexibleTotal"] = usage.flexibleDates.size();
    result["flexibleOutsideVacationDates"] = dateList(usage.flexibleOutsideVacationDates);
    result["flexibleOutsideVacationTotal"] = usage.flexibleOutsideVacationDates.size();
    result["usedVacationDates"] = dateList(usage.usedDates);
    result["usedTotal"] = usage.usedDates.size();
    // This total can be fractional, unlike the totals taken from list sizes, so it goes through
    // jsNumber.
    result["overbookedTotal"] = jsNumber(status.overbookedTotal);
    result["overbookedDates"] = dateList(status.overbookedDates);
    result["regenerationTotal"] = status.regenerationTotal;
    result["specialLeaveTotal"] = status.specialLeaveTotal;
    result["status"] = std::string(status.status);
    return result;
}

std::vector<std::string> computeDefaultVacationDates(const RecordFacts& facts) {
    // Sick dates are not skipped here, so the default plan stays the same when someone falls ill
    // during it.
    const Plan plan = planVacation(facts, effectiveVacationUsage(facts), false);
    std::set<std::string> dates;
    for (const auto& expected : plan.expected) dates.insert(expected.begin(), expected.end());
    return {dates.begin(), dates.end()};
}

Json toJson(const GeneratedEntries& generated) {
    return {{"state", generated.state}, {"created", generated.created}, {"dates", dateList(generated.dates)}};
}

GeneratedEntries applyMissingBvVacationEntries(const Json& state, IdSource& ids) {
    // The order matters: normalize a copy, enter the days, then bring the result into stored form.
    // The caller's state is not changed.
    GeneratedEntries result = enterMissingVacation(workingCopy(state), ids);
    persistEntries(result.state, ids);
    return result;
}

SuggestOptions suggestOptionsFromJson(const Json& options) {
    SuggestOptions result;
    // Both parts are on by default: just a literal false turns one off, while null or 0 leaves it
    // on.
    result.includeVacation = member(options, "includeVacation") != Json(false);
    result.includeSchoolAssistance = member(options, "includeSchoolAssistance") != Json(false);
    return result;
}

namespace {

// A date without a slot gets an entry without times.
Json scheduleEntry(std::string_view date, const PlanSlot* slot, IdSource& ids) {
    EntrySlot planned = slot ? entrySlotOf(*slot) : EntrySlot{};
    // A slot without hours, or no slot at all, is passed on with 0 hours rather than with none.
    planned.hours = planned.hours.value_or(0);
    Json entry = createEntry(date, SCHOOL_ASSISTANCE, planned, ids);
    entry["note"] = std::string(SCHEDULE_ENTRY_NOTE);
    return entry;
}

}  // namespace

Json defaultEntry(const RecordFacts& facts, std::string_view date, std::string_view assignment, IdSource& ids) {
    if (assignment != SCHOOL_ASSISTANCE) return vacationEntry(date, assignment, ids);
    return scheduleEntry(date, facts.planSlot(date), ids);
}

bool dayBlocksAutomaticSchoolAssistance(const Json& dayEntries) {
    if (!dayEntries.is_array()) return false;
    for (const Json& entry : dayEntries) {
        std::string_view assignment = assignmentOf(entry);
        // School assistance blocks the day whether it was entered by hand or generated, so a
        // second run does not double it.
        if (assignment == SCHOOL_ASSISTANCE) return true;
        // An unknown assignment has no info and does not block; neither does a known one without
        // one of these four flags.
        const AssignmentInfo* info = findAssignment(assignment);
        if (info && (info->absence || info->workerSick || info->studentAbsence || info->planReplacing)) return true;
    }
    return false;
}

bool shouldReplaceAutomaticScheduleEntry(const RecordFacts& facts, const Json& entry) {
    // Entries made by hand end here and are kept, however far they are from the timetable.
    if (!isAutomaticScheduleEntry(entry)) return false;
    const std::string date = dateOf(entry);
    if (facts.isVacation(date) || facts.isHoliday(date)) return true;
    const PlanSlot* slot = facts.planSlot(date);
    if (!slot) return true;
    const Json& from = member(entry, "from");
    const Json& to = member(entry, "to");
    // Times are compared as text in the form minutesToTime writes, so another spelling of the same
    // time counts as outdated.
    if (!from.is_string() || from != minutesToTime(slot->span.start)) return true;
    if (!to.is_string() || to != minutesToTime(slot->span.end)) return true;
    // The hours stored with the entry are preferred; without a finite number there they are worked
    // out from its times and pause.
    const Json& stored = member(entry, "scheduleHours");
    double hours = stored.is_number() && std::isfinite(stored.get<double>())
                       ? stored.get<double>()
                       : durationHours(member(entry, "from"), member(entry, "to"), member(entry, "pauseMinutes"));
    // The tolerance is 18 seconds and absorbs rounding: 4.004 against 4 hours is the same, 4.01 is
    // not.
    return std::fabs(hours - slot->hours) > 0.005;
}

std::vector<std::string> createdDatesFromEntries(const Json& before, const Json& after) {
    const std::set<std::string> known = entryIds(before);
    std::set<std::string> dates;
    if (after.is_object()) {
        forEachEntry(after, [&](const Json& entry) {
            // Goes by id, not by date: a replaced entry with a new id counts as created, even if
            // the date had one before.
            if (!known.count(trimmedText(member(entry, "id")))) dates.insert(dateOf(entry));
        });
    }
    return {dates.begin(), dates.end()};
}

GeneratedEntries generateSuggestedEntries(const Json& state, const SuggestOptions& options, IdSource& ids) {
    Json copy = workingCopy(state);
    int created = 0;
    std::vector<std::string> vacationDates;
    if (options.includeVacation) {
        // Comes first, so the default plan and the month loop below already see the vacation days
        // entered here.
        GeneratedEntries vacation = enterMissingVacation(std::move(copy), ids);
        copy = std::move(vacation.state);
        created = vacation.created;
        vacationDates = std::move(vacation.dates);
    }

    const int year = schoolYearStartOf(copy);
    const bool hasCalendar = hasVacationCalendarForSchoolYear(Json(year), copy);
    const std::set<std::string> planned = asSet(computeDefaultVacationDates(copy));
    // Without a vacation calendar for the year, school assistance is neither added nor replaced,
    // because vacation days could not be told from school days.
    const bool assist = options.includeSchoolAssistance && hasCalendar;

    // The entries are rebuilt aside, so the plan's facts read a record that does not change under them.
    Json entries = std::move(copy["entries"]);
    copy["entries"] = Json::object();
    {
        // The facts live just inside this block and are gone before the finished entries are put
        // back into `copy`.
        const RecordFacts plan(copy);
        for (const MonthRow& row : MONTH_SEQUENCE) {
            const std::string key(row.key);
            // A closed month is left exactly as it is, outdated automatic entries included.
            if (monthIsClosed(copy, key)) continue;
            const Json& current = member(entries, key);

            std::map<std::string, Json> keptByDate;
            Json kept = Json::array();
            if (current.is_array()) {
                for (const Json& entry : current) {
                    // An outdated entry is dropped here even if the date gets no new one further
                    // down.
                    if (assist && shouldReplaceAutomaticScheduleEntry(plan, entry)) continue;
                    kept.push_back(entry);
                    keptByDate[dateOf(entry)].push_back(entry);
                }
            }

            Json generated = Json::array();
            for (const std::string& date : getMonthDates(year + row.yearOffset, row.month)) {
                auto found = keptByDate.find(date);
                const bool hasKept = found != keptByDate.end() && !found->second.empty();
                // A planned vacation date is kept free of school assistance even if it already has
                // an entry. enterMissingVacation passes over occupied dates; if the occupant was
                // an outdated automatic entry dropped above, the vacation is entered here.
                if (options.includeVacation && planned.count(date)) {
                    if (!hasKept) generated.push_back(vacationEntry(date, VACATION, ids));
                    continue;
                }
                if (!assist || plan.isVacation(date) || plan.isHoliday(date)) continue;
                if (hasKept && dayBlocksAutomaticSchoolAssistance(found->second)) continue;
                const PlanSlot* slot = plan.planSlot(date);
                if (!slot) continue;
                // Only one entry per date is generated here, so the generated entries never block themselves.
                generated.push_back(scheduleEntry(date, slot, ids));
            }

            created += static_cast<int>(generated.size());
            // Nothing added and nothing dropped: the month keeps its list untouched.
            if (generated.empty() && kept.size() == (current.is_array() ? current.size() : 0)) continue;
            for (Json& entry : generated) kept.push_back(std::move(entry));
            sortByDate(kept);
            // A month that lost its last entry is removed instead of staying behind as an empty
            // list.
            if (kept.empty()) {
                entries.erase(key);
            } else {
                entries[key] = std::move(kept);
            }
        }
    }
    copy["entries"] = std::move(entries);

    GeneratedEntries result;
    result.created = created;
    std::set<std::string> dates(vacationDates.begin(), vacationDates.end());
    // Runs before persistEntries, so it compares the ids the entries got while they were
    // generated. Dates are distinct, while `created` counts entries.
    for (const std::string& date : createdDatesFromEntries(member(state, "entries"), copy["entries"])) {
        dates.insert(date);
    }
    result.dates.assign(dates.begin(), dates.end());
    persistEntries(copy, ids);
    result.state = std::move(copy);
    return result;
}

}  // namespace arvelo
