/*
 * Computes facts about a record on first request and keeps them, so repeated questions about the
 * same state cost one derivation. RecordFactsScope decides how long they are kept: the outermost
 * scope for a state creates the cache, nested ones share it, and it disappears when the outermost
 * ends. Cached facts are not refreshed, so the state must stay alive and unchanged while its scope
 * is open.
 */
#include "record_facts.hpp"

#include <vector>

#include "arvelo/dates.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/months.hpp"

namespace arvelo {
namespace {

// The state is identified by address, not content. The facts sit behind a pointer so that they
// stay in place when the vector grows.
struct OpenScope {
    const Json* state;
    std::unique_ptr<RecordFacts> facts;
};

// Single-threaded in the page; one stack per thread natively.
thread_local std::vector<OpenScope> openScopes;

}  // namespace

const std::set<std::string>& RecordFacts::vacations() {
    if (!vacations_) vacations_ = textSet(member(state_, "vacations"));
    return *vacations_;
}

const std::set<std::string>& RecordFacts::holidays() {
    if (!holidays_) holidays_ = textSet(member(state_, "holidays"));
    return *holidays_;
}

const std::string& RecordFacts::summerVacationEnd(int calendarYear) {
    auto found = summerEnds_.find(calendarYear);
    if (found == summerEnds_.end())
        found = summerEnds_.emplace(calendarYear, computeSummerVacationEnd(state_, calendarYear)).first;
    return found->second;
}

const std::string& RecordFacts::accountingStart() {
    // For a school year starting in 2024 this is 1 August 2024.
    if (!accountingStart_) accountingStart_ = isoDate(schoolYearStartOf(state_), 8, 1);
    return *accountingStart_;
}

const std::vector<int>& RecordFacts::regularWorkweekDays(std::string_view date) {
    auto found = workweekDays_.find(date);
    if (found == workweekDays_.end())
        found = workweekDays_.emplace(std::string(date), computeRegularWorkweekDays(state_, date)).first;
    return found->second;
}

const Json& RecordFacts::certificateDays() {
    if (!certificateDays_) certificateDays_ = buildCertificateDays(state_);
    return *certificateDays_;
}

const std::optional<std::string>& RecordFacts::firstContractStart() {
    // The outer optional records that the search ran, so a result of no contract is remembered
    // too.
    if (!firstContractStart_) firstContractStart_ = computeFirstContractStart(state_);
    return *firstContractStart_;
}

const std::vector<MonthEntries>& RecordFacts::groupedEntries() {
    if (!groupedEntries_) groupedEntries_ = groupEntriesForSchoolYear(state_);
    return *groupedEntries_;
}

const std::vector<const Json*>& RecordFacts::monthEntries(std::string_view monthKey) {
    static const std::vector<const Json*> none;
    for (const MonthEntries& month : groupedEntries()) {
        if (month.monthKey == monthKey) return month.entries;
    }
    return none;
}

// Looks up the date first, then its shape. Dates of equal shape share one slot, built from
// whichever date was asked for first, so the shape must cover everything the slot depends on.
const Json& RecordFacts::scheduleSlot(std::string_view date) {
    static const Json none;
    auto found = slots_.find(date);
    if (found != slots_.end()) return *found->second;
    const Json* slot = &none;
    // A school year has a few hundred dates but only a handful of different days.
    if (auto shape = scheduleSlotShape(state_, date)) {
        auto shared = slotsByShape_.find(*shape);
        if (shared == slotsByShape_.end()) shared = slotsByShape_.emplace(*shape, buildScheduleSlot(state_, date)).first;
        slot = &shared->second;
    }
    // Dates without a slot are remembered as well, pointing to the static null value.
    slots_.emplace(std::string(date), slot);
    return *slot;
}

const Json& RecordFacts::vacationRuleStatus() {
    if (!vacationRuleStatus_) vacationRuleStatus_ = deriveVacationRuleStatus(state_);
    return *vacationRuleStatus_;
}

RecordFactsScope::RecordFactsScope(const Json& state) {
    for (auto& scope : openScopes) {
        if (scope.state == &state) {
            facts_ = scope.facts.get();
            return;
        }
    }
    openScopes.push_back({&state, std::make_unique<RecordFacts>(state)});
    facts_ = openScopes.back().facts.get();
    owner_ = true;
}

// Removes the last element, so scopes must end in the reverse order of their creation, as local
// variables do.
RecordFactsScope::~RecordFactsScope() {
    if (owner_) openScopes.pop_back();
}

}  // namespace arvelo
