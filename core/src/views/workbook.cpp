#include "arvelo/workbook.hpp"

#include <map>
#include <string>
#include <vector>

#include "arvelo/accounting.hpp"
#include "arvelo/assignments.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/month_sheet.hpp"
#include "arvelo/numbers.hpp"

namespace arvelo {
namespace {

Json numberOrNull(double value, bool present) { return present ? jsNumber(value) : Json(nullptr); }

// A day's credited hours as computed, before the per-day rounding, so that the column sums to the month.
double creditedHours(const Json& credit) {
    const Json& raw = member(credit, "creditedHoursRaw");
    return raw.is_number() ? finiteNumber(raw) : finiteNumber(member(credit, "creditedHours"));
}

Json dayRow(const std::string& date, const Json* entry) {
    const Json none = Json::object();
    const Json& source = entry ? *entry : none;
    return makeRecord({
        {"date", date},
        {"weekday", weekdayLabel(date)},
        {"assignment", std::string(assignmentOf(source))},
        {"from", textOrEmpty(member(source, "from"))},
        {"to", textOrEmpty(member(source, "to"))},
        {"pauseMinutes", numberOrNull(finiteNumber(member(source, "pauseMinutes")), entry != nullptr)},
        {"hours", numberOrNull(finiteNumber(member(source, "hours")), entry != nullptr)},
        {"planHours", nullptr},
        {"actualHours", nullptr},
        {"activity", textOrEmpty(member(source, "activity"))},
        {"note", textOrEmpty(member(source, "note"))},
    });
}

Json rowsOf(const Json& month) {
    std::map<std::string, double, std::less<>> credited;
    for (const auto& credit : listOf(member(month, "dailyCredits"))) {
        credited[std::string(entryDate(credit))] += creditedHours(credit);
    }
    std::map<std::string, std::vector<const Json*>, std::less<>> byDate;
    for (const auto& entry : listOf(member(month, "entries"))) byDate[std::string(entryDate(entry))].push_back(&entry);

    Json rows = Json::array();
    for (const auto& dateValue : listOf(member(month, "dates"))) {
        const std::string date = textOrEmpty(dateValue);
        const double plan = finiteNumber(member(member(member(month, "planByDate"), date), "hours"));
        const auto credit = credited.find(date);
        const double actual = credit != credited.end() ? credit->second : 0;
        const auto entries = byDate.find(date);
        const bool hasEntries = entries != byDate.end() && !entries->second.empty();
        if (!hasEntries && plan == 0 && actual == 0) continue;
        const std::size_t first = rows.size();
        if (hasEntries) {
            for (const Json* entry : entries->second) rows.push_back(dayRow(date, entry));
        } else {
            rows.push_back(dayRow(date, nullptr));
        }
        rows[first]["planHours"] = jsNumber(plan);
        rows[first]["actualHours"] = jsNumber(actual);
    }
    return rows;
}

Json figure(std::string_view label, std::string_view kind, double value, std::string_view total = "") {
    return makeRecord({{"label", label}, {"kind", kind}, {"value", jsNumber(value)}, {"date", ""}, {"total", total}});
}

Json dateFigure(std::string_view label, std::string date) {
    return makeRecord({{"label", label}, {"kind", "date"}, {"value", 0}, {"date", std::move(date)}, {"total", ""}});
}

Json figuresOf(const Json& month, double totalSaldo) {
    const Json& accounting = listOf(member(month, "accountingDates"));
    const Json& days = member(month, "absenceDays");
    auto hours = [&](std::string_view key) { return finiteNumber(member(month, key)); };
    auto assigned = [&](std::string_view name) { return finiteNumber(member(member(month, "byAssignment"), name)); };
    auto counted = [&](std::string_view key) { return finiteNumber(member(days, key)); };
    return Json::array({
        figure("Soll-Arbeitstage", "days", static_cast<double>(accounting.size())),
        dateFigure("von", accounting.empty() ? "" : textOrEmpty(accounting.front())),
        dateFigure("bis", accounting.empty() ? "" : textOrEmpty(accounting.back())),
        figure("Soll-Stunden", "hours", hours("contractTargetHours")),
        figure("Ist-Stunden", "hours", hours("actualHours"), "actualHours"),
        figure("ausbezahlte Plusstunden", "hours", hours("paidPlusHours")),
        figure("Stundensaldo", "hours", hours("monthSaldo")),
        figure("Stundensaldo gesamt", "hours", totalSaldo),
        figure("Planzeit laut Stundenplan", "hours", hours("schedulePlanHours"), "planHours"),
        figure("geplante Abwesenheit", "hours", hours("plannedAbsenceHours")),
        figure("Schulassistenz mit Planzeit", "hours", hours("planHours")),
        figure("Schulassistenz gel. Std.", "hours", assigned("Schulassistenz")),
        figure("Verfügungsstd./Transferz.", "hours", assigned("Verfügungsstd./Transferz.")),
        figure("Fortbildung", "hours", assigned("Fortbildung")),
        figure("DB", "hours", assigned("DB")),
        figure("Fahrzeiten", "hours", assigned("Fahrzeiten")),
        figure("Sonstiges", "hours", assigned("Sonstiges")),
        figure("Urlaub (Tage)", "days", counted("urlaub")),
        figure("Urlaub (Stunden)", "hours", assigned("Urlaub")),
        figure("Urlaub flexibel (Tage)", "days", counted("urlaubFlexibel")),
        figure("Urlaub flexibel (Stunden)", "hours", assigned("Urlaub flexibel")),
        figure("Regenerationstage", "days", counted("regeneration")),
        figure("Sonderurlaub (Tage)", "days", counted("sonderurlaub")),
        figure("Krank (Tage)", "days", counted("krank")),
        figure("Krank (Stunden)", "hours", assigned("Krank")),
        figure("Kind krank (Tage)", "days", counted("kindKrank")),
        figure("Kind krank (Stunden)", "hours", assigned("eigenes Kind krank") + assigned("Kind krank")),
        figure("SK/SbA Stunden", "hours", hours("studentAbsenceHours")),
        figure("Vertretung (Tage)", "days", finiteNumber(member(month, "substitutionDays"))),
        figure("Vertretung (Stunden)", "hours", hours("substitutionHours")),
        figure("Summe Ist", "hours", hours("actualHours"), "actualHours"),
    });
}

Json monthSheet(const RecordFacts& facts, const Json& month, double totalSaldo) {
    const MonthSheetHeading heading = monthSheetHeading(facts, month);
    return makeRecord({
        {"sheetName", textOrEmpty(member(month, "label"))},
        {"title", heading.title},
        {"studentNames", heading.studentNames},
        {"closed", member(month, "closed") == Json(true)},
        {"rows", rowsOf(month)},
        {"figures", figuresOf(month, totalSaldo)},
    });
}

Json yearRow(const Json& month) {
    const Json& days = member(month, "absenceDays");
    auto number = [&](std::string_view key) { return jsNumber(finiteNumber(member(month, key))); };
    auto assigned = [&](std::string_view name) {
        return jsNumber(finiteNumber(member(member(month, "byAssignment"), name)));
    };
    return makeRecord({
        {"key", textOrEmpty(member(month, "key"))},
        {"label", textOrEmpty(member(month, "label"))},
        {"closed", member(month, "closed") == Json(true)},
        {"contractTargetHours", number("contractTargetHours")},
        {"planHours", number("planHours")},
        {"actualHours", number("actualHours")},
        {"paidPlusHours", number("paidPlusHours")},
        {"monthSaldo", number("monthSaldo")},
        {"cumulativeSaldo", number("cumulativeSaldo")},
        {"vacationDays", jsNumber(finiteNumber(member(days, "urlaub")))},
        {"sickDays", jsNumber(finiteNumber(member(days, "krank")))},
        {"studentAbsenceDays", number("studentAbsenceDays")},
        {"substitutionDays", number("substitutionDays")},
        {"dbHours", assigned("DB")},
        {"travelHours", assigned("Fahrzeiten")},
        {"otherHours", assigned("Sonstiges")},
    });
}

}  // namespace

Json monthWorkbookFigures(const RecordFacts& facts, std::string_view monthKey, std::string_view today) {
    const Json month = computeMonth(facts, monthKey, today);
    return monthSheet(facts, month, monthTotalSaldo(facts, month, today));
}

Json schoolYearWorkbookFigures(const RecordFacts& facts, std::string_view today) {
    // One overview: each of its rows is the month's result with the running balance beside it.
    const Json overview = computeOverview(facts, today);
    Json rows = Json::array();
    Json months = Json::array();
    for (const auto& month : listOf(overview)) {
        rows.push_back(yearRow(month));
        months.push_back(monthSheet(facts, month, finiteNumber(member(month, "cumulativeSaldo"))));
    }
    return makeRecord({{"rows", std::move(rows)}, {"months", std::move(months)}});
}

}  // namespace arvelo
