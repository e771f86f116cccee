#include "arvelo/month_sheet.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "arvelo/accounting.hpp"
#include "arvelo/assignments.hpp"
#include "arvelo/contracts.hpp"
#include "arvelo/credit.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/month_view.hpp"
#include "arvelo/numbers.hpp"
#include "arvelo/schedule.hpp"

namespace arvelo {
namespace {

// A minimum, not a limit: the block is one plan row plus the day's entries, padded with blank rows
// up to six. A day with two entries gets three blank rows; a day with seven entries has eight rows
// and no padding.
constexpr std::size_t DAY_BLOCK_ROWS = 6;

std::string plainNumber(double value) { return formatPlainNumber(value); }

std::string dateList(const std::set<std::string>& dates) { return formatDateList(dates); }

// Only an exact zero loses the unit, so a planned day without a pause reads "0".
std::string pauseText(double minutes) { return minutes == 0 ? "0" : plainNumber(minutes) + " min"; }

// First and last name joined by a blank; empty when neither is set.
std::string personName(const Json& header) {
    std::string first = trimmedText(member(header, "firstName"));
    std::string last = trimmedText(member(header, "lastName"));
    // A lone first or last name is returned without a stray blank.
    return first.empty() ? last : last.empty() ? first : first + " " + last;
}

// The dash fills the name cell of the header. Titles take personName directly, because named has
// to see an empty string to leave the heading alone.
std::string joinNames(const Json& header) {
    std::string joined = personName(header);
    return joined.empty() ? "-" : joined;
}

// A heading followed by the person's name, or the heading alone.
std::string named(std::string heading, const std::string& name) {
    return name.empty() ? heading : heading + " " + name;
}

// The result refers either into month or to built, which the caller supplies as storage for a
// freshly built header. Both must therefore outlive the returned reference.
const Json& headerOf(const RecordFacts& facts, const Json& month, Json& built) {
    const Json& stored = member(month, "headerSnapshot");
    if (stored.is_object()) return stored;
    built = buildHeaderSnapshot(member(facts.state(), "profile"));
    return built;
}

// Several different weekly hours within the month give "wechselnd", a single one gives that
// number, and none at all falls back to the contract that applies on firstDate. Variants [30, 30,
// 25] hold two distinct values and give "wechselnd"; [30, 30] collapses to one.
std::string contractHoursLabel(const RecordFacts& facts, const Json& month, const std::string& firstDate) {
    const Json& variants = member(month, "contractHoursPerWeekVariants");
    // A non-empty variants list replaces the single value completely. If it holds no usable
    // number, the label comes from contractHoursForDate and contractHoursPerWeek is not consulted.
    Json candidates = variants.is_array() && !variants.empty() ? variants
                                                                : Json::array({member(month, "contractHoursPerWeek")});
    std::set<double> distinct;
    for (const auto& value : candidates) {
        if (value.is_number() && std::isfinite(value.get<double>())) distinct.insert(value.get<double>());
    }
    if (distinct.size() > 1) return "wechselnd";
    if (distinct.size() == 1) return plainNumber(*distinct.begin());
    return plainNumber(contractHoursForDate(facts, firstDate));
}

// Being a set, the result ignores order and repetition, so [1, 2, 3] and [3, 2, 1, 1] count as the
// same working pattern. Values that are no number, or that toInteger rejects, are skipped.
std::set<int> weekdaySet(const Json& list) {
    std::set<int> days;
    for (const auto& day : listOf(list)) {
        if (!day.is_number()) continue;
        if (auto number = toInteger<int>(day.get<double>())) days.insert(*number);
    }
    return days;
}

// Compares the weekday patterns themselves, not their sizes: {1, 2, 3} and {1, 2, 4} give
// "wechselnd" although both have three days. One non-empty pattern gives its number of days. A
// single empty pattern leads to the profile's workDays, and to "5" when that is not set.
std::string workDaysLabel(const RecordFacts& facts, const Json& month) {
    const Json& state = facts.state();
    const Json& variants = member(month, "workWeekdayVariants");
    // The single weekday list is wrapped in an outer list, so the loop below sees a list of
    // patterns in both cases.
    Json candidates =
        variants.is_array() && !variants.empty() ? variants : Json::array({member(month, "workWeekdays")});
    std::set<std::set<int>> distinct;
    for (const auto& list : candidates) distinct.insert(weekdaySet(list));
    if (distinct.size() > 1) return "wechselnd";
    if (distinct.size() == 1 && !distinct.begin()->empty()) return std::to_string(distinct.begin()->size());
    const Json& declared = member(member(state, "profile"), "workDays");
    if (isNotSet(declared)) return "5";
    auto number = toNumber(declared);
    // A declared value that is no number is printed as it was written.
    return number ? plainNumber(*number) : trimmedText(declared);
}

Json headerFigures(const RecordFacts& facts, const Json& month, const Json& header, const std::string& firstDate) {
    const std::string students = trimmedText(member(header, "studentNames"));
    const std::string label = textOrEmpty(member(month, "label"));
    return makeRecord({
        {"name", joinNames(header)},
        {"studentNames", students.empty() ? "-" : students},
        {"monthName", label.substr(0, label.find(' '))},
        {"year", trimmedText(member(month, "year"))},
        {"contractHoursLabel", contractHoursLabel(facts, month, firstDate)},
        {"workDaysLabel", workDaysLabel(facts, month)},
    });
}

// Common form of a day's plan, whether it comes from the month or from the timetable. The present
// flag separates a planned day without a pause, printed as "0", from a day without a plan, whose
// pause cell stays blank.
struct PlanDay {
    bool present = false;
    std::string from;
    std::string to;
    double pauseMinutes = 0;
    double hours = 0;
    std::string special;
};

// The month's own plan of the date; a record without one falls back to today's timetable.
PlanDay planFor(const RecordFacts& facts, const Json& month, const std::string& date) {
    PlanDay plan;
    const Json& stored = member(member(month, "planByDate"), date);
    // A stored plan is taken as a whole: fields missing from it are not filled in from the
    // timetable.
    if (stored.is_object()) {
        plan.present = true;
        plan.from = textOrEmpty(member(stored, "from"));
        plan.to = textOrEmpty(member(stored, "to"));
        plan.pauseMinutes = finiteNumber(member(stored, "pauseMinutes"));
        plan.special = textOrEmpty(member(stored, "special"));
        plan.hours = finiteNumber(member(stored, "hours"));
    } else if (const PlanSlot* slot = facts.planSlot(date)) {
        plan.present = true;
        // The timetable holds minutes, while a stored plan already holds text, so only this branch
        // converts.
        plan.from = minutesToTime(slot->span.start);
        plan.to = minutesToTime(slot->span.end);
        plan.pauseMinutes = slot->pauseMinutes;
        if (slot->certificateDay) plan.special = CERTIFICATE_SPECIAL;
        plan.hours = slot->hours;
    }
    return plan;
}

// Must keep the six columns of entryRow: from, to, pause, hours, text and assignment. A plan
// without hours leaves the hours and assignment cells blank, but its times, pause and special text
// still appear.
Json planRow(const PlanDay& plan) {
    return Json::array({plan.from, plan.to, plan.present ? pauseText(plan.pauseMinutes) : "",
                        plan.hours > 0 ? formatHours(Json(plan.hours)) : "", plan.special,
                        plan.hours > 0 ? std::string(SCHOOL_ASSISTANCE) : ""});
}

// Times and activity come from the listed entry, pause and hours from its computed counterpart.
// With a null counterpart the hours cell is formatted from zero. A zero pause stays blank here,
// unlike in the plan row.
Json entryRow(const Json& entry, const Json* computed) {
    const double pause = computed ? finiteNumber(member(*computed, "pauseMinutes")) : 0;
    const double hours = computed ? finiteNumber(member(*computed, "hours")) : 0;
    std::string activity = textOrEmpty(member(entry, "activity"));
    // An activity of nothing but white space also gives way to the note.
    if (trim(activity).empty()) activity = textOrEmpty(member(entry, "note"));
    return Json::array({textOrEmpty(member(entry, "from")), textOrEmpty(member(entry, "to")), pause > 0 ? pauseText(pause) : "",
                        formatHours(Json(hours)), activity, std::string(assignmentOf(entry))});
}

// Builds one record per date in the month's own date list, so an entry dated outside that list
// does not appear. The lookup maps hold pointers into month and listed, which must stay unchanged
// while this runs.
Json dayFigures(const RecordFacts& facts, const Json& month, const Json& listed, bool closed) {
    const Json& state = facts.state();
    std::map<std::string, double, std::less<>> credited;
    for (const auto& credit : listOf(member(month, "dailyCredits"))) {
        // emplace keeps the first credit found for a date.
        credited.emplace(std::string(entryDate(credit)), finiteNumber(member(credit, "creditedHours")));
    }
    std::map<std::string, const Json*, std::less<>> computedById;
    for (const auto& entry : listOf(member(month, "entries"))) {
        const std::string id = trimmedText(member(entry, "id"));
        // Entries without an id are left out of the map. A listed entry without one then looks up
        // the empty string, finds nothing and is printed with zero hours.
        if (!id.empty()) computedById.emplace(id, &entry);
    }
    std::map<std::string, std::vector<const Json*>, std::less<>> byDate;
    // Entries of the same date keep their order from the list.
    for (const auto& entry : listed) byDate[std::string(entryDate(entry))].push_back(&entry);

    // Holidays and vacations come from the same source, so a frozen calendar is not mixed with the
    // current one.
    const Json& calendar =
        member(month, "calendarSnapshot").is_object() ? member(month, "calendarSnapshot") : state;
    const std::set<std::string> holidays = textSet(member(calendar, "holidays"));
    const std::set<std::string> vacations = textSet(member(calendar, "vacations"));

    Json days = Json::array();
    for (const auto& dateValue : listOf(member(month, "dates"))) {
        const std::string date = textOrEmpty(dateValue);
        const PlanDay plan = planFor(facts, month, date);
        Json rows = Json::array({planRow(plan)});
        if (auto found = byDate.find(date); found != byDate.end()) {
            for (const Json* entry : found->second) {
                // A closed month lists its computed entries themselves.
                const Json* computed = entry;
                // Entries of an open month are the stored ones and take their pause and hours from
                // the computed entry with the same id.
                if (!closed) {
                    auto match = computedById.find(trimmedText(member(*entry, "id")));
                    computed = match != computedById.end() ? match->second : nullptr;
                }
                rows.push_back(entryRow(*entry, computed));
            }
        }
        while (rows.size() < DAY_BLOCK_ROWS) rows.push_back(Json::array({"", "", "", "", "", ""}));

        auto found = credited.find(date);
        const double actual = found != credited.end() ? found->second : 0;
        // Negative when less was credited than planned: 4.5 credited against a plan of 6 gives
        // -1.5. A planned day without any credit shows the full plan as a minus.
        const double deviation = actual - plan.hours;
        days.push_back(makeRecord({
            {"date", date},
            {"dateText", formatDate(date)},
            {"weekday", weekdayLabel(date)},
            {"weekend", isWeekend(date)},
            {"holiday", holidays.count(date) > 0},
            {"vacation", vacations.count(date) > 0},
            {"actualText", formatHours(Json(actual))},
            {"deviationText", formatHours(Json(deviation))},
            {"deviationSign", hoursSign(deviation)},
            {"rows", std::move(rows)},
        }));
    }
    return days;
}

Json line(std::string_view label, std::string value) { return makeRecord({{"label", label}, {"value", value}}); }

// The sign follows the rounded value, so a tiny remainder such as -0.004 is not marked negative
// next to a figure of zero. Zero itself counts as positive.
Json signedLine(std::string_view label, double value) {
    return makeRecord({{"label", label}, {"value", formatHours(Json(value))},
                       {"sign", round2(value) < 0 ? "negative" : "positive"}});
}

// The name must match the key in byAssignment exactly, including dots and umlauts. It is a lookup
// key, not a label that can be reworded freely.
double assignmentHours(const Json& month, std::string_view name) {
    return finiteNumber(member(member(month, "byAssignment"), name));
}

std::string hoursOf(const Json& month, std::string_view key) { return formatHours(member(month, key)); }

// An int argument also lands here, because the standard conversion to double beats the conversion
// to Json.
std::string daysText(double count) { return countText(plainNumber(count), "Tag", "Tage"); }
std::string daysText(const Json& count) { return daysText(finiteNumber(count)); }

// Combines two sources: day counts come from absenceDays, hours from byAssignment or from totals
// of the month. The order of the array is the order of the lines. Both child sickness assignments
// are added before formatting, so 3 h and 4.5 h become one figure of 7.5 h.
Json coverFigures(const Json& month) {
    const Json& days = member(month, "absenceDays");
    auto hours = [&](std::string_view name) { return formatHours(Json(assignmentHours(month, name))); };
    return Json::array({
        line("Schulassistenz mit Planzeit", hoursOf(month, "planHours")),
        line("Schulassistenz gel. Std.", hours("Schulassistenz")),
        line("Verfügungsstd./Transferz.", hours("Verfügungsstd./Transferz.")),
        line("Fortbildung", hours("Fortbildung")),
        line("DB", hours("DB")),
        line("Fahrzeiten", hours("Fahrzeiten")),
        line("Sonstiges", hours("Sonstiges")),
        line("Urlaub", daysText(member(days, "urlaub")) + " · " + hours("Urlaub")),
        line("Urlaub flexibel", daysText(member(days, "urlaubFlexibel")) + " · " + hours("Urlaub flexibel")),
        line("Regenerationstage", daysText(member(days, "regeneration"))),
        line("Sonderurlaub", daysText(member(days, "sonderurlaub"))),
        line("Krank", daysText(member(days, "krank")) + " · " + hours("Krank")),
        line("Kind krank",
             daysText(member(days, "kindKrank")) + " · " +
                 formatHours(Json(assignmentHours(month, "eigenes Kind krank") + assignmentHours(month, "Kind krank")))),
        line("Summe Ist", hoursOf(month, "actualHours")),
    });
}

Json accountFigures(const RecordFacts& facts, const Json& month, std::string_view today) {
    const Json& accounting = listOf(member(month, "accountingDates"));
    const Json& dates = listOf(member(month, "dates"));
    const std::string first = !accounting.empty() ? textOrEmpty(accounting.front()) : !dates.empty() ? textOrEmpty(dates.front()) : "";
    const std::string last = !accounting.empty() ? textOrEmpty(accounting.back()) : !dates.empty() ? textOrEmpty(dates.back()) : "";
    const double saldo = finiteNumber(member(month, "monthSaldo"));
    const double total = monthTotalSaldo(facts, month, today);
    auto plain = [](std::string_view label, std::string value) {
        return makeRecord({{"label", label}, {"value", std::move(value)}, {"sign", ""}});
    };
    return Json::array({
        plain("Soll-Arbeitstage", std::to_string(accounting.size())),
        plain("von", formatDate(first)),
        plain("bis", formatDate(last)),
        plain("Soll-Stunden", hoursOf(month, "contractTargetHours")),
        plain("Ist-Stunden", hoursOf(month, "actualHours")),
        plain("ausbezahlte Plusstunden", hoursOf(month, "paidPlusHours")),
        signedLine("Stundensaldo", saldo),
        signedLine("Stundensaldo gesamt", total),
    });
}

// Lists the dates behind the absence counts. Dates are collected in sets, so two entries of one
// assignment on the same day give one date. The day counts mostly come from the month's
// absenceDays and are not derived from these lists.
Json absenceFigures(const RecordFacts& facts, const Json& month, bool closed) {
    const Json& state = facts.state();
    const Json& calendar =
        member(month, "calendarSnapshot").is_object() ? member(month, "calendarSnapshot") : state;
    const std::set<std::string> vacations = textSet(member(calendar, "vacations"));
    // A closed month keeps the accounting dates it was closed with.
    const std::set<std::string> frozenAccounting = textSet(member(month, "accountingDates"));
    // For an open month the question goes to the current facts; for a closed one only the stored
    // list decides.
    auto accountingDate = [&](const std::string& date) {
        return closed ? frozenAccounting.count(date) > 0 : isAccountingDate(facts, date);
    };

    std::map<std::string, std::set<std::string>, std::less<>> byAssignment;
    std::set<std::string> sick;
    for (const auto& entry : listOf(member(month, "entries"))) {
        const std::string date(entryDate(entry));
        if (!isValidIsoDate(date)) continue;
        const std::string_view assignment = assignmentOf(entry);
        // Student absences are listed on any valid date, other assignments only on accounting
        // dates.
        if (isStudentAbsence(assignment) || accountingDate(date)) byAssignment[std::string(assignment)].insert(date);
        if (hasAssignment(entry, Assignment::Sick) && accountingDate(date)) sick.insert(date);
    }
    // Returns a copy, which the callers below can erase from or merge without touching
    // byAssignment.
    auto datesOf = [&](std::string_view name) {
        auto found = byAssignment.find(name);
        return found != byAssignment.end() ? found->second : std::set<std::string>();
    };
    // A date with both vacation and sickness is listed under sickness only: vacation on the 3rd,
    // 4th and 5th with sickness on the 4th leaves the 3rd and 5th.
    auto withoutSickDays = [&](std::set<std::string> dates) {
        for (const auto& date : sick) dates.erase(date);
        return dates;
    };
    std::set<std::string> childSick = datesOf("eigenes Kind krank");
    // merge drops dates present in both sets, so a day entered under both names is listed once.
    childSick.merge(datesOf("Kind krank"));
    const std::set<std::string> regeneration = datesOf("Regenerationstag");
    int regenerationInVacation = 0;
    for (const auto& date : regeneration) regenerationInVacation += vacations.count(date) > 0 ? 1 : 0;
    const std::set<std::string> studentSick = datesOf("Schüler krank");
    const std::set<std::string> sba = datesOf("SbA");

    const Json& days = member(month, "absenceDays");
    // Takes the number of days from absenceDays, while the listed helper below counts the dates
    // themselves.
    auto counted = [&](const char* key, const std::set<std::string>& dates) {
        return daysText(member(days, key)) + " · " + dateList(dates);
    };
    auto listed = [](const std::set<std::string>& dates) {
        return daysText(static_cast<double>(dates.size())) + " · " + dateList(dates);
    };
    // This count comes from the month, the vacation share from the entry dates. As the two can
    // differ, the school-time line is floored at zero: 2 days with 1 in vacation give 1, and 0
    // days with 1 in vacation give 0 instead of -1.
    const double regenerationDays = finiteNumber(member(days, "regeneration"));
    return Json::array({
        line("Urlaub", counted("urlaub", withoutSickDays(datesOf("Urlaub")))),
        line("Urlaub flexibel", counted("urlaubFlexibel", withoutSickDays(datesOf("Urlaub flexibel")))),
        line("Regeneration", counted("regeneration", regeneration)),
        line("Reg. in Ferien", daysText(regenerationInVacation)),
        line("Reg. in Schulzeit", daysText(std::max(0.0, regenerationDays - regenerationInVacation))),
        line("Sonderurlaub", counted("sonderurlaub", datesOf("Sonderurlaub"))),
        line("Krank", counted("krank", sick)),
        line("Eigenes Kind krank", counted("kindKrank", childSick)),
        line("SK", listed(studentSick)),
        line("SbA", listed(sba)),
        line("SK/SbA Stunden", hoursOf(month, "studentAbsenceHours")),
        line("Vertretung", daysText(member(month, "substitutionDays")) + " · " + hoursOf(month, "substitutionHours")),
    });
}

}  // namespace

MonthSheetHeading monthSheetHeading(const RecordFacts& facts, const Json& month) {
    Json built;
    const Json& header = headerOf(facts, month, built);
    const std::string students = trimmedText(member(header, "studentNames"));
    return {named("Stundennachweis", personName(header)), students.empty() ? "-" : students};
}

// Entry point for the sheet. It computes the month, picks the entries to list and the header, then
// lets the helpers fill one field each. The month stays alive to the end because the helpers and
// the header may refer into it.
Json monthSheetFigures(const RecordFacts& facts, std::string_view monthKey, std::string_view today) {
    const Json& state = facts.state();
    const Json month = computeMonth(facts, monthKey, today);
    // Only a real boolean true counts as closed; a text or number does not.
    const bool closed = member(month, "closed") == Json(true);

    const Json& accounting = listOf(member(month, "accountingDates"));
    const Json& dates = listOf(member(month, "dates"));
    // Needed for the contract hours label, which uses it when the month itself carries no usable
    // weekly hours.
    const std::string firstDate = !accounting.empty() ? textOrEmpty(accounting.front())
                                  : !dates.empty()    ? textOrEmpty(dates.front())
                                                      : std::string();
    // A closed month shows what it was closed with; an open one the stored list in its own order.
    const Json& listed = closed ? listOf(member(month, "entries"))
                                : listOf(member(member(state, "entries"), textOrEmpty(member(month, "key"))));

    // Declared here so that a header built on demand lives as long as the reference to it.
    Json built;
    const Json& header = headerOf(facts, month, built);
    const std::string name = personName(header);
    Json figures = Json::object();
    // Matches the eight fields appended below; adjust it when a field is added.
    reserveFields(figures, 8);
    appendField(figures, "title", named("Stundennachweis", name));
    appendField(figures, "coverTitle", named("Deckblatt", name));
    appendField(figures, "header", headerFigures(facts, month, header, firstDate));
    appendField(figures, "days", dayFigures(facts, month, listed, closed));
    appendField(figures, "cover", coverFigures(month));
    appendField(figures, "account", accountFigures(facts, month, today));
    appendField(figures, "absences", absenceFigures(facts, month, closed));
    // The printed sheet lists every warning of the month, acknowledged or not, each compacted.
    Json warnings = Json::array();
    for (const auto& warning : listOf(member(month, "warnings"))) {
        // Entries of the warnings list that are not text are skipped.
        if (warning.is_string()) warnings.push_back(compactWarning(warning.get<std::string>()));
    }
    appendField(figures, "warnings", std::move(warnings));
    return figures;
}

}  // namespace arvelo
