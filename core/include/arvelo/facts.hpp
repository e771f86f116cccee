#pragma once

// Facts of one state record that many per-date rules need: the vacation and holiday sets, the end of the
// summer vacation, the certificate days, the first contract start, the entries grouped by month, the plan
// slot of a date, the vacation rule status. One month's figures ask for them hundreds of times.
//
// A top-level operation builds one `RecordFacts` for its record and passes it down by const reference;
// each fact is derived the first time it is asked for and then kept, so a single small query pays only for
// what it asks. A rule called with a bare record builds facts of its own for that one call. The facts hold
// a reference: the record must outlive them and stay unchanged while they live. One operation, one thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "arvelo/entries.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

struct VacationStatus;
struct PlanSlot;

// What a date's plan slot depends on besides the record: its timetable period, weekday, week parity and
// the early end of a certificate day. Dates that agree on these have the same slot.
struct SlotShape {
    const Json* period = nullptr;
    std::string weekday;
    bool evenWeek = false;
    std::optional<std::string> certificateEnd;
    friend bool operator<(const SlotShape& a, const SlotShape& b) {
        if (a.period != b.period) return std::less<const Json*>{}(a.period, b.period);
        return std::tie(a.weekday, a.evenWeek, a.certificateEnd) < std::tie(b.weekday, b.evenWeek, b.certificateEnd);
    }
};

// A contract period with a valid start as the lookups read it: its start, its end (9999-12-31 when open) and
// the stored period.
struct ContractTerm {
    std::string from;
    std::string end;
    const Json* period = nullptr;
};

// A timetable period with both dates valid, as the plan reads it: its dates and the stored period.
struct TimetableTerm {
    std::string from;
    std::string to;
    const Json* period = nullptr;
};

class RecordFacts {
public:
    // Not explicit: a rule taking facts can be handed a record and then derives for that call alone.
    RecordFacts(const Json& state) : state_(state) {}  // NOLINT(google-explicit-constructor)
    RecordFacts(const RecordFacts&) = delete;
    RecordFacts& operator=(const RecordFacts&) = delete;

    const Json& state() const { return state_; }

    // The texts of the record's `vacations` and `holidays`, sorted, each once.
    const std::vector<std::string>& vacations() const;
    const std::vector<std::string>& holidays() const;
    bool isVacation(std::string_view date) const;
    bool isHoliday(std::string_view date) const;
    // The valid dates of `vacations` in runs whose gaps are at most three days, ascending.
    const std::vector<std::vector<std::string>>& vacationDateBlocks() const;
    const std::string& summerVacationEnd(int calendarYear) const;
    const std::string& accountingStart() const;
    const std::string& accountingEnd() const;  // the end of the next summer vacation
    const std::string& firstSchoolDay() const;
    // The regular weekdays under a contract period; nullptr for a date without one.
    const std::vector<int>& regularWorkweekDays(const Json* contractPeriod) const;
    // The contract periods with a valid start, in stored order.
    const std::vector<ContractTerm>& contractTerms() const;
    // The timetable periods with two valid dates, in stored order.
    const std::vector<TimetableTerm>& timetableTerms() const;
    const Json& certificateDays() const;
    const std::optional<std::string>& firstContractStart() const;
    // The school year's entries by month, pointing into the record.
    const std::vector<MonthEntries>& groupedEntries() const;
    // One month's share of them; none for a month without entries.
    const std::vector<EntryRecord>& monthEntries(std::string_view monthKey) const;
    // The plan slot of a date; nullptr for a date without one. Dates of the same kind share one.
    const PlanSlot* planSlot(std::string_view date) const;
    const VacationStatus& vacationStatus() const;

private:
    const Json& state_;
    // Derived on first use; what the record says does not change, so neither do they.
    mutable std::optional<std::vector<std::string>> vacations_;
    mutable std::optional<std::vector<std::string>> holidays_;
    mutable std::optional<std::vector<std::vector<std::string>>> vacationDateBlocks_;
    mutable std::map<int, std::string> summerEnds_;
    mutable std::optional<std::string> accountingStart_;
    mutable std::optional<std::string> accountingEnd_;
    mutable std::optional<std::string> firstSchoolDay_;
    mutable std::map<const Json*, std::vector<int>> workweekDays_;  // by contract period; none for no period
    mutable std::optional<std::vector<ContractTerm>> contractTerms_;
    mutable std::optional<std::vector<TimetableTerm>> timetableTerms_;
    mutable std::optional<Json> certificateDays_;
    mutable std::optional<std::optional<std::string>> firstContractStart_;
    mutable std::optional<std::vector<MonthEntries>> groupedEntries_;
    mutable std::unordered_map<int, const PlanSlot*> slots_;  // by day number, into slotsByShape_
    // Shared only so that the type may stay incomplete here: the timetable builds it.
    mutable std::map<SlotShape, std::shared_ptr<const PlanSlot>> slotsByShape_;
    // Shared only so that its type may stay incomplete here: the vacation rules build it.
    mutable std::shared_ptr<const VacationStatus> vacationStatus_;
};

}  // namespace arvelo
