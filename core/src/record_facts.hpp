// Facts derived from a state record that many per-date rules need: the vacation and holiday sets,
// the end of the summer vacation, the certificate days, the first contract start, the entries grouped
// by month, the timetable slot of a date, the vacation rule status. One month's figures ask for them
// hundreds of times, so a computation opens a scope for its (unchanging) record and each fact is
// derived at most once for the length of that call. Nothing outlives the outermost call.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "arvelo/entries.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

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

class RecordFacts {
public:
    explicit RecordFacts(const Json& state) : state_(state) {}

    const std::set<std::string>& vacations();
    const std::set<std::string>& holidays();
    bool isVacation(std::string_view date) { return vacations().count(std::string(date)) > 0; }
    bool isHoliday(std::string_view date) { return holidays().count(std::string(date)) > 0; }
    const std::string& summerVacationEnd(int calendarYear);
    const std::string& accountingStart();
    const std::vector<int>& regularWorkweekDays(std::string_view date);
    const Json& certificateDays();
    const std::optional<std::string>& firstContractStart();
    // The school year's entries by month, pointing into the record.
    const std::vector<MonthEntries>& groupedEntries();
    // One month's share of them; none for a month without entries.
    const std::vector<const Json*>& monthEntries(std::string_view monthKey);
    const Json& scheduleSlot(std::string_view date);
    const Json& vacationRuleStatus();

private:
    const Json& state_;
    std::optional<std::set<std::string>> vacations_;
    std::optional<std::set<std::string>> holidays_;
    std::map<int, std::string> summerEnds_;
    std::optional<std::string> accountingStart_;
    std::map<std::string, std::vector<int>, std::less<>> workweekDays_;
    std::optional<Json> certificateDays_;
    std::optional<std::optional<std::string>> firstContractStart_;
    std::optional<std::vector<MonthEntries>> groupedEntries_;
    std::map<std::string, const Json*, std::less<>> slots_;  // into slotsByShape_
    std::map<SlotShape, Json> slotsByShape_;
    std::optional<Json> vacationRuleStatus_;
};

// Joins the scope open for exactly this record (by identity) or opens one. The record must stay
// unchanged while the scope lives; scopes close in reverse order.
class RecordFactsScope {
public:
    explicit RecordFactsScope(const Json& state);
    ~RecordFactsScope();
    RecordFactsScope(const RecordFactsScope&) = delete;
    RecordFactsScope& operator=(const RecordFactsScope&) = delete;

    RecordFacts& facts() { return *facts_; }

private:
    RecordFacts* facts_ = nullptr;
    bool owner_ = false;
};

// The uncached derivations behind the facts.
std::string computeSummerVacationEnd(const Json& state, int calendarYear);
Json buildCertificateDays(const Json& state);
std::optional<std::string> computeFirstContractStart(const Json& state);
std::vector<int> computeRegularWorkweekDays(const Json& state, std::string_view date);
Json buildScheduleSlot(const Json& state, std::string_view date);
// Nothing when the date has no slot whatever the timetable says (not plannable, no period).
std::optional<SlotShape> scheduleSlotShape(const Json& state, std::string_view date);
Json deriveVacationRuleStatus(const Json& state);

}  // namespace arvelo
