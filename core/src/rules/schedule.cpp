/*
 * Turns the timetable periods of a record into what is planned on a date, and brings stored
 * periods into a regular form. For a date the path runs from RecordFacts::planSlot to
 * scheduleSlotShape, which settles whether and by which period the day is planned, and on to
 * buildPlanSlot, which joins the children's lessons into one slot with span, pause and hours.
 * RecordFacts keeps the results, so functions that answer for a date ask it instead of building
 * again. Times are minutes since midnight while reckoning and text in JSON. The last part works
 * out the timetable editor's figures from a period alone, without a date.
 */
#include "arvelo/schedule.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>

#include "arvelo/calendar.hpp"
#include "arvelo/contracts.hpp"
#include "arvelo/months.hpp"
#include "schedule_facts.hpp"

namespace arvelo {
namespace {

constexpr std::string_view TEMPLATE_DAYS[] = {"Mo", "Di", "Mi", "Do", "Fr"};

Json recordOr(const Json& value) { return value.is_object() ? value : Json::object(); }


// Positions count from 0 but names from 1, so position 0 becomes "Kind 1".
std::string childDefaultName(std::size_t position) { return "Kind " + std::to_string(position + 1); }

bool slotHasValidRange(const Json& slot) { return timeRangeOf(slot).has_value(); }

// Lead or lag of a child; a child without its own value takes the period's (older data kept them there).
int leadLagOf(const Json& child, const Json& period, std::string_view key) {
    const Json& own = member(child, key);
    return normalizeLeadLagMinutes(isNotSet(own) ? member(period, key) : own);
}

std::string childDisplayName(const Json& child) {
    std::string name = trimmedText(member(child, "name"));
    return name.empty() ? "Kind" : name;
}

// A stored value that cannot be read as a time gives way to the default.
std::string certificateEndTimeOf(const Json& state) {
    const Json& stored = member(state, "certificateEndTime");
    return timeToMinutes(stored) ? stored.get<std::string>() : std::string(DEFAULT_CERTIFICATE_END_TIME);
}

// The characters must be digits and the range must lie within the text, which callers ensure
// through hasIsoDateForm. In 2024-08-01, position 5 with count 2 gives 8.
int digitsValue(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool templateHasTime(const Json& weekTemplate) {
    if (!weekTemplate.is_object()) return false;
    for (const auto& [day, slot] : weekTemplate.items()) {
        if (scheduleSlotHasTime(slot)) return true;
    }
    return false;
}

// Times may sit in the period's own templates or in those of its children, so both are searched
// before the period counts as empty.
bool periodIsEmpty(const Json& period) {
    if (templateHasTime(member(period, "evenWeek")) || templateHasTime(member(period, "oddWeek"))) return false;
    for (const Json& child : listOf(member(period, "children"))) {
        if (templateHasTime(member(child, "evenWeek")) || templateHasTime(member(child, "oddWeek"))) return false;
    }
    return true;
}

// The period that plans a date: the first whose two dates are set and enclose it.
const Json* periodForDate(const RecordFacts& facts, std::string_view date) {
    // ISO dates compare correctly as text, and both ends belong to the period. Where periods
    // overlap, the one stored earlier wins.
    for (const TimetableTerm& term : facts.timetableTerms()) {
        if (term.from <= date && date <= term.to) return term.period;
    }
    return nullptr;
}

// Plan slot rule 1: days on which nothing is planned whatever the timetable says.
bool isPlannableDate(const RecordFacts& facts, std::string_view date, Days day) {
    const unsigned weekday = std::chrono::weekday{day}.c_encoding();
    // c_encoding counts Sunday as 0 and Saturday as 6.
    if (weekday == 0 || weekday == 6) return false;
    if (!isWithinAccountingSchoolYear(facts, date) || isBeforeFirstContractStart(facts, date)) return false;
    return !facts.isVacation(date) && !facts.isHoliday(date);
}

std::string slotChildName(const Json& childSlot) {
    std::string name = trimmedText(member(childSlot, "childName"));
    return name.empty() ? "Kind" : name;
}

// A valid time range widened by lead and lag, kept within the day.
Interval widenedByLeadLag(Interval range, int lead, int lag) {
    // A lesson from 07:55 to 13:00 with lead 10 and lag 5 becomes 07:45 to 13:05. At the edges the
    // day limits it: a start at 00:05 with lead 15 moves to 00:00, and 23:59 is the latest end.
    return {std::max(0, range.start - lead), std::min(24 * 60 - 1, range.end + lag)};
}

Interval widenedByLeadLag(Interval range, const Json& holder) {
    return widenedByLeadLag(range, normalizeLeadLagMinutes(member(holder, "preLeadMinutes")),
                            normalizeLeadLagMinutes(member(holder, "postLeadMinutes")));
}

// What the overlap and aggregate rules read of a child slot, whether typed or a JSON record.
struct SlotTimes {
    std::pair<int, int> order;     // start and end; a time that is not valid sorts last
    std::optional<Interval> range;  // a valid pair of times
    int lead = 0;
    int lag = 0;
    bool certificateDay = false;
    std::string name;
};

// The pair for sorting and the checked range are read separately: a slot with an unreadable time
// still gets a place in the order, while aggregateOf adds up just the slots that have a range.
SlotTimes slotTimesOf(const Json& slot) {
    auto start = timeToMinutes(member(slot, "from"));
    auto end = timeToMinutes(member(slot, "to"));
    return {{start.value_or(24 * 60), end.value_or(24 * 60)},
            timeRangeOf(slot),
            normalizeLeadLagMinutes(member(slot, "preLeadMinutes")),
            normalizeLeadLagMinutes(member(slot, "postLeadMinutes")),
            member(slot, "special") == CERTIFICATE_SPECIAL,
            slotChildName(slot)};
}

// A ChildSlot already holds a checked range, so order and range are the same pair here. The name
// is copied, which lets buildPlanSlot move the slots away afterwards.
SlotTimes slotTimesOf(const ChildSlot& slot) {
    return {{slot.range.start, slot.range.end}, slot.range, slot.preLeadMinutes, slot.postLeadMinutes,
            slot.certificateDay, slot.childName};
}

// The positions of the slots in time order (stable).
std::vector<std::size_t> timeOrder(const std::vector<SlotTimes>& slots) {
    // Positions are sorted rather than the slots themselves, so that a caller can bring its own
    // list, JSON or typed, into the same order.
    std::vector<std::size_t> order(slots.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t left, std::size_t right) { return slots[left].order < slots[right].order; });
    return order;
}

// The pointers lead into the given slots, which must outlive the result and must not grow
// meanwhile.
std::vector<const SlotTimes*> inOrder(const std::vector<SlotTimes>& slots, const std::vector<std::size_t>& order) {
    std::vector<const SlotTimes*> sorted;
    sorted.reserve(order.size());
    for (std::size_t at : order) sorted.push_back(&slots[at]);
    return sorted;
}

// Overlaps of slots given in time order.
std::vector<SlotConflict> conflictsOf(const std::vector<const SlotTimes*>& slots) {
    std::vector<SlotConflict> conflicts;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        auto [start, end] = slots[i]->order;
        for (std::size_t j = i + 1; j < slots.size(); ++j) {
            auto [laterStart, laterEnd] = slots[j]->order;
            // Starts ascend, so the first slot that begins at or after this end closes the search:
            // 08:00-10:00 is held against 09:30-11:00, giving an overlap of 09:30-10:00, but not
            // against anything from 10:00 on.
            if (laterStart >= end) break;
            int overlapEnd = std::min(end, laterEnd);
            // A later slot whose end does not lie after its own start has no overlap to report.
            if (overlapEnd - laterStart <= 0) continue;
            conflicts.push_back({{laterStart, overlapEnd}, slots[i]->name, slots[j]->name});
        }
    }
    return conflicts;
}

// The day's slot of several children from their slots in time order: the span of the widened lessons, the
// time between them as pause, the automatic break of the merged work time. Nothing without a valid lesson.
std::optional<PlanSlot> aggregateOf(const std::vector<const SlotTimes*>& slots) {
    std::vector<Interval> adjusted;
    std::optional<int> earliestStart, latestEnd;
    bool certificateDay = false;
    for (const SlotTimes* slot : slots) {
        if (slot->range) {
            // The widened lesson goes into the work time, while the outermost plain times are
            // noted beside it, because the day's lead and lag are measured from those.
            adjusted.push_back(widenedByLeadLag(*slot->range, slot->lead, slot->lag));
            earliestStart = std::min(earliestStart.value_or(slot->range->start), slot->range->start);
            latestEnd = std::max(latestEnd.value_or(slot->range->end), slot->range->end);
        }
        certificateDay = certificateDay || slot->certificateDay;
    }
    if (adjusted.empty()) return std::nullopt;

    // Merging makes children taught at the same time count once. Widening can change which lesson
    // starts first, so the span relies on mergeIntervals giving its intervals in time order.
    std::vector<Interval> merged = mergeIntervals(adjusted);
    PlanSlot plan;
    plan.span = {merged.front().start, merged.back().end};
    int work = 0;
    for (const Interval& interval : merged) work += interval.end - interval.start;
    double automatic = breakDetailsForMergedIntervals(merged, work).automaticBreakMinutes;
    // Lessons from 08:00 to 10:00 and 11:00 to 12:30 without lead or lag span 270 minutes and hold
    // 210 of work. The pause is then 60 plus the automatic break, and the hours are 210 less that
    // break, divided by 60.
    plan.pauseMinutes = plan.span.end - plan.span.start - work + automatic;
    plan.hours = std::max(0.0, (work - automatic) / 60.0);
    // This is the lead that takes effect for the day and need not equal a child's setting. With
    // one start at 08:00 without lead and one at 08:05 with lead 15, the span begins at 07:50 and
    // the day's lead is 10.
    plan.preLeadMinutes = std::max(0, earliestStart.value_or(plan.span.start) - plan.span.start);
    plan.postLeadMinutes = std::max(0, plan.span.end - latestEnd.value_or(plan.span.end));
    plan.certificateDay = certificateDay;
    plan.conflicts = conflictsOf(slots);
    return plan;
}

// The slot's figures and its lists; the lists go in afterwards, as the fields of makeRecord are copied.
Json slotRecord(const PlanSlot& plan, Json children) {
    Json conflicts = Json::array();
    for (const SlotConflict& conflict : plan.conflicts) conflicts.push_back(toJson(conflict));
    Json slot = makeRecord({{"from", minutesToTime(plan.span.start)},
                            {"to", minutesToTime(plan.span.end)},
                            {"pauseMinutes", jsNumber(plan.pauseMinutes)},
                            {"hours", jsNumber(plan.hours)},
                            {"children", nullptr},
                            {"childCount", children.size()},
                            {"preLeadMinutes", plan.preLeadMinutes},
                            {"postLeadMinutes", plan.postLeadMinutes},
                            {"conflicts", nullptr},
                            {"special", plan.certificateDay ? std::string(CERTIFICATE_SPECIAL) : std::string()}});
    slot["children"] = std::move(children);
    slot["conflicts"] = std::move(conflicts);
    return slot;
}

// The early end of a certificate day; nothing on other days.
std::optional<std::string> certificateEndOn(const RecordFacts& facts, std::string_view date) {
    std::optional<std::string> end;
    // The loop runs to the end of the list, so if two certificate days shared a date, the later
    // one's time would hold.
    for (const Json& day : facts.certificateDays()) {
        // Compared in place: a date made into a record's text would allocate for every date asked.
        const Json& at = member(day, "date");
        if (at.is_string() && at.get_ref<const std::string&>() == date) end = day["endTime"].get<std::string>();
    }
    return end;
}

}  // namespace

// Rounds halves up and keeps the result within 0 to 15: 7.5 gives 8, -3 gives 0 and 40 gives 15.
// What finiteNumber cannot use counts as 0.
int normalizeLeadLagMinutes(const Json& value) {
    double number = finiteNumber(value, 0);
    return static_cast<int>(std::clamp(std::floor(number + 0.5), 0.0, 15.0));
}

Json blankScheduleChild(std::string_view name, IdSource& ids) {
    return {{"id", ids.newUuid()},
            {"name", std::string(name)},
            {"preLeadMinutes", 0},
            {"postLeadMinutes", 0},
            {"evenWeek", Json::object()},
            {"oddWeek", Json::object()}};
}

// For 2024 the period runs from 2024-08-01 to 2025-08-31. That is thirteen months, so summer dates
// in the second August still fall inside it.
Json blankSchedulePeriods(int schoolYearStart, IdSource& ids) {
    Json period = {{"id", ids.newUuid()},
                   {"label", "Stundenplan 1"},
                   {"validFrom", isoDate(schoolYearStart, 8, 1)},
                   {"validTo", isoDate(schoolYearStart + 1, 8, 31)},
                   {"evenWeek", Json::object()},
                   {"oddWeek", Json::object()}};
    period["children"] = Json::array({blankScheduleChild("Kind 1", ids)});
    return Json::array({std::move(period)});
}

// Rebuilds the template from Monday to Friday alone, so other keys and slots without a valid range
// vanish. A slot that is kept retains its further fields, with the pause turned into a number of
// at least 0.
Json normalizeWeekTemplate(const Json& value) {
    Json result = Json::object();
    for (std::string_view day : TEMPLATE_DAYS) {
        const Json& slot = member(value, day);
        if (!slotHasValidRange(slot)) continue;
        Json kept = slot;
        kept["pauseMinutes"] = jsNumber(nonNegativeNumber(member(slot, "pauseMinutes"), 0));
        result[std::string(day)] = std::move(kept);
    }
    return result;
}

// Gives stored periods the form the rest of the code reads: ids, normalized dates, five-day
// templates and at least one child each. An empty list yields a blank timetable or an empty array,
// as blankWhenEmpty asks. An item that is no record is treated as an empty one and not dropped.
Json normalizeSchedulePeriods(const Json& periods, const Json& profile, int schoolYearStart, IdSource& ids,
                              bool blankWhenEmpty) {
    const Json& list = listOf(periods);
    if (list.empty()) return blankWhenEmpty ? blankSchedulePeriods(schoolYearStart, ids) : Json::array();

    // A period of older data without children: its own templates become the child of the first student.
    std::string implicitName;
    const Json& students = member(profile, "students");
    if (students.is_array() && !students.empty()) implicitName = trimmedText(member(students[0], "name"));
    if (implicitName.empty()) implicitName = trimmedText(member(profile, "studentName"));
    if (implicitName.empty()) implicitName = "Kind 1";

    Json result = Json::array();
    for (const Json& item : list) {
        Json period = recordOr(item);
        if (isNotSet(member(period, "id"))) period["id"] = ids.newUuid();
        period["validFrom"] = normalizeIsoDate(member(period, "validFrom"));
        period["validTo"] = normalizeIsoDate(member(period, "validTo"));
        // The period's own templates are normalized before the children are read, because a period
        // without children hands these results to its implicit child.
        period["evenWeek"] = normalizeWeekTemplate(member(period, "evenWeek"));
        period["oddWeek"] = normalizeWeekTemplate(member(period, "oddWeek"));

        Json source = member(period, "children");
        if (!source.is_array() || source.empty()) {
            // Null stands for a value not set, so leadLagOf falls back to the period's lead and
            // lag for this child. The null id likewise leaves the choice of an id to
            // uniqueStableId.
            source = Json::array({{{"id", nullptr},
                                   {"studentId", ""},
                                   {"name", implicitName},
                                   {"preLeadMinutes", nullptr},
                                   {"postLeadMinutes", nullptr},
                                   {"evenWeek", period["evenWeek"]},
                                   {"oddWeek", period["oddWeek"]}}});
        }
        Json children = Json::array();
        // Child ids have to be unique within their period, so each period starts with a new set.
        std::set<std::string> childIds;
        for (std::size_t i = 0; i < source.size(); ++i) {
            Json child = recordOr(source[i]);
            child["id"] = uniqueStableId(member(child, "id"), childIds, ids);
            const Json& studentId = member(child, "studentId");
            child["studentId"] = studentId.is_string() ? studentId : Json(trimmedText(studentId));
            if (trimmedText(member(child, "name")).empty()) child["name"] = childDefaultName(i);
            child["preLeadMinutes"] = leadLagOf(child, period, "preLeadMinutes");
            child["postLeadMinutes"] = leadLagOf(child, period, "postLeadMinutes");
            child["evenWeek"] = normalizeWeekTemplate(member(child, "evenWeek"));
            child["oddWeek"] = normalizeWeekTemplate(member(child, "oddWeek"));
            children.push_back(std::move(child));
        }
        period["children"] = std::move(children);
        result.push_back(std::move(period));
    }

    std::set<std::string> periodIds;
    // Runs as a second pass, when missing ids have been filled in, so that new and stored ids are
    // checked against each other in list order.
    for (Json& period : result) period["id"] = uniqueStableId(period["id"], periodIds, ids);
    return result;
}

// Gives each period one child per student, in the order of the students, while times already
// entered are carried over from the matching child. A child that matches no student is left out,
// and a student without a match gets a blank one.
Json syncScheduleChildrenWithStudents(const Json& periods, const Json& students, IdSource& ids) {
    Json result = Json::array();
    for (const Json& item : listOf(periods)) {
        Json period = recordOr(item);
        const Json& existing = listOf(member(period, "children"));
        // A child is marked once taken, so two students with the same name cannot both claim it.
        std::vector<bool> used(existing.size(), false);

        auto take = [&](auto matches) -> const Json* {
            for (std::size_t i = 0; i < existing.size(); ++i) {
                if (!used[i] && matches(existing[i])) {
                    used[i] = true;
                    return &existing[i];
                }
            }
            return nullptr;
        };

        Json children = Json::array();
        std::set<std::string> childIds;
        const Json& studentList = listOf(students);
        for (std::size_t n = 0; n < studentList.size(); ++n) {
            const Json& student = studentList[n];
            std::string studentId = trimmedText(member(student, "id"));
            std::string studentName = trimmedText(member(student, "name"));
            std::string name = studentName.empty() ? childDefaultName(n) : studentName;

            const Json* match = nullptr;
            // The id decides first, so a linked child keeps its times when the student is renamed.
            // The name serves just for children that have no studentId yet; the link is written
            // below, and the next run then matches by id.
            if (!studentId.empty()) {
                match = take([&](const Json& child) { return trimmedText(member(child, "studentId")) == studentId; });
            }
            if (!match && !studentName.empty()) {
                match = take([&](const Json& child) {
                    return trimmedText(member(child, "studentId")).empty() &&
                           trimmedText(member(child, "name")) == studentName;
                });
            }

            Json child = match ? recordOr(*match) : blankScheduleChild(name, ids);
            child["id"] = uniqueStableId(member(child, "id"), childIds, ids);
            child["studentId"] = studentId;
            child["name"] = name;
            child["preLeadMinutes"] = leadLagOf(child, period, "preLeadMinutes");
            child["postLeadMinutes"] = leadLagOf(child, period, "postLeadMinutes");
            child["evenWeek"] = normalizeWeekTemplate(member(child, "evenWeek"));
            child["oddWeek"] = normalizeWeekTemplate(member(child, "oddWeek"));
            children.push_back(std::move(child));
        }

        // The period's own templates mirror those of its first child, and become empty when there
        // are no students.
        period["evenWeek"] = children.empty() ? Json::object() : children[0]["evenWeek"];
        period["oddWeek"] = children.empty() ? Json::object() : children[0]["oddWeek"];
        // The list being matched refers to the period's old children, so they are replaced only
        // when matching is over.
        period["children"] = std::move(children);
        result.push_back(std::move(period));
    }
    return result;
}

// The first period stays even when it holds no times, so a blank timetable is created just for an
// empty list.
Json pruneEmptySchedulePeriods(const Json& periods, int schoolYearStart, IdSource& ids) {
    Json result = Json::array();
    const Json& list = listOf(periods);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == 0 || !periodIsEmpty(list[i])) result.push_back(list[i]);
    }
    return result.empty() ? blankSchedulePeriods(schoolYearStart, ids) : result;
}

// Shifts a date by the distance between two school years and keeps month and day: 2025-03-10 moved
// from 2024 to 2026 becomes 2027-03-10. Text without the ISO form, or with month 13 or day 0,
// comes back unchanged.
std::string shiftSchoolYearDate(std::string_view date, int sourceYear, int targetYear) {
    std::string text(date);
    if (!hasIsoDateForm(Json(text))) return text;
    int month = digitsValue(text, 5, 2);
    int day = digitsValue(text, 8, 2);
    if (month < 1 || month > 12 || day < 1) return text;
    int year = targetYear + (digitsValue(text, 0, 4) - sourceYear);
    auto monthDates = getMonthDates(year, month);
    if (monthDates.empty()) return text;
    // 29 February lands on the 28th in a common year.
    return isoDate(year, month, std::min(day, static_cast<int>(monthDates.size())));
}

// The copy keeps the periods' position in the school year and their further fields, such as a
// child's studentId. With nothing to copy it gives a blank timetable for the target year.
Json copySchedulePeriodsToYear(const Json& periods, int targetYear, IdSource& ids) {
    const Json& list = listOf(periods);
    if (list.empty()) return blankSchedulePeriods(targetYear, ids);

    // The earliest school year among all the dates is the base, which keeps the distance between
    // periods. With 2023-08-01 and 2024-07-31 the base is 2023, and copied to 2025 they become
    // 2025-08-01 and 2026-07-31.
    std::optional<int> sourceYear;
    for (const Json& period : list) {
        for (const char* key : {"validFrom", "validTo"}) {
            const Json& value = member(period, key);
            if (!hasIsoDateForm(value)) continue;
            const auto& text = value.get_ref<const std::string&>();
            int year = digitsValue(text, 0, 4);
            // From August on a date belongs to the school year that starts in its own calendar
            // year, before that to the one started the year before.
            int schoolYear = digitsValue(text, 5, 2) >= 8 ? year : year - 1;
            if (!sourceYear || schoolYear < *sourceYear) sourceYear = schoolYear;
        }
    }

    Json result = Json::array();
    for (const Json& item : list) {
        Json period = recordOr(item);
        // Periods and children get new ids, so the copy can stand beside its source without
        // sharing any.
        period["id"] = ids.newUuid();
        for (const char* key : {"validFrom", "validTo"}) {
            const Json& value = member(period, key);
            // A null date becomes empty text, while other values without the ISO form are left as
            // they are.
            if (value.is_null()) {
                period[key] = "";
            } else if (sourceYear && hasIsoDateForm(value)) {
                period[key] = shiftSchoolYearDate(value.get<std::string>(), *sourceYear, targetYear);
            }
        }

        Json source = member(period, "children");
        if (!source.is_array() || source.empty()) {
            source = Json::array({{{"id", nullptr},
                                   {"name", "Kind 1"},
                                   {"preLeadMinutes", nullptr},
                                   {"postLeadMinutes", nullptr},
                                   {"evenWeek", member(period, "evenWeek")},
                                   {"oddWeek", member(period, "oddWeek")}}});
        }
        Json children = Json::array();
        for (const Json& entry : source) {
            Json child = recordOr(entry);
            child["id"] = ids.newUuid();
            child["preLeadMinutes"] = leadLagOf(child, period, "preLeadMinutes");
            child["postLeadMinutes"] = leadLagOf(child, period, "postLeadMinutes");
            // Unlike normalizeSchedulePeriods, this takes the templates over whole, including
            // slots that have no valid range.
            child["evenWeek"] = recordOr(member(child, "evenWeek"));
            child["oddWeek"] = recordOr(member(child, "oddWeek"));
            children.push_back(std::move(child));
        }
        period["children"] = std::move(children);
        result.push_back(std::move(period));
    }
    return result;
}

// Starts with the day before the date: for Monday 2025-02-10 it gives Friday 2025-02-07, unless
// that is a vacation day or holiday and the walk goes on. Empty text means that the date was not
// valid or no school day was found.
std::string previousSchoolDay(const RecordFacts& facts, std::string_view date) {
    if (!isValidIsoDate(date)) return "";
    std::string day(date);
    // A year of free days in a row is broken data; give up rather than walk back forever.
    for (int step = 0; step < 366; ++step) {
        day = addDays(day, -1);
        if (day.empty()) return "";
        if (!isWeekend(day) && !facts.isVacation(day) && !facts.isHoliday(day)) return day;
    }
    return "";
}

// Hands out a copy of the cached list. The work is done in buildCertificateDays, which is what
// RecordFacts calls; if it called this function instead, the two would call each other without
// end.
Json computeCertificateDays(const RecordFacts& facts) {
    return facts.certificateDays();
}

// May ask the facts for vacations and holidays but not for plan slots, since a plan slot needs the
// certificate days first. Without a vacation calendar for the school year the list stays empty.
Json buildCertificateDays(const RecordFacts& facts) {
    const Json& state = facts.state();
    Json result = Json::array();
    int year = schoolYearStartOf(state);
    if (!hasVacationCalendarForSchoolYear(Json(year), state)) return result;
    std::string endTime = certificateEndTimeOf(state);

    const auto& blocks = facts.vacationDateBlocks();

    struct Window {
        const char* id;
        const char* label;
        std::string first;
        std::string last;
    };
    const Window windows[] = {
        {"certificate-half-year", "Zeugnisausgabe Halbjahr", isoDate(year + 1, 1, 15), isoDate(year + 1, 2, 28)},
        {"certificate-summer", "Zeugnisausgabe Schuljahresende", isoDate(year + 1, 6, 15), isoDate(year + 1, 8, 15)},
    };
    for (const Window& window : windows) {
        // The first vacation block that begins inside the window decides, and the search ends
        // there even if no school day precedes it. In school year 2024 a block from 2025-02-03
        // lies in the window 2025-01-15 to 2025-02-28, so the certificate day is Friday 2025-01-31
        // if school is held then.
        for (const auto& block : blocks) {
            const std::string& first = block.front();
            if (first < window.first || first > window.last) continue;
            std::string date = previousSchoolDay(facts, first);
            if (!date.empty()) {
                result.push_back({{"id", window.id}, {"label", window.label}, {"date", date}, {"endTime", endTime}});
            }
            break;
        }
    }
    return result;
}

// Returns a reference to spare a copy of the children: to the period's own list, or to legacy,
// which is filled just when the period has none. Both arguments must therefore outlive the result.
const Json& scheduleChildrenOf(const Json& period, Json& legacy) {
    const Json& children = member(period, "children");
    if (children.is_array() && !children.empty()) return children;
    legacy = Json::array({{{"id", trimmedText(member(period, "id")) + "-legacy-child"},
                           {"name", "Kind 1"},
                           {"preLeadMinutes", normalizeLeadLagMinutes(member(period, "preLeadMinutes"))},
                           {"postLeadMinutes", normalizeLeadLagMinutes(member(period, "postLeadMinutes"))},
                           {"evenWeek", recordOr(member(period, "evenWeek"))},
                           {"oddWeek", recordOr(member(period, "oddWeek"))}}});
    return legacy;
}

// For callers that want a value of their own; the children are copied out before the local legacy
// goes away.
Json scheduleChildrenForPeriod(const Json& period) {
    Json legacy;
    return scheduleChildrenOf(period, legacy);
}

// An even week reads evenWeek first and falls back to the same weekday in oddWeek, and the other
// way round, so a child with one filled week has the same plan in both. Null comes back for week
// number 0, which marks a date without a week, and when neither slot has a valid range.
Json scheduleSlotFromWeekTemplates(const Json& holder, std::string_view date) {
    int week = isoWeekNumber(date);
    if (week == 0) return nullptr;
    std::string day = weekdayLabel(date);
    bool even = week % 2 == 0;
    const Json& primary = member(member(holder, even ? "evenWeek" : "oddWeek"), day);
    if (slotHasValidRange(primary)) return primary;
    const Json& fallback = member(member(holder, even ? "oddWeek" : "evenWeek"), day);
    if (slotHasValidRange(fallback)) return fallback;
    return nullptr;
}

// Asks for less than a valid range: a lone start, a lone end or a pause other than 0 is enough.
// Pruning thus keeps a period that is half filled in.
bool scheduleSlotHasTime(const Json& slot) {
    if (!slot.is_object()) return false;
    if (!isNotSet(member(slot, "from")) || !isNotSet(member(slot, "to"))) return true;
    return finiteNumber(member(slot, "pauseMinutes"), 0) != 0;
}

// The lead and lag returned are what was really added: a start at 00:05 with lead 15 moves to
// 00:00, and preLeadMinutes is 5. Without a valid range the given times pass through unwidened and
// both figures are 0.
Json applyScheduleLeadLag(const Json& from, const Json& to, const Json& holder) {
    auto range = timeRange(from, to);
    if (!range) {
        auto start = timeToMinutes(from);
        auto end = timeToMinutes(to);
        return {{"from", from},
                {"to", to},
                {"start", start ? Json(*start) : Json(nullptr)},
                {"end", end ? Json(*end) : Json(nullptr)},
                {"preLeadMinutes", 0},
                {"postLeadMinutes", 0}};
    }
    auto [start, end] = widenedByLeadLag(*range, holder);
    return {{"from", minutesToTime(start)},
            {"to", minutesToTime(end)},
            {"start", start},
            {"end", end},
            {"preLeadMinutes", range->start - start},
            {"postLeadMinutes", end - range->end}};
}

// The from and baseFrom fields hold the same plain lesson time, as do to and baseTo. Lead and lag
// stand beside them as settings and are not added in, unlike in the record of a whole PlanSlot.
Json toJson(const ChildSlot& slot) {
    const std::string from = minutesToTime(slot.range.start);
    const std::string to = minutesToTime(slot.range.end);
    return makeRecord({{"childId", slot.childId},
                       {"childName", slot.childName},
                       {"from", from},
                       {"to", to},
                       {"baseFrom", from},
                       {"baseTo", to},
                       {"preLeadMinutes", slot.preLeadMinutes},
                       {"postLeadMinutes", slot.postLeadMinutes},
                       {"pauseMinutes", slot.pauseMinutes},
                       {"start", slot.range.start},
                       {"end", slot.range.end},
                       {"special", slot.certificateDay ? std::string(CERTIFICATE_SPECIAL) : std::string()}});
}

Json toJson(const SlotConflict& conflict) {
    return makeRecord({{"from", minutesToTime(conflict.overlap.start)},
                       {"to", minutesToTime(conflict.overlap.end)},
                       {"children", {conflict.earlier, conflict.later}}});
}

Json toJson(const PlanSlot& plan) {
    Json children = Json::array();
    for (const ChildSlot& child : plan.children) children.push_back(toJson(child));
    return slotRecord(plan, std::move(children));
}

// Gives the plain lessons of the period's children on the date, in the order the children are
// stored; sorting and widening are left to the callers. Children without a usable lesson that day
// do not appear.
std::vector<ChildSlot> childSlotsForDate(const RecordFacts& facts, const Json& period, std::string_view date) {
    std::vector<ChildSlot> result;
    if (!isValidIsoDate(date)) return result;

    const std::optional<std::string> certificateEnd = certificateEndOn(facts, date);

    Json legacy;
    for (const Json& child : scheduleChildrenOf(period, legacy)) {
        Json slot = scheduleSlotFromWeekTemplates(child, date);
        if (slot.is_null()) continue;
        // On a certificate day the early end takes the place of the slot's own end, for each child
        // alike.
        auto range = timeRange(member(slot, "from"), certificateEnd ? Json(*certificateEnd) : member(slot, "to"));
        // On a certificate day a lesson that starts at or after the early end drops out.
        if (!range) continue;
        // The break here belongs to the plain lesson of one child. The pause of the day is
        // reckoned anew from the widened times, so the two can differ.
        result.push_back({trimmedText(member(child, "id")), childDisplayName(child), *range,
                          leadLagOf(child, period, "preLeadMinutes"), leadLagOf(child, period, "postLeadMinutes"),
                          certificateEnd ? 0 : legalBreakMinutes(range->end - range->start), certificateEnd.has_value()});
    }
    return result;
}

Json scheduleChildSlotsForDate(const RecordFacts& facts, const Json& period, std::string_view date) {
    Json result = Json::array();
    for (const ChildSlot& slot : childSlotsForDate(facts, period, date)) result.push_back(toJson(slot));
    return result;
}

// The slots may come in any order. Each conflict names the child with the earlier start first, or
// the earlier end when the starts are equal.
Json findScheduleConflicts(const Json& childSlots) {
    std::vector<SlotTimes> times;
    for (const Json& slot : listOf(childSlots)) times.push_back(slotTimesOf(slot));
    Json conflicts = Json::array();
    for (const SlotConflict& conflict : conflictsOf(inOrder(times, timeOrder(times)))) {
        conflicts.push_back(toJson(conflict));
    }
    return conflicts;
}

// Gives null when no slot has a valid range. Otherwise the children are listed in the time order
// used for the figures, including those whose times could not be counted.
Json aggregateScheduleSlots(const Json& childSlots) {
    static const Json empty = Json::object();
    const Json& list = listOf(childSlots);
    std::vector<SlotTimes> times;
    for (const Json& slot : list) times.push_back(slotTimesOf(slot));
    const std::vector<std::size_t> order = timeOrder(times);
    std::optional<PlanSlot> plan = aggregateOf(inOrder(times, order));
    if (!plan) return nullptr;
    // A slot that is not a record counts as an empty one.
    Json children = Json::array();
    for (std::size_t at : order) children.push_back(list[at].is_object() ? list[at] : empty);
    return slotRecord(*plan, std::move(children));
}

// Null tells that nothing is planned on the date.
Json scheduleSlotForDate(const RecordFacts& facts, std::string_view date) {
    const PlanSlot* slot = facts.planSlot(date);
    return slot ? toJson(*slot) : Json();
}

// Each term points to its period inside the state, so the state must outlive the terms and its
// list of periods must not change. A period without two valid dates gets no term and so plans no
// day.
std::vector<TimetableTerm> buildTimetableTerms(const Json& state) {
    std::vector<TimetableTerm> terms;
    for (const Json& period : listOf(member(state, "schedulePeriods"))) {
        const Json& from = member(period, "validFrom");
        const Json& to = member(period, "validTo");
        if (!isValidIsoDateString(from) || !isValidIsoDateString(to)) continue;
        terms.push_back({from.get<std::string>(), to.get<std::string>(), &period});
    }
    return terms;
}

// Gathers all that tells one date's plan from another's. RecordFacts shares one slot among dates
// of equal shape, so two Mondays in even weeks of the same period get the same object, and a rule
// that makes the plan depend on something further has to add it to the shape.
std::optional<SlotShape> scheduleSlotShape(const RecordFacts& facts, std::string_view date, Days day) {
    if (!isPlannableDate(facts, date, day)) return std::nullopt;
    const Json* period = periodForDate(facts, date);
    if (!period) return std::nullopt;
    // As the week templates read the date: its weekday and the parity of its week.
    return SlotShape{period, WEEKDAY_LABELS[std::chrono::weekday{day}.c_encoding()], isoWeekNumber(day) % 2 == 0,
                     certificateEndOn(facts, date)};
}

// The shape names the planning period; the date gives the week template's day.
std::shared_ptr<const PlanSlot> buildPlanSlot(const RecordFacts& facts, const SlotShape& shape,
                                              std::string_view date) {
    std::vector<ChildSlot> childSlots = childSlotsForDate(facts, *shape.period, date);
    // A planned day on which no child has a usable lesson gives null, just like a day that is not
    // planned at all.
    if (childSlots.empty()) return nullptr;
    if (childSlots.size() > 1) {
        std::vector<SlotTimes> times;
        for (const ChildSlot& slot : childSlots) times.push_back(slotTimesOf(slot));
        const std::vector<std::size_t> order = timeOrder(times);
        std::vector<ChildSlot> children;
        // The slots can be moved by now, because times holds its own copies of what aggregateOf
        // reads.
        for (std::size_t at : order) children.push_back(std::move(childSlots[at]));
        std::optional<PlanSlot> plan = aggregateOf(inOrder(times, order));
        if (!plan) return nullptr;
        plan->children = std::move(children);
        return std::make_shared<const PlanSlot>(std::move(*plan));
    }

    // One child: its lesson widened by lead and lag, with the legal break of that span.
    ChildSlot& child = childSlots.front();
    PlanSlot plan;
    plan.span = widenedByLeadLag(child.range, child.preLeadMinutes, child.postLeadMinutes);
    const int span = plan.span.end - plan.span.start;
    // On a certificate day with a lesson from 08:00 to 11:00, lead 10 and lag 5, the span is 195
    // minutes; no pause comes off, so the hours are 3.25. On other days the break follows the
    // widened span and not the plain lesson.
    plan.pauseMinutes = child.certificateDay ? 0 : legalBreakMinutes(span);
    plan.hours = (span - plan.pauseMinutes) / 60.0;
    // Measured from the span and not copied from the child, so lead or lag cut off at the edge of
    // the day is not counted.
    plan.preLeadMinutes = child.range.start - plan.span.start;
    plan.postLeadMinutes = plan.span.end - child.range.end;
    plan.certificateDay = child.certificateDay;
    plan.children = std::move(childSlots);
    return std::make_shared<const PlanSlot>(std::move(plan));
}

double scheduleHoursForDate(const RecordFacts& facts, std::string_view date) {
    const PlanSlot* slot = facts.planSlot(date);
    return slot ? slot->hours : 0;
}

Json scheduleConflictsForDate(const RecordFacts& facts, std::string_view date) {
    Json conflicts = Json::array();
    if (const PlanSlot* slot = facts.planSlot(date)) {
        for (const SlotConflict& conflict : slot->conflicts) conflicts.push_back(toJson(conflict));
    }
    return conflicts;
}

// Times become text here, the form in which createEntry stores them; pause and hours stay numbers.
EntrySlot entrySlotOf(const PlanSlot& slot) {
    return {minutesToTime(slot.span.start), minutesToTime(slot.span.end), slot.pauseMinutes, slot.hours};
}

// Leaves out the free time between children, which the slot's span includes: 08:00-10:00 and
// 11:00-12:30 without lead or lag stay two intervals, while the span runs from 08:00 to 12:30.
std::vector<Interval> scheduleWorkIntervalsForDate(const RecordFacts& facts, std::string_view date) {
    const PlanSlot* slot = facts.planSlot(date);
    if (!slot) return {};
    std::vector<Interval> intervals;
    for (const ChildSlot& child : slot->children) {
        intervals.push_back(widenedByLeadLag(child.range, child.preLeadMinutes, child.postLeadMinutes));
    }
    return mergeIntervals(std::move(intervals));
}

}  // namespace arvelo

// ---- The timetable editor's figures -------------------------------------------------------------------

namespace arvelo {
namespace {

constexpr std::array<std::string_view, 5> EDITOR_WEEKDAYS = {"Mo", "Di", "Mi", "Do", "Fr"};
// There must be exactly two weeks, because effectiveSlot finds the other one as 1 - week. The
// names are also the keys under which the templates are stored.
constexpr std::array<std::string_view, 2> EDITOR_WEEKS = {"evenWeek", "oddWeek"};

// Unlike scheduleSlotHasTime, this ignores the pause, so a slot that holds nothing but a pause
// still takes the other week's times.
bool slotHasStartOrEnd(const Json& slot) {
    return slot.is_object() && (!isNotSet(member(slot, "from")) || !isNotSet(member(slot, "to")));
}

// The pointer leads into the child record, which has to outlive it.
struct EffectiveSlot {
    const Json* slot = nullptr;  // null: none
    bool inherited = false;
};

// The child's own slot of the week when it has a time, else the other week's ("wie andere Woche").
EffectiveSlot effectiveSlot(const Json& child, std::size_t week, std::string_view day) {
    // A single time is enough to count as the child's own: a slot with just a start hides the
    // other week's slot, though it yields neither hours nor conflicts.
    const Json& own = member(member(child, EDITOR_WEEKS[week]), day);
    if (slotHasStartOrEnd(own)) return {&own, false};
    const Json& other = member(member(child, EDITOR_WEEKS[1 - week]), day);
    if (slotHasStartOrEnd(other)) return {&other, true};
    return {};
}

struct EditorConflict {
    std::size_t week;
    std::string_view day;
    int start;
    int end;
    std::size_t first;  // child positions
    std::size_t second;
};

// Compares plain lesson times, without lead and lag, for each week and weekday. Inherited slots
// take part like own ones, so an overlap entered in one week can be listed for both.
std::vector<EditorConflict> editorConflicts(const Json& children) {
    std::vector<EditorConflict> conflicts;
    for (std::size_t week = 0; week < EDITOR_WEEKS.size(); ++week) {
        for (std::string_view day : EDITOR_WEEKDAYS) {
            struct Timed {
                Interval range;
                std::size_t child;
            };
            std::vector<Timed> timed;
            for (std::size_t i = 0; i < children.size(); ++i) {
                EffectiveSlot slot = effectiveSlot(children[i], week, day);
                if (!slot.slot) continue;
                if (auto range = timeRangeOf(*slot.slot)) timed.push_back({*range, i});
            }
            // The order by start lets the inner loop below stop at the first lesson that begins at
            // or after the current end.
            std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
                return a.range.start != b.range.start ? a.range.start < b.range.start : a.range.end < b.range.end;
            });
            for (std::size_t i = 0; i < timed.size(); ++i) {
                for (std::size_t j = i + 1; j < timed.size() && timed[j].range.start < timed[i].range.end; ++j) {
                    int start = std::max(timed[i].range.start, timed[j].range.start);
                    int end = std::min(timed[i].range.end, timed[j].range.end);
                    if (end > start) conflicts.push_back({week, day, start, end, timed[i].child, timed[j].child});
                }
            }
        }
    }
    return conflicts;
}

}  // namespace

// Conflicts are found for the whole period first and refer to children by position, so the list of
// children must stay as it is until the rows are done. That list may be the local legacy, which
// therefore lives through the whole function.
Json scheduleEditorFigures(const Json& period) {
    Json legacy;
    const Json& children = scheduleChildrenOf(period, legacy);
    const std::vector<EditorConflict> conflicts = editorConflicts(children);

    Json conflictList = Json::array();
    for (const auto& conflict : conflicts) {
        const Json& a = children[conflict.first];
        const Json& b = children[conflict.second];
        conflictList.push_back({{"week", EDITOR_WEEKS[conflict.week]},
                                {"weekday", conflict.day},
                                {"from", minutesToTime(conflict.start)},
                                {"to", minutesToTime(conflict.end)},
                                {"childIds", {trimmedText(member(a, "id")), trimmedText(member(b, "id"))}},
                                {"names", {childDisplayName(a), childDisplayName(b)}}});
    }

    Json result = Json::array();
    for (std::size_t position = 0; position < children.size(); ++position) {
        const Json& child = children[position];
        const std::string name = trimmedText(member(child, "name"));
        Json weeks = Json::object();
        bool inConflict = false;
        for (std::size_t week = 0; week < EDITOR_WEEKS.size(); ++week) {
            Json rows = Json::array();
            double weekHours = 0;
            for (std::string_view day : EDITOR_WEEKDAYS) {
                const Json& own = member(member(child, EDITOR_WEEKS[week]), day);
                EffectiveSlot effective = effectiveSlot(child, week, day);
                // The from and to fields show just what the child has in this week itself. Times
                // taken from the other week go into the placeholders, which keeps them apart from
                // entered ones.
                Json row = {{"weekday", day},
                            {"from", own.is_object() && member(own, "from").is_string() ? member(own, "from") : Json("")},
                            {"to", own.is_object() && member(own, "to").is_string() ? member(own, "to") : Json("")},
                            {"inherited", effective.inherited},
                            {"placeholderFrom", ""},
                            {"placeholderTo", ""},
                            {"pauseMinutes", nullptr},
                            {"hours", 0},
                            {"hoursText", ""},
                            {"conflictNote", ""}};
                if (effective.inherited) {
                    row["placeholderFrom"] = member(*effective.slot, "from").is_string() ? member(*effective.slot, "from") : Json("");
                    row["placeholderTo"] = member(*effective.slot, "to").is_string() ? member(*effective.slot, "to") : Json("");
                }
                const Json& from = effective.slot ? member(*effective.slot, "from") : Json();
                const Json& to = effective.slot ? member(*effective.slot, "to") : Json();
                if (timeToMinutes(from) && timeToMinutes(to)) {
                    // Hours count the child's lead and lag; the pause note shows the slot's own times.
                    double hours = 0;
                    // Two readable times in the wrong order, such as 12:00 to 08:00, leave the
                    // hours at 0, yet the row still gets its figures.
                    if (auto range = timeRange(from, to)) {
                        Interval widened = widenedByLeadLag(*range, child);
                        Json wideFrom = minutesToTime(widened.start), wideTo = minutesToTime(widened.end);
                        hours = durationHours(wideFrom, wideTo, automaticPauseMinutes(wideFrom, wideTo));
                    }
                    row["pauseMinutes"] = automaticPauseMinutes(from, to);
                    row["hours"] = jsNumber(round2(hours));
                    row["hoursText"] = formatHours(hours);
                    // The week adds up the unrounded hours and is rounded once at the end. Three
                    // days of 100 minutes thus make 5 hours, where adding the rounded 1.67 would
                    // make 5.01.
                    weekHours += hours;
                }
                std::vector<std::string> notes;
                for (const auto& conflict : conflicts) {
                    if (conflict.week != week || conflict.day != day) continue;
                    if (conflict.first != position && conflict.second != position) continue;
                    // A conflict is stored once for both children, so the row names the other one,
                    // whichever side of the pair this child is on.
                    const Json& other = children[conflict.first == position ? conflict.second : conflict.first];
                    notes.push_back(minutesToTime(conflict.start) + "-" + minutesToTime(conflict.end) + " mit " +
                                    childDisplayName(other));
                }
                for (std::size_t i = 0; i < notes.size(); ++i) {
                    // Several overlaps on one day go into a single text, with " / " before each
                    // one but the first.
                    row["conflictNote"] = row["conflictNote"].get<std::string>() + (i > 0 ? " / " : "") + notes[i];
                }
                rows.push_back(std::move(row));
            }
            // The mark covers the child as a whole: a conflict in either week and on any weekday
            // sets it.
            inConflict = inConflict || std::any_of(conflicts.begin(), conflicts.end(), [&](const EditorConflict& c) {
                             return c.first == position || c.second == position;
                         });
            std::string key(EDITOR_WEEKS[week]);
            weeks[key] = {{"hours", jsNumber(round2(weekHours))}, {"hoursText", formatHours(weekHours)}, {"rows", rows}};
        }
        result.push_back({{"id", trimmedText(member(child, "id"))},
                          {"name", name.empty() ? childDefaultName(position) : name},
                          {"preLeadMinutes", normalizeLeadLagMinutes(member(child, "preLeadMinutes"))},
                          {"postLeadMinutes", normalizeLeadLagMinutes(member(child, "postLeadMinutes"))},
                          {"conflict", inConflict},
                          {"evenWeek", weeks["evenWeek"]},
                          {"oddWeek", weeks["oddWeek"]}});
    }
    return {{"children", result}, {"conflicts", conflictList}};
}

}  // namespace arvelo
