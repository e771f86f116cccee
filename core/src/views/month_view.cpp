/*
 * Builds the record behind a month's view: lock state, summary, warnings, day marks, and pause and
 * duration cells for the shown entries. monthViewFigures computes the month, chooses frozen or
 * stored entries and pairs them with computed ones by id. Warnings are handled before days,
 * because the dates found in the visible warnings decide which days are marked. datesFromText and
 * compactWarning work on warning text alone, and the printed sheet uses compactWarning too.
 */
#include "arvelo/month_view.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <set>

#include "arvelo/accounting.hpp"
#include "arvelo/assignments.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/months.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/warnings.hpp"

namespace arvelo {
namespace {

// Matched literally against warning texts, so it must agree with their wording down to the blanks.
// If it does not, compactWarning returns long warnings uncut.
constexpr std::string_view BV_EXPECTED = ": nach Betriebsvereinbarung erwartet ";
// Half of a hundredth of an hour: smaller differences count as equal, which keeps floating-point
// remainders from making a day relevant.
constexpr double SAME_HOURS = 0.005;


// Rounds to whole minutes and shows negative values as zero: 29.6 gives "30 min", -5 gives "0
// min".
std::string minutesText(double minutes) {
    return std::to_string(std::lround(std::max(0.0, minutes))) + " min";
}

// The flags are written only when set, so a reader of the record has to take a missing flag as
// false.
Json line(std::string text, bool strong = false, bool highlight = false) {
    Json record = makeRecord({{"text", std::move(text)}});
    if (strong) record["strong"] = true;
    if (highlight) record["highlight"] = true;
    return record;
}

// entryCells asks for this only when the assignment is exempt from the automatic break. An exempt
// assignment not named here gets an empty text, which still becomes a line of its own. An unknown
// assignment compares unequal to all three.
std::string_view noBreakNote(const Json& entry) {
    const std::optional<Assignment> id = assignmentIdOf(entry);
    if (id == Assignment::ClassTrip) return "eingetragene Zeit, max. 12 h";
    if (id == Assignment::ClassTripDeparture) return "tatsächliche Zeit";
    if (id == Assignment::Overnight) return "max. 12 h";
    return "";
}

// The pause and duration cells of one shown entry, from its computed counterpart.
Json entryCells(const Json& entry, const Json* computed) {
    const std::string from = textOrEmpty(member(entry, "from"));
    const std::string to = textOrEmpty(member(entry, "to"));
    // Without both times there is nothing to explain: the pause cell shows a dash and the duration
    // cell stays empty.
    const bool timed = !from.empty() && !to.empty();
    const std::string assignment(assignmentOf(entry));
    // An entry without a computed counterpart is read through this empty object, which avoids null
    // checks below. It has to live as long as the counterpart reference.
    const Json none = Json::object();
    const Json& counterpart = computed ? *computed : none;
    const double pause = finiteNumber(member(counterpart, "pauseMinutes"));

    Json pauseLines = Json::array();
    Json durationLines = Json::array();
    // A required pause applies: the cells explain it in full; otherwise the figure alone is shown.
    bool pauseApplies = false;
    if (!timed) {
        pauseLines.push_back(line("-"));
    } else if (hasFlag(assignment, &AssignmentInfo::noAutomaticBreak)) {
        pauseLines.push_back(line("keine Automatikpause", true));
        pauseLines.push_back(line(assignment));
        durationLines.push_back(line(std::string(noBreakNote(entry))));
        durationLines.push_back(line("ohne Pausenabzug"));
    } else {
        const Json& dayBreak = member(counterpart, "dayBreak");
        const double required = finiteNumber(member(dayBreak, "requiredBreakMinutes"));
        // Also reached by an entry without a computed counterpart, since that has no dayBreak.
        if (!dayBreak.is_object() || required <= 0) {
            pauseLines.push_back(line("keine Pflichtpause", true));
            pauseLines.push_back(line("bis 6:00 h Arbeitszeit"));
        } else {
            pauseApplies = true;
            // Existing gaps count only up to the required break: with 30 minutes required, a gap
            // of 45 shows as 30 and a gap of 10 as 10.
            const double covered = std::min(required, finiteNumber(member(dayBreak, "existingBreakMinutes")));
            pauseLines.push_back(line(minutesText(required) + " Pflichtpause", true));
            pauseLines.push_back(line(minutesText(covered) + " durch Zwischenzeit"));
            // Highlighted only when time was really deducted from this entry. The required break
            // belongs to dayBreak, while this figure is the entry's own pause.
            pauseLines.push_back(line(minutesText(pause) + " hier automatisch abgezogen", false, pause > 0));
        }
        const Json& gross = member(counterpart, "grossHours");
        // Uses the computed gross hours when present, otherwise the span between the two times.
        const double grossHours = gross.is_number() ? gross.get<double>() : durationHours(Json(from), Json(to));
        durationLines.push_back(line("Brutto " + formatHours(Json(grossHours))));
        durationLines.push_back(line("minus " + minutesText(pause) + " Pause"));
    }
    return makeRecord({{"hoursText", formatHours(computed ? member(*computed, "hours") : Json(0))},
                       {"pause", std::move(pauseLines)},
                       {"duration", std::move(durationLines)},
                       {"pauseApplies", pauseApplies},
                       {"scheduleBadge", isAutomaticScheduleEntry(entry)}});
}

// Explains a closed month whose figures were saved under another calculation version. A missing
// version, an older one and a newer one have separate texts; an equal version gives an empty
// string. The caller asks only for closed months.
std::string versionNote(const Json& month) {
    const Json& version = member(month, "calculationVersion");
    if (!version.is_number()) {
        return "Dieser Abschluss wurde mit einer älteren Rechenlogik ohne Versionsangabe gespeichert. Die "
               "eingefrorenen Werte bleiben unverändert.";
    }
    const double value = version.get<double>();
    if (value < CURRENT_CALCULATION_VERSION) {
        return "Dieser Monatsabschluss wurde mit einer älteren Berechnungslogik erstellt. Die gespeicherten "
               "Abschlusswerte wurden nicht automatisch verändert. Für eine Neuberechnung kann der Monat bewusst "
               "entsperrt und anschließend erneut abgeschlossen werden.";
    }
    if (value > CURRENT_CALCULATION_VERSION) {
        return "Dieser Abschluss wurde mit einer neueren Rechenlogik gespeichert. Die eingefrorenen Werte bleiben "
               "unverändert.";
    }
    return "";
}

Json summaryFigure(std::string label, const Json& value, std::string sign = "") {
    return makeRecord({{"label", std::move(label)}, {"text", formatHours(value)}, {"sign", std::move(sign)}});
}

}  // namespace

// Finds dates written as day.month.year in free text and returns them in ISO form, in order of
// appearance and with repetitions kept. Day and month may have one or two digits, the year needs
// exactly four. After a failed attempt the scan moves on by one character, so "1.2.3.2024" still
// yields 2 March 2024.
std::vector<std::string> datesFromText(std::string_view text) {
    const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    // Reads the character without a range check, so callers test the index first; digit does its
    // own check.
    const auto wordChar = [&](std::size_t i) {
        const char c = text[i];
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    // A run of 1-2 digits at position i; its value and end, or nothing.
    const auto number = [&](std::size_t i, std::size_t min, std::size_t max) -> std::optional<std::pair<int, std::size_t>> {
        std::size_t end = i;
        while (digit(end) && end - i < max) ++end;
        // A run that goes on past max is rejected, not cut: "123." is no day. With at most four
        // digits, stoi cannot overflow.
        if (end - i < min || digit(end)) return std::nullopt;
        return std::make_pair(std::stoi(std::string(text.substr(i, end - i))), end);
    };
    std::vector<std::string> dates;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A date must start at a word boundary, so neither the second digit of a number nor a
        // digit after a letter opens one.
        if (!digit(i) || (i > 0 && wordChar(i - 1))) continue;
        const auto day = number(i, 1, 2);
        if (!day || day->second >= text.size() || text[day->second] != '.') continue;
        const auto month = number(day->second + 1, 1, 2);
        if (!month || month->second >= text.size() || text[month->second] != '.') continue;
        const auto year = number(month->second + 1, 4, 4);
        // The year may be followed by punctuation or the end of the text, but not by a letter,
        // digit or underscore.
        if (!year || (year->second < text.size() && wordChar(year->second))) continue;
        std::string iso = isoDate(year->first, month->first, day->first);
        // A match for which isoDate returns nothing is dropped, yet the scan still skips past it.
        if (!iso.empty()) dates.push_back(std::move(iso));
        // The loop's own increment then lands just behind the year: for "3.4.2024" at the start of
        // the text the year ends at 8, i becomes 7 and the scan resumes at 8.
        i = year->second - 1;
    }
    return dates;
}

// Shortens a warning that lists many expected dates to their number and the first and last of
// them. Up to four dates stay as they are; five dates become the count for 5 followed by "first -
// last". First and last mean position in the text, as nothing is sorted. Texts without the marker
// or the final full stop are returned unchanged.
std::string compactWarning(std::string_view text) {
    const auto marker = text.find(BV_EXPECTED);
    if (marker == std::string_view::npos || text.empty() || text.back() != '.') return std::string(text);
    const std::string_view prefix = text.substr(0, marker);
    // The part between the marker and the final full stop. The length cannot go below zero,
    // because the marker ends in a blank and the full stop therefore lies behind it.
    const std::string_view list = text.substr(marker + BV_EXPECTED.size(), text.size() - marker - BV_EXPECTED.size() - 1);
    std::vector<std::string_view> dates;
    // Splits at comma and blank. Even an empty list yields one empty piece, so front and back are
    // valid below.
    for (std::size_t start = 0;;) {
        const auto comma = list.find(", ", start);
        dates.push_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 2;
    }
    if (dates.size() <= 4) return std::string(text);
    return std::string(prefix) + std::string(BV_EXPECTED) + countText(std::to_string(dates.size()), "Tag", "Tage") +
           ": " + std::string(dates.front()) + " - " + std::string(dates.back()) + ".";
}

// Entry point for the view. The key is resolved through getMonthMeta first, and meta.key is used
// from then on for settings, entries and warnings.
Json monthViewFigures(const RecordFacts& facts, std::string_view monthKey, std::string_view today) {
    const Json& state = facts.state();
    const MonthMeta meta = getMonthMeta(state, monthKey);
    const int year = schoolYearStartOf(state);
    const Json month = computeMonth(facts, meta.key, today);
    const Json& settings = member(member(state, "monthSettings"), meta.key);
    const bool closed = isTrue(member(settings, "closed"));
    const std::vector<std::string> later = laterClosedMonthKeys(facts, meta.key);
    // An open month followed by a closed one cannot be edited either. A closed month is not
    // reported as chain locked, since it is read-only already.
    const bool chainLocked = !closed && !later.empty();

    // Shown entries: what closing froze, or what is stored.
    const Json& shown = closed ? listOf(member(month, "entries")) : listOf(member(member(state, "entries"), meta.key));
    // Points into month, which must stay unchanged while the cells are built. If an id occurs
    // twice, the first entry wins.
    std::map<std::string, const Json*, std::less<>> computedById;
    for (const auto& entry : listOf(member(month, "entries"))) {
        const Json& id = member(entry, "id");
        if (id.is_string()) computedById.emplace(id.get<std::string>(), &entry);
    }

    std::vector<std::string> messages;
    for (const auto& warning : listOf(member(month, "warnings"))) {
        if (warning.is_string()) messages.push_back(warning.get<std::string>());
    }
    // Acknowledged warnings disappear here, so they neither show up nor mark a day.
    const auto visible = filterAcknowledgedWarnings(year, meta.key, messages, member(state, "warningAcknowledgements"));
    const std::set<std::string> monthDates = textSet(member(month, "dates"));
    std::set<std::string> warnedDates;
    Json warnings = Json::array();
    for (const auto& text : visible) {
        const auto dates = datesFromText(text);
        for (const auto& date : dates) {
            // A warning can name dates outside this month; those mark nothing.
            if (monthDates.count(date)) warnedDates.insert(date);
        }
        const bool bv = text.rfind(BV_WARNING_PREFIX, 0) == 0;
        std::string compact = compactWarning(text);
        // Removed after compacting, because compactWarning keeps the start of the text. The bv
        // flag tells the reader of the record that the prefix was there.
        if (bv) compact.erase(0, BV_WARNING_PREFIX.size());
        // The acknowledgement key is made from the full text, not the shortened one, so the way a
        // warning is displayed does not affect it.
        const bool notice = isAcknowledgableWarning(text);
        warnings.push_back(makeRecord({{"text", text},
                                       {"shown", std::move(compact)},
                                       {"bv", bv},
                                       {"notice", notice},
                                       {"date", dates.empty() ? "" : dates.front()},
                                       {"bvVacation", text.find("nach Betriebsvereinbarung erwartet") != std::string::npos},
                                       {"acknowledgementKey", notice ? warningAcknowledgementKey(year, meta.key, text) : ""}}));
    }

    // Day marks follow the calendar frozen at closing, else the current one.
    const Json& calendar = member(month, "calendarSnapshot");
    const std::set<std::string> vacations = textSet(calendar.is_object() ? member(calendar, "vacations") : member(state, "vacations"));
    const std::set<std::string> holidays = textSet(calendar.is_object() ? member(calendar, "holidays") : member(state, "holidays"));
    std::map<std::string, double, std::less<>> credited;
    for (const auto& credit : listOf(member(month, "dailyCredits"))) {
        credited[textOrEmpty(member(credit, "date"))] = finiteNumber(member(credit, "creditedHours"));
    }
    std::set<std::string, std::less<>> entryDates;
    // Built from the shown entries, so for an open month a stored entry counts even if the
    // computed month has no match for it.
    for (const auto& entry : shown) entryDates.insert(textOrEmpty(member(entry, "date")));

    const Json& planByDate = member(month, "planByDate");
    Json days = Json::array();
    for (const auto& dateValue : listOf(member(month, "dates"))) {
        const std::string date = textOrEmpty(dateValue);
        // The month's own plan of the date; a month without one shows today's timetable.
        const Json& stored = member(planByDate, date);
        // Stays zero when neither the month nor the timetable has a plan for the date.
        double planned = 0;
        std::string special;
        if (stored.is_object()) {
            planned = finiteNumber(member(stored, "hours"));
            special = textOrEmpty(member(stored, "special"));
        } else if (const PlanSlot* slot = facts.planSlot(date)) {
            planned = slot->hours;
            if (slot->certificateDay) special = CERTIFICATE_SPECIAL;
        }
        const auto found = credited.find(date);
        const double actual = found == credited.end() ? 0 : found->second;
        const double deviation = actual - planned;
        const bool warned = warnedDates.count(date) > 0;
        const bool hasEntries = entryDates.count(date) > 0;
        // An open month's plan is the current timetable's; a closed one's is frozen, so ask the timetable.
        const double currentPlan = closed ? scheduleHoursForDate(facts, date) : planned;
        // In a closed month this can differ from the deviation shown: with 6 h credited, a frozen
        // plan of 6 h and a current timetable of 5 h, the deviation is 0 but the day is still
        // relevant.
        const bool relevant = warned || hasEntries || std::fabs(actual - currentPlan) >= SAME_HOURS;
        days.push_back(makeRecord({{"date", date},
                                   {"dateText", formatDate(date)},
                                   {"weekday", weekdayLabel(date)},
                                   {"weekend", isWeekend(date)},
                                   {"holiday", holidays.count(date) > 0},
                                   {"vacation", vacations.count(date) > 0},
                                   {"planLabel", formatHours(Json(planned)) + (special.empty() ? "" : " · " + special)},
                                   {"actualText", formatHours(Json(actual))},
                                   {"deviationText", formatHours(Json(deviation))},
                                   {"deviationSign", hoursSign(deviation)},
                                   {"warned", warned},
                                   {"relevant", relevant}}));
    }

    Json cells = Json::object();
    for (const auto& entry : shown) {
        const std::string id = textOrEmpty(member(entry, "id"));
        const auto found = computedById.find(id);
        // Cells are keyed by entry id, so they can be paired with the entries list returned beside
        // them. An entry without a computed match gets zero hours.
        cells[id] = entryCells(entry, found == computedById.end() ? nullptr : found->second);
    }

    const double saldo = finiteNumber(member(month, "monthSaldo"));
    Json summary = Json::array({summaryFigure("Vertrag-Soll", member(month, "contractTargetHours")),
                                summaryFigure("Planzeit", member(month, "planHours")),
                                summaryFigure("Ist", member(month, "actualHours")),
                                summaryFigure("Saldo", member(month, "monthSaldo"), saldo < 0 ? "negative" : "positive"),
                                summaryFigure("ausbezahlt", member(month, "paidPlusHours"))});

    // paidPlusHours is the number held in the settings, while the summary shows the computed
    // month's value as text.
    return makeRecord({{"key", meta.key},
                       {"label", textOrEmpty(member(month, "label"))},
                       {"closed", closed},
                       {"chainLocked", chainLocked},
                       {"readOnly", closed || chainLocked},
                       {"closedAt", textOrEmpty(member(settings, "closedAt"))},
                       {"versionNote", closed ? versionNote(month) : ""},
                       {"paidPlusHours", jsNumber(nonNegativeNumber(member(settings, "paidPlusHours")))},
                       {"summary", std::move(summary)},
                       {"warnings", std::move(warnings)},
                       {"days", std::move(days)},
                       {"entries", shown},
                       {"cells", std::move(cells)}});
}

}  // namespace arvelo
