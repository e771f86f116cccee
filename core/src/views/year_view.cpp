/*
 * Gathers a school year's computed months, warnings, vacation check and setup state into the
 * records behind the dashboard and the year printout. Month rows come from the accounting code;
 * from their warnings and the periods without a start date a single list of items is built, and
 * the setup state is then derived from that list. The order matters: acknowledgements are pruned
 * before the warnings are filtered, and the items must exist before the setup state is worked out.
 * Results hold formatted German text next to keys and flags, and pruned acknowledgements are
 * returned for the caller to store.
 */
#include "arvelo/year_view.hpp"

#include <string>
#include <vector>

#include "arvelo/accounting.hpp"
#include "arvelo/calendar.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/month_view.hpp"
#include "arvelo/months.hpp"
#include "arvelo/numbers.hpp"
#include "arvelo/vacation.hpp"
#include "arvelo/warnings.hpp"

namespace arvelo {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Plain, case-sensitive substring tests, so the German wording of the warnings acts as a key here:
// rewording a warning can change the areas it is sorted into.
bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (auto part : parts) {
        if (contains(text, part)) return true;
    }
    return false;
}

// A count no integer holds shows as none, as one that is no number.
std::string count(const Json& value) { return std::to_string(toInteger<long long>(finiteNumber(value)).value_or(0)); }

// Turns one warning text into a display item. The strings taken by value are moved into the record
// at the end, so the tests that read them have to stay above that point.
Json warningItem(std::string id, std::string monthKey, std::string monthLabel, const std::string& warning,
                 std::string severity, std::string targetView, int year) {
    const auto dates = datesFromText(warning);
    // True when the warning starts with the prefix; searching backwards from position 0 can match
    // nowhere else.
    const bool bv = warning.rfind(BV_WARNING_PREFIX, 0) == 0;
    std::string compact = compactWarning(warning);
    // Cuts off as many characters as the prefix has, which requires compactWarning to leave the
    // prefix at the front.
    if (bv) compact.erase(0, BV_WARNING_PREFIX.size());
    // An item without a month gets no key, and neither does a warning that may not be
    // acknowledged. An empty key therefore means that the item cannot be ticked off.
    const std::string key = !monthKey.empty() && isAcknowledgableWarning(warning)
                                ? warningAcknowledgementKey(year, monthKey, warning)
                                : std::string();
    // The areas of the setup strip are plain text tests over the warning and its place.
    const std::string probe = warning + " " + monthLabel;
    // One warning can fall into several areas. The target view settles it for configuration items,
    // while month warnings arrive with an empty view and are sorted by their text alone.
    Json areas = Json::array();
    if (targetView == "settings" ||
        containsAny(probe, {"Vertragszeitraum", "Vertragszeiträume", "kein Vertragszeitraum",
                            "Arbeitstage für Sollzeit und Urlaub"})) {
        areas.push_back("contract");
    }
    if (targetView == "schedule" || containsAny(probe, {"Stundenplan", "Schulassistenz-Eintrag"})) {
        areas.push_back("schedule");
    }
    if (containsAny(probe, {"Ferienkalender", "Ferien-iCal"})) areas.push_back("calendar");
    // Belonging to an area is enough to count as configuration. The two further texts are looked
    // for in the warning itself, without the month label.
    const bool configuration =
        !areas.empty() || containsAny(warning, {"Gültig-bis-Datum fehlt", "Enddatum liegt vor Startdatum"});
    return makeRecord({{"id", std::move(id)},
                       {"monthKey", std::move(monthKey)},
                       {"monthLabel", std::move(monthLabel)},
                       {"warning", warning},
                       {"date", dates.empty() ? "" : dates.front()},
                       {"dateText", dates.empty() ? "" : formatDate(dates.front())},
                       {"severity", std::move(severity)},
                       {"compact", std::move(compact)},
                       {"isBv", bv},
                       {"acknowledgementKey", key},
                       {"targetView", std::move(targetView)},
                       {"configuration", configuration},
                       {"areas", std::move(areas)}});
}

// Periods of either list that lack a start date take part in nothing.
void missingStartItems(Json& items, const Json& periods, const char* fallback, const char* kind, const char* place,
                       const char* view, const char* idPrefix, int year) {
    for (const auto& period : listOf(periods)) {
        // Periods that have a start date are passed over. The others get an item without a month
        // key, which cannot be acknowledged and so stays until the date is entered.
        if (!isNotSet(member(period, "validFrom"))) continue;
        std::string label = trimmedText(member(period, "label"));
        if (label.empty()) label = fallback;
        // The prefix keeps contract and schedule items apart even if their periods share an id:
        // "c1" becomes "config-contract-c1" in one list and "config-schedule-c1" in the other. The
        // place is passed as the month label and so takes part in the area tests.
        items.push_back(warningItem(idPrefix + textOrEmpty(member(period, "id")), "", place,
                                    label + ": Gültig-von-Datum fehlt; " + kind + " bitte prüfen.", "warning", view,
                                    year));
    }
}

// Configuration items, then the months' unacknowledged warnings; the acknowledgements pruned on the way.
Json warningItemsOf(const RecordFacts& facts, const std::vector<const Json*>& months) {
    const Json& state = facts.state();
    const int year = schoolYearStartOf(state);
    Json items = Json::array();
    missingStartItems(items, member(state, "contractPeriods"), "Vertragszeitraum", "Vertragszeitraum", "Stammdaten",
                      "settings", "config-contract-", year);
    missingStartItems(items, member(state, "schedulePeriods"), "Stundenplan", "Stundenplanzeitraum", "Stundenplan",
                      "schedule", "config-schedule-", year);

    // Pruning compares the stored acknowledgements with the warnings of the months passed in, so
    // callers have to hand over the whole school year and not a single month.
    Json groups = Json::array();
    for (const Json* month : months) {
        groups.push_back(makeRecord({{"monthKey", member(*month, "key")}, {"warnings", listOf(member(*month, "warnings"))}}));
    }
    const Json& stored = member(state, "warningAcknowledgements");
    const Json pruned = pruneWarningAcknowledgements(stored, year, groups);
    // If nothing usable was stored, an empty result does not count as a change. Without this case
    // a state that never had acknowledgements would be reported as changed on each call.
    const bool changed = stored.is_object() ? pruned != stored : !pruned.empty();

    for (const Json* month : months) {
        const std::string key = textOrEmpty(member(*month, "key"));
        const std::string label = textOrEmpty(member(*month, "label"));
        std::vector<std::string> messages;
        for (const auto& warning : listOf(member(*month, "warnings"))) {
            // Takes over strings alone, because the conversion would throw on other values.
            if (warning.is_string()) messages.push_back(warning.get<std::string>());
        }
        // Filters with the pruned acknowledgements, so the list shown matches the ones that are
        // returned for storing.
        for (const auto& text : filterAcknowledgedWarnings(year, key, messages, pruned)) {
            // Month and text together form the id, which keeps the same warning in two months
            // apart. The severity comes from the text and the target view stays empty.
            items.push_back(warningItem(key + "-" + text, key, label, text, warningSeverity(text), "", year));
        }
    }
    return makeRecord({{"items", std::move(items)}, {"acknowledgements", pruned}, {"acknowledgementsChanged", changed}});
}

// True as soon as one item names the area. Acknowledged warnings are no longer in the list, so
// they do not count here.
bool hasArea(const Json& items, std::string_view area) {
    for (const auto& item : items) {
        for (const auto& name : listOf(member(item, "areas"))) {
            if (name == area) return true;
        }
    }
    return false;
}

// One day with both a start and an end is enough. A day with just one of them does not count, and
// a week that is no object has no times.
bool slotWithTimes(const Json& week) {
    if (!week.is_object()) return false;
    for (const auto& [day, slot] : week.items()) {
        if (!textOrEmpty(member(slot, "from")).empty() && !textOrEmpty(member(slot, "to")).empty()) return true;
    }
    return false;
}

// Contract, timetable and holiday calendar are done when their data exist and no open item names
// their area; personal data and children depend on the data alone. A period with valid hours
// therefore does not complete the contract while a contract warning is open.
Json setupStatus(const RecordFacts& facts, const Json& items) {
    const Json& state = facts.state();
    const Json& profile = member(state, "profile");
    bool contract = false;
    for (const auto& period : listOf(member(state, "contractPeriods"))) {
        // Start date and positive weekly hours must come from the same period; two half-filled
        // periods do not add up to one.
        contract = contract || (!isNotSet(member(period, "validFrom")) && finiteNumber(member(period, "hoursPerWeek")) > 0);
    }
    bool children = false;
    for (const auto& student : listOf(member(profile, "students"))) children = children || !trimmedText(member(student, "name")).empty();
    bool timetable = false;
    for (const auto& period : listOf(member(state, "schedulePeriods"))) {
        // A timetable period needs both ends here, while the contract test above asks for the
        // start alone.
        if (isNotSet(member(period, "validFrom")) || isNotSet(member(period, "validTo"))) continue;
        for (const auto& child : listOf(member(period, "children"))) {
            // The even or the odd week of a single child is enough to count as a timetable.
            timetable = timetable || slotWithTimes(member(child, "evenWeek")) || slotWithTimes(member(child, "oddWeek"));
        }
    }
    return makeRecord({{"Stammdaten", !trimmedText(member(profile, "firstName")).empty() &&
                                          !trimmedText(member(profile, "lastName")).empty()},
                       {"Vertrag", !hasArea(items, "contract") && contract},
                       {"Kinder", children},
                       {"Stundenplan", !hasArea(items, "schedule") && timetable},
                       {"Ferienkalender", !hasArea(items, "calendar") &&
                                              hasVacationCalendarForSchoolYear(Json(schoolYearStartOf(state)), state)}});
}

std::string statusText(const std::string& status) {
    if (status == "ok") return "OK";
    if (status == "missing") return "fehlt";
    return status;  // "abweichend" and anything else as it stands
}

// Formats the vacation status as a one-line summary, a list of figures, tiles and one line per
// rule. The calculation itself is done in the facts; this part turns its numbers into text.
Json vacationCheck(const RecordFacts& facts) {
    const Json& state = facts.state();
    const VacationStatus& status = facts.vacationStatus();
    const VacationUsage& usage = status.usage;
    // Hides the file's own count within this function: it takes a number of days and not a stored
    // value.
    const auto count = [](std::size_t days) { return formatPlainNumber(static_cast<double>(days)); };
    const double missing = static_cast<double>(status.missingDates.size());
    const double over = status.overbookedTotal;
    const std::string missingTotal = count(status.missingDates.size());
    const std::string overTotal = formatPlainNumber(over);
    const std::string expectedTotal = count(status.expectedDates.size());
    const std::string actualTotal = count(usage.regularDates.size());
    const std::string usedTotal = count(usage.usedDates.size());
    const std::string flexibleTotal = count(usage.flexibleDates.size());
    const std::string regenerationTotal = count(status.regenerationTotal);
    const std::string specialLeaveTotal = count(status.specialLeaveTotal);
    const std::string entitlement = formatPlainNumber(nonNegativeNumber(member(member(state, "profile"), "vacationDays")));
    const auto days = [](const std::string& number) { return countText(number, "Tag", "Tage"); };
    // Days over the entitlement take precedence over missing ones: with 2 over and 3 missing the
    // summary reads "2 Tage über Anspruch". The missing days still appear in the figures and
    // tiles.
    std::string summary = over > 0 ? countText(overTotal, "Tag über Anspruch", "Tage über Anspruch")
                          : missing > 0 ? countText(missingTotal, "Tag fehlt", "Tage fehlen")
                                        : "OK";
    // The figures and the tiles below show the same nine values in the same order, so a change to
    // one list belongs in the other too. The last three go without a unit in both.
    Json figures = Json::array({"Anspruch " + days(entitlement),
                                "Ferienurlaub erwartet " + days(expectedTotal),
                                "Ferienurlaub eingetragen " + days(actualTotal),
                                "fehlend " + days(missingTotal),
                                "Urlaub verbraucht gesamt " + days(usedTotal),
                                "über Anspruch " + days(overTotal),
                                "flexibel " + flexibleTotal,
                                "Regeneration " + regenerationTotal,
                                "Sonderurlaub " + specialLeaveTotal});
    const auto tile = [](const char* label, std::string value) { return makeRecord({{"label", label}, {"value", std::move(value)}}); };
    Json tiles = Json::array({tile("Anspruch", days(entitlement)),
                              tile("Ferienurlaub erwartet", days(expectedTotal)),
                              tile("Ferienurlaub eingetragen", days(actualTotal)),
                              tile("fehlend", days(missingTotal)),
                              tile("Urlaub verbraucht gesamt", days(usedTotal)),
                              tile("über Anspruch", days(overTotal)),
                              tile("flexibel", flexibleTotal),
                              tile("Regeneration", regenerationTotal),
                              tile("Sonderurlaub", specialLeaveTotal)});
    Json rules = Json::array();
    for (const VacationRuleResult& rule : status.rules) {
        // Within the loop this name means the rule's status and hides the record of the same name
        // above.
        const std::string state(rule.status);
        const std::string expected = formatDateList(rule.expectedDates);
        const std::string actual = formatDateList(rule.actualDates);
        rules.push_back(makeRecord({{"label", std::string(rule.rule->label)},
                                    {"status", state},
                                    {"statusText", statusText(state)},
                                    {"expected", expected},
                                    {"actual", actual},
                                    {"line", "Soll: " + expected + " · Ist: " + actual}}));
    }
    return makeRecord({{"summary", std::move(summary)},
                       {"openAtFirst", missing > 0 || over > 0},
                       {"missingTotal", jsNumber(missing)},
                       {"figures", std::move(figures)},
                       {"tiles", std::move(tiles)},
                       {"rules", std::move(rules)}});
}

const Json& hoursOf(const Json& row, const char* assignment) { return member(member(row, "byAssignment"), assignment); }

// Formats one month for the year table. The cell keys are the column names, and the signs use the
// same names for the two balances. A balance of exactly 0 counts as positive.
Json yearRow(const Json& row, bool future) {
    const double monthSaldo = finiteNumber(member(row, "monthSaldo"));
    const double runningSaldo = finiteNumber(member(row, "cumulativeSaldo"));
    const Json& absences = member(row, "absenceDays");
    // Hours go through formatHours and days through count, so an unreadable number of days shows
    // as 0. Closed months show "Ja" and open ones an empty cell.
    Json cells = makeRecord({
        {"Vertrag-Soll", formatHours(member(row, "contractTargetHours"))},
        {"Planzeit", formatHours(member(row, "planHours"))},
        {"Ist", formatHours(member(row, "actualHours"))},
        {"ausbezahlt", formatHours(member(row, "paidPlusHours"))},
        {"Saldo Monat", formatHours(member(row, "monthSaldo"))},
        {"Saldo gesamt", formatHours(member(row, "cumulativeSaldo"))},
        {"Abschluss", isTrue(member(row, "closed")) ? "Ja" : ""},
        {"Stundenplan", formatHours(member(row, "schedulePlanHours"))},
        {"gepl. Abwesenheit", formatHours(member(row, "plannedAbsenceHours"))},
        {"Urlaub", count(member(absences, "urlaub"))},
        {"Krank", count(member(absences, "krank"))},
        {"Ausfall 1", formatHours(member(row, "planActualDifferenceHours"))},
        {"Ausfall SK/SbA", formatHours(member(row, "studentAbsenceHours"))},
        {"SK/SbA", count(member(row, "studentAbsenceDays"))},
        {"SK/SbA Jahr", count(member(row, "cumulativeStudentAbsenceDays"))},
        {"Vertretung", count(member(row, "substitutionDays"))},
        {"Vertretung Jahr", count(member(row, "cumulativeSubstitutionDays"))},
        {"Vertretung Std.", formatHours(member(row, "substitutionHours"))},
        {"Fortbildung", formatHours(hoursOf(row, "Fortbildung"))},
        {"DB", formatHours(hoursOf(row, "DB"))},
        {"Fahrzeit", formatHours(hoursOf(row, "Fahrzeiten"))},
        {"Sonstiges", formatHours(hoursOf(row, "Sonstiges"))},
    });
    return makeRecord({{"key", member(row, "key")},
                       {"label", member(row, "label")},
                       {"closed", isTrue(member(row, "closed"))},
                       {"future", future},
                       {"cells", std::move(cells)},
                       {"signs", makeRecord({{"Saldo Monat", monthSaldo < 0 ? "negative" : "positive"},
                                             {"Saldo gesamt", runningSaldo < 0 ? "negative" : "positive"}})}});
}

// The year printout's balance tiles. Printed before the school year's last month has ended, the end
// balance is a forecast and says so; the balance up to today's month stands beside it, so a sheet handed in
// mid-year states no forecast as a balance.
Json yearPrintTiles(const Json& state, const Json& rows, std::string_view today) {
    const Json none = Json::object();
    // Without rows an empty record stands in, so that the tile can still be built. It is a local
    // because last refers to it.
    const Json& last = rows.empty() ? none : rows.back();
    const auto balance = [](std::string label, const Json& row) {
        return makeRecord({{"label", std::move(label)}, {"value", formatHours(member(row, "cumulativeSaldo"))}});
    };
    const std::string end = monthEndDate(state, MONTH_SEQUENCE.back().key);
    // Compares the dates as text, which orders them correctly as long as both are written year
    // first with padded digits. On the last day itself the two are equal, so the balance still
    // counts as a forecast.
    if (std::string(today) > end) return Json::array({balance("Saldo gesamt", last)});
    Json tiles = Json::array({balance("Saldo gesamt · Prognose zum Schuljahresende", last)});
    // A day outside the school year has no index, and the forecast then stands alone. The index
    // also picks the row, so the rows have to follow the order of the month sequence.
    const auto index = monthIndexForDate(today, schoolYearStartOf(state));
    if (index && *index < rows.size()) {
        tiles.push_back(balance("Saldo bis " + textOrEmpty(member(rows[*index], "label")), rows[*index]));
    }
    return tiles;
}

}  // namespace

// Gives the same items as the dashboard's warnings for callers that need nothing else. It computes
// the months itself, without the overview.
Json schoolYearWarningItems(const RecordFacts& facts, std::string_view today) {
    std::vector<Json> months;
    months.reserve(MONTH_SEQUENCE.size());
    for (const auto& month : MONTH_SEQUENCE) months.push_back(computeMonth(facts, month.key, today));
    // The pointers are taken in a second pass, after the vector has been filled. Taking them while
    // it grows would leave them dangling if the elements moved.
    std::vector<const Json*> pointers;
    for (const auto& month : months) pointers.push_back(&month);
    return warningItemsOf(facts, pointers);
}

// Two points in time meet here: the chosen month sets the tiles, the future flags and the summary
// line, while today goes into the overview and the balance tiles of the printout.
Json dashboardFigures(const RecordFacts& facts, std::string_view monthKey, std::string_view today) {
    const Json& state = facts.state();
    const Json overview = computeOverview(facts, today);
    // A reference into the overview, as are the rows and pointers taken below, so the overview has
    // to stay alive and unchanged until the result is built.
    const Json& rows = listOf(overview);
    // A month key that matches no row leaves the last month active. Without rows the index is 0
    // and is not used to read a row.
    std::size_t active = rows.empty() ? 0 : rows.size() - 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (member(rows[i], "key") == monthKey) active = i;
    }
    const Json none = Json::object();
    const Json& row = rows.empty() ? none : rows[active];
    const Json& last = rows.empty() ? none : rows.back();

    // The sign is filled in for balances alone; other tiles leave it empty. Zero counts as
    // positive, as in the year rows.
    const auto tile = [](const char* id, const char* label, const Json& value, bool signed_) {
        const double number = finiteNumber(value);
        return makeRecord({{"id", id},
                           {"label", label},
                           {"text", formatHours(value)},
                           {"sign", signed_ ? (number < 0 ? "negative" : "positive") : ""}});
    };
    Json tiles = Json::array({tile("metricTotalSaldo", "Saldo gesamt", member(row, "cumulativeSaldo"), true),
                              tile("metricMonthSaldo", "Saldo Monat", member(row, "monthSaldo"), true),
                              tile("metricActual", "Ist Monat", member(row, "actualHours"), false),
                              tile("metricTarget", "Vertrag-Soll", member(row, "contractTargetHours"), false),
                              tile("metricPlan", "Planzeit", member(row, "planHours"), false)});

    Json yearRows = Json::array();
    std::vector<const Json*> months;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Future means later than the chosen month, not later than today: with the fourth row
        // active, the flag starts at the fifth.
        yearRows.push_back(yearRow(rows[i], i > active));
        months.push_back(&rows[i]);
    }
    // The items have to be built before the setup state, which reads them, and are moved into the
    // result after that.
    Json warnings = warningItemsOf(facts, months);
    Json setup = setupStatus(facts, warnings["items"]);

    const Json& profile = member(state, "profile");
    Json profileFigures = makeRecord({
        {"vacationDays", countText(formatPlainNumber(nonNegativeNumber(member(profile, "vacationDays"))), "Tag", "Tage")},
        {"contractHours", formatHours(member(profile, "contractHours"))},
        {"workDays", formatPlainNumber(finiteNumber(member(profile, "workDays")))},
    });

    return makeRecord({{"tiles", std::move(tiles)},
                       {"yearSummary", "Stand bis " + textOrEmpty(member(row, "label")) + " " +
                                           formatHours(member(row, "cumulativeSaldo")) + " · Prognose Schuljahr " +
                                           formatHours(member(last, "cumulativeSaldo"))},
                       {"rows", std::move(yearRows)},
                       {"yearPrintTiles", yearPrintTiles(state, rows, today)},
                       {"bv", vacationCheck(facts)},
                       {"setup", std::move(setup)},
                       {"profile", std::move(profileFigures)},
                       {"warnings", std::move(warnings)}});
}

}  // namespace arvelo
