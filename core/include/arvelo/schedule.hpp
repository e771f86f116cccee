#pragma once

// The timetable: dated periods with one timetable per child, even and odd week templates, lead and lag
// minutes, certificate days, and from them the plan slot of every date.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/dates.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

inline constexpr std::string_view DEFAULT_CERTIFICATE_END_TIME = "10:40";
inline constexpr std::string_view CERTIFICATE_SPECIAL = "Zeugnisausgabe";

// The plan slot of a date as the rules read it (`RecordFacts::planSlot`): times in minutes, the children's
// lessons and their overlaps. A school year asks for the slots of hundreds of dates; JSON is written only for
// the answers that show one.

// One child's lesson times on a date.
struct ChildSlot {
    std::string childId;
    std::string childName;  // never empty: "Kind" stands in
    Interval range;         // on a certificate day ending at its early end
    int preLeadMinutes = 0;
    int postLeadMinutes = 0;
    int pauseMinutes = 0;
    bool certificateDay = false;
};

// Two children's lessons at the same time: the shared minutes and both names, the earlier lesson first.
struct SlotConflict {
    Interval overlap;
    std::string earlier;
    std::string later;
};

struct PlanSlot {
    Interval span;  // lead and lag included
    double pauseMinutes = 0;
    double hours = 0;
    int preLeadMinutes = 0;
    int postLeadMinutes = 0;
    bool certificateDay = false;
    std::vector<ChildSlot> children;  // in time order
    std::vector<SlotConflict> conflicts;
};

// Their stored form.
Json toJson(const ChildSlot& slot);
Json toJson(const SlotConflict& conflict);
Json toJson(const PlanSlot& plan);

// Lead or lag minutes: a whole number from 0 to 15.
int normalizeLeadLagMinutes(const Json& value);

// Blank records.
Json blankScheduleChild(std::string_view name, IdSource& ids);  // callers pass "Kind" for the default
Json blankSchedulePeriods(int schoolYearStart, IdSource& ids);

// A week template keeps valid "Mo".."Fr" slots only.
Json normalizeWeekTemplate(const Json& value);

// Normal form steps 1 to 5: periods, children, templates, ids. The profile names the child made from a
// period's own templates. With `blankWhenEmpty` false an empty list stays empty (archived timetables).
Json normalizeSchedulePeriods(const Json& periods, const Json& profile, int schoolYearStart, IdSource& ids,
                              bool blankWhenEmpty = true);
// Step 6: one child per profile student, in the students' order.
Json syncScheduleChildrenWithStudents(const Json& periods, const Json& students, IdSource& ids);
// Step 7: empty periods go, except the first; nothing left gives the blank list of the year.
Json pruneEmptySchedulePeriods(const Json& periods, int schoolYearStart, IdSource& ids);

// Moving a timetable into another school year, dates shifted, fresh ids.
std::string shiftSchoolYearDate(std::string_view date, int sourceYear, int targetYear);
Json copySchedulePeriodsToYear(const Json& periods, int targetYear, IdSource& ids);

// Certificate days of the state's school year (0 to 2 records, half-year first).
Json computeCertificateDays(const RecordFacts& facts);
std::string previousSchoolDay(const RecordFacts& facts, std::string_view date);

// Lookups.
Json scheduleChildrenForPeriod(const Json& period);
// The same without a copy: the stored children, or the one child of an old period built into `legacy`.
const Json& scheduleChildrenOf(const Json& period, Json& legacy);
Json scheduleSlotFromWeekTemplates(const Json& holder, std::string_view date);  // the slot record, or null
bool scheduleSlotHasTime(const Json& slot);
Json applyScheduleLeadLag(const Json& from, const Json& to, const Json& holder);
std::vector<ChildSlot> childSlotsForDate(const RecordFacts& facts, const Json& period, std::string_view date);
Json scheduleChildSlotsForDate(const RecordFacts& facts, const Json& period, std::string_view date);
Json aggregateScheduleSlots(const Json& childSlots);
Json findScheduleConflicts(const Json& childSlots);

// What the timetable editor shows of one period: per child the rows of both weeks (own times, inherited
// placeholders, the pause note, hours with lead and lag, the conflict note), the week totals and whether it
// takes part in an overlap; and the overlaps themselves, per week and weekday.
Json scheduleEditorFigures(const Json& period);

// The plan slot of a date, or null (typed: `RecordFacts::planSlot`).
Json scheduleSlotForDate(const RecordFacts& facts, std::string_view date);
double scheduleHoursForDate(const RecordFacts& facts, std::string_view date);
Json scheduleConflictsForDate(const RecordFacts& facts, std::string_view date);
// What a new entry takes over from a slot: its times, pause and hours.
EntrySlot entrySlotOf(const PlanSlot& slot);
std::vector<Interval> scheduleWorkIntervalsForDate(const RecordFacts& facts, std::string_view date);

}  // namespace arvelo
