/*
 * Answers questions about one record and remembers the answers, so that rules which ask date by
 * date need not scan the state again. An accessor fills its cache on the first call, although it
 * is const, and later calls read from there; nothing here empties a cache, so a change to the
 * state after that call goes unnoticed. Accessors build on one another, as the accounting end does
 * on the summer end and the plan slots on the certificate days. Builders receive this object and
 * may ask it further questions, which works as long as no chain leads back to the value being
 * built.
 */
#include "arvelo/facts.hpp"

#include <algorithm>
#include <vector>

#include "arvelo/dates.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/months.hpp"
#include "contracts_facts.hpp"
#include "schedule_facts.hpp"
#include "vacation_facts.hpp"

namespace arvelo {

namespace {

// A sorted list asks one allocation where a set asks one per date; the record may hold thousands.
std::vector<std::string> sortedTexts(const Json& list) {
    std::vector<std::string> texts;
    if (list.is_array()) {
        texts.reserve(list.size());
        for (const Json& item : list) {
            if (item.is_string()) texts.push_back(item.get<std::string>());
        }
    }
    // Sorting has to come first: unique removes just neighbouring repeats, and the binary search
    // in holds needs the order too.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

bool holds(const std::vector<std::string>& sorted, std::string_view text) {
    return std::binary_search(sorted.begin(), sorted.end(), text, std::less<>{});
}

}  // namespace

const std::vector<std::string>& RecordFacts::vacations() const {
    if (!vacations_) vacations_ = sortedTexts(member(state_, "vacations"));
    return *vacations_;
}

const std::vector<std::string>& RecordFacts::holidays() const {
    if (!holidays_) holidays_ = sortedTexts(member(state_, "holidays"));
    return *holidays_;
}

bool RecordFacts::isVacation(std::string_view date) const { return holds(vacations(), date); }

bool RecordFacts::isHoliday(std::string_view date) const { return holds(holidays(), date); }

// Unlike vacations(), which takes over any text, this lets through just valid ISO dates, because
// the grouping has to treat them as days.
const std::vector<std::vector<std::string>>& RecordFacts::vacationDateBlocks() const {
    if (!vacationDateBlocks_) {
        std::vector<std::string> dates;
        const Json& list = member(state_, "vacations");
        if (list.is_array()) {
            for (const Json& item : list) {
                if (isValidIsoDateString(item)) dates.push_back(item.get<std::string>());
            }
        }
        vacationDateBlocks_ = groupContiguousDates(std::move(dates));
    }
    return *vacationDateBlocks_;
}

const std::string& RecordFacts::summerVacationEnd(int calendarYear) const {
    auto found = summerEnds_.find(calendarYear);
    if (found == summerEnds_.end())
        found = summerEnds_.emplace(calendarYear, computeSummerVacationEnd(*this, calendarYear)).first;
    return found->second;
}

const std::string& RecordFacts::accountingStart() const {
    if (!accountingStart_) accountingStart_ = isoDate(schoolYearStartOf(state_), 8, 1);
    return *accountingStart_;
}

// School year 2024 ends in the calendar year 2025, so the summer end asked for is that of 2025.
const std::string& RecordFacts::accountingEnd() const {
    if (!accountingEnd_) accountingEnd_ = summerVacationEnd(schoolYearStartOf(state_) + 1);
    return *accountingEnd_;
}

const std::string& RecordFacts::firstSchoolDay() const {
    if (!firstSchoolDay_) firstSchoolDay_ = computeFirstSchoolDay(*this);
    return *firstSchoolDay_;
}

// Keyed by the period's address and not by its content, so periods have to stay in place while
// this object is in use; null is a key of its own.
const std::vector<int>& RecordFacts::regularWorkweekDays(const Json* contractPeriod) const {
    auto found = workweekDays_.find(contractPeriod);
    if (found == workweekDays_.end())
        found = workweekDays_.emplace(contractPeriod, computeRegularWorkweekDays(*this, contractPeriod)).first;
    return found->second;
}

const std::vector<ContractTerm>& RecordFacts::contractTerms() const {
    if (!contractTerms_) contractTerms_ = buildContractTerms(state_);
    return *contractTerms_;
}

const std::vector<TimetableTerm>& RecordFacts::timetableTerms() const {
    if (!timetableTerms_) timetableTerms_ = buildTimetableTerms(state_);
    return *timetableTerms_;
}

const Json& RecordFacts::certificateDays() const {
    if (!certificateDays_) certificateDays_ = buildCertificateDays(*this);
    return *certificateDays_;
}

// The cache is an optional within an optional: the outer one tells whether the answer was worked
// out, the inner one is empty when there is no start. That way a missing start is remembered too.
const std::optional<std::string>& RecordFacts::firstContractStart() const {
    if (!firstContractStart_) firstContractStart_ = computeFirstContractStart(*this);
    return *firstContractStart_;
}

const std::vector<MonthEntries>& RecordFacts::groupedEntries() const {
    if (!groupedEntries_) groupedEntries_ = groupEntriesForSchoolYear(state_);
    return *groupedEntries_;
}

const std::vector<EntryRecord>& RecordFacts::monthEntries(std::string_view monthKey) const {
    static const std::vector<EntryRecord> none;
    for (const MonthEntries& month : groupedEntries()) {
        if (month.monthKey == monthKey) return month.entries;
    }
    return none;
}

// The slots belong to slotsByShape_, while slots_ maps day numbers to plain pointers into it. Null
// is stored as an answer as well, so a free day is not worked out twice.
const PlanSlot* RecordFacts::planSlot(std::string_view date) const {
    // A date has one text, so its day number keys it; asked hundreds of times a month, it is parsed, not compared.
    const std::optional<Days> day = parseIsoDate(date);
    if (!day) return nullptr;
    const int number = day->time_since_epoch().count();
    auto found = slots_.find(number);
    if (found != slots_.end()) return found->second;
    const PlanSlot* slot = nullptr;
    // A school year has a few hundred dates but only a handful of different days.
    if (auto shape = scheduleSlotShape(*this, date, *day)) {
        auto shared = slotsByShape_.find(*shape);
        // Built from the first date asked with this shape and then shared, so a slot may depend on
        // its date only through what the shape holds.
        if (shared == slotsByShape_.end()) shared = slotsByShape_.emplace(*shape, buildPlanSlot(*this, *shape, date)).first;
        slot = shared->second.get();
    }
    slots_.emplace(number, slot);
    return slot;
}

const VacationStatus& RecordFacts::vacationStatus() const {
    if (!vacationStatus_) vacationStatus_ = deriveVacationStatus(*this);
    return *vacationStatus_;
}

}  // namespace arvelo
