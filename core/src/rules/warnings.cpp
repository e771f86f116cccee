/*
 * Finds what is wrong or noteworthy in a month and reports it as records of a code, dates and
 * parameters. buildWarningRecords runs the checks from timetable and settings through periods,
 * dates, entries and days to vacation, and their order is the order of the messages. renderWarning
 * turns a record into its German text by filling the placeholders of WARNING_TEXTS. Severity,
 * blocking errors and acknowledgements are then decided from that finished text, not from the
 * code, so changing a wording can change how a message is treated.
 */
#include "arvelo/warnings.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "arvelo/assignments.hpp"
#include "arvelo/calendar.hpp"
#include "arvelo/contracts.hpp"
#include "arvelo/credit.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/vacation.hpp"

namespace arvelo {

namespace {

// An empty part is found in whatever text is searched.
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// One row per code. The level here belongs to the record; warningSeverity judges a finished text
// by its own lists of parts.
struct WarningText {
    WarningCode code;
    WarningLevel level;
    // {0}..{9}: the parameters; {d0}, {d1}: a date as D.M.YYYY; {ds}: all dates, comma-separated.
    std::string_view text;
};

constexpr WarningLevel E = WarningLevel::Error;
constexpr WarningLevel W = WarningLevel::Warning;
constexpr WarningLevel N = WarningLevel::Notice;

// clang-format off
constexpr std::array<WarningText, WARNING_CODE_COUNT> WARNING_TEXTS = {{
    {WarningCode::ScheduleSlotIncomplete, E, "{0}: Stundenplanzeit benötigt eine vollständige gültige Von/Bis-Zeit."},
    {WarningCode::ScheduleSlotEndNotAfterStart, E,
     "{0}: Ende liegt vor Beginn oder ist gleich dem Beginn; Stundenplanzeit korrigieren."},
    {WarningCode::NegativeContractHours, E,
     "Negativer Wert bei Standard-Vertragsstunden; für die Berechnung werden 0 Stunden verwendet."},
    {WarningCode::NegativePaidPlusHours, E,
     "{0}: Negativer Wert bei ausbezahlten Plusstunden; für die Berechnung werden 0 Stunden verwendet."},
    {WarningCode::NegativePeriodHours, E,
     "{0}: Negativer Wert bei Stunden/Woche; für die Berechnung werden 0 Stunden verwendet."},
    {WarningCode::WorkdaysNotChosen, E,
     "Arbeitstage/Woche ist {0}: Bitte in den Stammdaten die konkreten Arbeitstage für Sollzeit und Urlaub auswählen; "
     "ohne diese Auswahl wird kein Vertrag-Soll für einzelne Wochentage berechnet."},
    {WarningCode::VacationCalendarMissing, E,
     "Schuljahr {0}: kein vollständiger Ferienkalender hinterlegt. Bitte in den Stammdaten einen vollständigen "
     "Ferien-iCal importieren oder das Schuljahr deaktivieren."},
    {WarningCode::ContractGap, E,
     "{0}: kein Vertragszeitraum für {d0} bis {d1}; {1} h/Woche aus dem nächstliegenden gültigen Vertrag verwendet."},
    {WarningCode::ContractEndBeforeStart, E, "{0}: Ende liegt vor Beginn ({1}); Vertragszeitraum korrigieren."},
    {WarningCode::ScheduleValidToMissing, E, "{0}: Gültig-bis-Datum fehlt; Stundenplanzeitraum vervollständigen."},
    {WarningCode::ScheduleEndBeforeStart, E, "{0}: Ende liegt vor Beginn ({1}); Stundenplanzeitraum korrigieren."},
    {WarningCode::ContractOverlap, E,
     "Vertragszeiträume überschneiden sich {d0}-{d1} ({0} / {1}); Zeitraum korrigieren."},
    {WarningCode::ScheduleOverlap, E,
     "Stundenplanzeiträume überschneiden sich {d0}-{d1} ({0} / {1}); Zeitraum korrigieren."},
    {WarningCode::ScheduleConflict, W, "{d0}: zeitlicher Konflikt im Stundenplan {0}-{1} ({2} / {3})."},
    {WarningCode::PlanWithoutEntry, W, "{d0}: Planzeit vorhanden, aber kein Eintrag."},
    {WarningCode::UnknownAssignment, E, "{d0}: unbekannte Zuordnung \"{0}\" - bitte Zuordnung korrigieren."},
    {WarningCode::TimeWithoutAssignment, E,
     "{d0}: Eintrag mit Uhrzeit ohne Zuordnung - bitte Tätigkeit/Zuordnung auswählen oder Eintrag löschen."},
    {WarningCode::OutsideSchoolYear, W,
     "{d0}: Eintrag liegt außerhalb des Abrechnungszeitraums dieses Schuljahres und wird nicht angerechnet."},
    {WarningCode::BeforeFirstContract, W,
     "{d0}: Eintrag liegt vor dem ersten Vertragsbeginn und wird bis zur Korrektur nicht angerechnet."},
    {WarningCode::EntryEndBeforeStart, E, "{d0}: Ende liegt vor Beginn."},
    {WarningCode::OutsideRegularFrame, N, "BV: {d0}: Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00."},
    {WarningCode::TravelWithoutReason, W, "BV: {d0}: Fahrzeit ohne kurze Begründung oder Mehrweg-Hinweis."},
    {WarningCode::TimeRequired, E,
     "{d0}: {0} benötigt eine vollständige gültige Von/Bis-Zeit; bis zur Korrektur werden 0 Stunden angerechnet."},
    {WarningCode::StudentAbsenceWithoutPlan, N,
     "{d0}: {0} wurde eingetragen, obwohl keine geplante Schulassistenz vorhanden ist; Eintrag bitte prüfen."},
    {WarningCode::ClassTripTimeIncomplete, E,
     "{d0}: Klassenfahrt benötigt entweder keine Zeitangabe oder eine vollständige gültige Von/Bis-Zeit; bis zur "
     "Korrektur werden 0 Stunden angerechnet."},
    {WarningCode::ClassTripOverTwelveHours, N,
     "BV: {d0}: Klassenfahrt überschreitet 12 Stunden; für die Gutschrift werden maximal 12 Stunden berücksichtigt."},
    {WarningCode::ClassTripPlusHours, N, "BV: {d0}: Klassenfahrt-Plusstunden ggf. im Folgemonat auszahlen."},
    {WarningCode::OnHoliday, N, "{d0}: Eintrag liegt auf einem Feiertag."},
    {WarningCode::AbsenceOnWeekend, W, "{d0}: {0} liegt auf einem Wochenende und wird nicht gutgeschrieben."},
    {WarningCode::AbsenceNotOnWorkday, W,
     "{d0}: {0} liegt nicht auf einem hinterlegten regelmäßigen Arbeitstag und wird nicht gutgeschrieben."},
    {WarningCode::AbsenceOutsideCompensation, W,
     "{d0}: {0} liegt außerhalb des Ausgleichszeitraums und wird nicht gutgeschrieben."},
    {WarningCode::VacationOutsideVacations, W, "{d0}: Urlaub liegt nicht in den hinterlegten Ferien."},
    {WarningCode::AutomaticEntryWithoutSlot, E,
     "{d0}: Automatischer Schulassistenz-Eintrag passt nicht mehr zum aktuellen Stundenplan oder Ferienkalender; "
     "Eintrag prüfen oder neu vorschlagen."},
    {WarningCode::AutomaticEntryOutdated, E,
     "{d0}: Automatischer Schulassistenz-Eintrag ist nicht mehr aktuell ({0}-{1} statt {2}-{3}); Eintrag prüfen oder "
     "neu vorschlagen."},
    {WarningCode::VacationAndSick, N,
     "{d0}: Urlaub wird wegen Krank nicht als Urlaubstag gezählt und muss nachgeholt werden."},
    {WarningCode::SeveralAbsences, E,
     "{d0}: Mehrere ganztägige Abwesenheiten ({0}); sie werden für die Tagesgutschrift nur einmal angerechnet."},
    {WarningCode::AbsenceAndWork, E,
     "{d0}: Ganztägige Abwesenheit und tatsächliche Arbeitszeit am selben Tag ({0} + {1}); Einträge korrigieren. Bis "
     "dahin wird nur die ganztägige Abwesenheit gutgeschrieben."},
    {WarningCode::ClassTripAndWork, E,
     "{d0}: Klassenfahrt und weitere tatsächliche Arbeitszeit am selben Tag ({0}); Einträge korrigieren. Für die "
     "Tagesgutschrift zählt bis dahin nur die Klassenfahrt, maximal 12 Stunden."},
    {WarningCode::OvernightAndWork, E,
     "{d0}: Übernachtung und weitere tatsächliche Arbeitszeit am selben Tag ({0}); Einträge korrigieren. Für die "
     "Tagesgutschrift zählt bis dahin nur die Übernachtung mit 12 Stunden."},
    {WarningCode::PlanOverlap, W,
     "{d0}: zusätzliche Tätigkeit überschneidet sich mit der Planzeit {0}-{1} ({2} / {3})."},
    {WarningCode::EntriesOverlap, E, "{d0}: Einträge überschneiden sich {0}-{1} ({2} / {3})."},
    {WarningCode::FlexibleVacationBeyondTwo, W,
     "BV: Mehr als zwei flexible Urlaubstage außerhalb der Ferien im Ausgleichszeitraum; zusätzliche Tage: {ds}."},
    {WarningCode::VacationEntitlementExceeded, E,
     "Urlaubsanspruch überschritten: {0} bei {1} Anspruch; zusätzliche Tage: {ds}."},
    {WarningCode::VacationRuleMissing, W, "{0}: nach Betriebsvereinbarung erwartet {ds}."},
    {WarningCode::VacationRuleDisplaced, W,
     "{0}: Urlaub liegt später in den Ferien ({ds}), obwohl am Ferienanfang noch Urlaubstage nach "
     "Betriebsvereinbarung fehlen."},
}};
// clang-format on

constexpr bool textsInCodeOrder() {
    // textFor uses the code as an index, so a row in the wrong place would print another message's
    // text. A forgotten row at the end is zero-filled, so its code does not match its index and
    // the build stops.
    for (std::size_t i = 0; i < WARNING_TEXTS.size(); ++i) {
        if (static_cast<std::size_t>(WARNING_TEXTS[i].code) != i) return false;
    }
    return true;
}
static_assert(textsInCodeOrder(), "one text per code, in the code's order");

// No range check: the code has to be one of the enumerators the table covers.
const WarningText& textFor(WarningCode code) { return WARNING_TEXTS[static_cast<std::size_t>(code)]; }

// A list of texts, each moved in where it can be: a braced list copies every text once more.
template <typename... Parts>
std::vector<std::string> texts(Parts&&... parts) {
    std::vector<std::string> list;
    // The fold below appends the arguments from left to right, so their order in the call fixes
    // which one is {0}, {1} and so on.
    list.reserve(sizeof...(parts));
    (list.emplace_back(std::forward<Parts>(parts)), ...);
    return list;
}

// Dates fill {d0}, {d1} and {ds}; parameters fill {0}, {1} and onwards. Dates stay in ISO form and
// are formatted on rendering.
Warning record(WarningCode code, std::vector<std::string> dates = {}, std::vector<std::string> params = {}) {
    return {code, std::move(dates), std::move(params)};
}

// Matches parts of the finished text, so it also works for messages that arrive without their
// code.
bool hasErrorPart(std::string_view message) {
    return std::any_of(ERROR_WARNING_PARTS.begin(), ERROR_WARNING_PARTS.end(),
                       [&](std::string_view part) { return contains(message, part); });
}

bool isSet(const Json& value) { return !isNotSet(value); }

// A finite number below 0; "not set" never counts.
bool isNegativeNumber(const Json& value) {
    if (isNotSet(value)) return false;
    auto number = toNumber(value);
    // A value that yields no number is not reported as negative.
    return number && *number < 0;
}

// A number the way the page prints it: whole numbers without decimals.
std::string plainNumber(double value) { return jsNumber(value).dump(); }

std::string hoursWithoutUnit(double hours) {
    std::string text = formatHours(Json(hours));
    // The message text brings its own unit, "h/Woche", so a trailing " h" is cut: "20 h" becomes
    // "20". Text without that ending stays as it is.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, " h") == 0) text.resize(text.size() - 2);
    return text;
}

// The separator goes between parts only, so one part comes back unchanged and an empty list gives
// an empty text.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += parts[i];
    }
    return joined;
}

// Overlap messages name both sides, so an entry without an assignment gets the general word
// instead of a gap.
std::string assignmentOrEntry(const EntryRecord& entry) {
    return entry.assignmentName.empty() ? std::string("Eintrag") : std::string(entry.assignmentName);
}


double grossMinutesOf(const Json& entry) {
    const Json& gross = member(entry, "grossMinutes");
    // A stored number wins over the times. Otherwise the span counts without its pause: 08:00 to
    // 21:00 gives 780 minutes. With neither, the result is 0.
    if (gross.is_number()) return finiteNumber(gross);
    auto range = timeRangeOf(entry);
    return range ? range->end - range->start : 0;
}

// The month's frame; calendar facts and plan hours come from the record's facts, which keep them.
struct MonthContext {
    // A reference, so the facts have to outlive the context.
    const RecordFacts& facts;
    // First and last date are empty when the month has no dates. As ISO text they can be compared
    // directly with the dates of periods.
    std::string firstDate;
    std::string lastDate;
    // The last date that still counts as inside the compensation period; entryWarnings uses it to
    // choose the reason for an absence without credit.
    std::string accountingEnd;
};

// ---- Configuration and periods ----

using Records = std::vector<Warning>;

void configurationWarnings(const RecordFacts& facts, const MonthMeta& row, const MonthContext& month, Records& out) {
    const Json& state = facts.state();
    const Json& profile = member(state, "profile");
    if (isNegativeNumber(member(profile, "contractHours"))) out.push_back(record(WarningCode::NegativeContractHours));
    const Json& settings = member(member(state, "monthSettings"), row.key);
    if (isNegativeNumber(member(settings, "paidPlusHours"))) {
        out.push_back(record(WarningCode::NegativePaidPlusHours, {}, {row.label}));
    }
    for (const Json& period : listOf(member(state, "contractPeriods"))) {
        // A negative value is reported in the months its period touches, not all year round.
        if (periodCoversAnyDate(period, month.firstDate, month.lastDate) &&
            isNegativeNumber(member(period, "hoursPerWeek"))) {
            out.push_back(record(WarningCode::NegativePeriodHours, {}, {periodLabel(period, "Vertrag")}));
        }
    }
    if (workdayConfigurationMissing(state)) {
        out.push_back(record(WarningCode::WorkdaysNotChosen, {},
                             {plainNumber(finiteNumber(member(profile, "workDays")))}));
    }
    // The calendar is demanded only if the school year of this record is among the enabled ones.
    // Other enabled years do not lead to a message here.
    int year = schoolYearStartOf(state);
    bool enabled = false;
    for (const Json& value : listOf(member(state, "enabledSchoolYears"))) {
        if (isNotSet(value)) continue;
        auto number = toNumber(value);
        if (number && *number == year) enabled = true;
    }
    if (enabled && !hasVacationCalendarForSchoolYear(Json(year), state)) {
        out.push_back(record(WarningCode::VacationCalendarMissing, {},
                             {std::to_string(year) + "/" + std::to_string(year + 1)}));
    }
}

std::string dateRangeText(const Json& period) {
    return formatDate(textOrEmpty(member(period, "validFrom"))) + "-" + formatDate(textOrEmpty(member(period, "validTo")));
}

void periodWarnings(const RecordFacts& facts, const MonthMeta& row, const std::vector<std::string>& monthDates,
                    const std::vector<std::string>* accountingDates, const MonthContext& month, Records& out) {
    const Json& state = facts.state();
    // Without a single contract period there is no gap to speak of, so the check is left out.
    if (hasAnyContractPeriod(facts)) {
        std::vector<std::string> own;
        // The caller may already have the accounting dates; they are worked out here only if it
        // passed none.
        if (!accountingDates) own = getAccountingDates(facts, row, monthDates);
        std::vector<std::string> uncovered;
        for (const std::string& date : accountingDates ? *accountingDates : own) {
            if (!exactContractPeriodForDate(facts, date)) uncovered.push_back(date);
        }
        // One message covers the month, from the first to the last uncovered date. If the 3rd and
        // the 20th are uncovered, it names 3rd to 20th, even if days between them have a contract.
        // The hours are those that apply on the first uncovered date.
        if (!uncovered.empty()) {
            out.push_back(record(WarningCode::ContractGap, {uncovered.front(), uncovered.back()},
                                 {row.label, hoursWithoutUnit(contractHoursForDate(facts, uncovered.front()))}));
        }
    }
    for (const Json& period : listOf(member(state, "contractPeriods"))) {
        if (invalidPeriodRangeTouchesMonth(period, month.firstDate, month.lastDate)) {
            out.push_back(record(WarningCode::ContractEndBeforeStart, {},
                                 {periodLabel(period, "Vertrag"), dateRangeText(period)}));
        }
    }
    for (const Json& period : listOf(member(state, "schedulePeriods"))) {
        std::string from = textOrEmpty(member(period, "validFrom"));
        // A period without an end is reported in the month it starts and in the later ones, as its
        // start then lies before their last date.
        if (!from.empty() && from <= month.lastDate && isNotSet(member(period, "validTo"))) {
            out.push_back(record(WarningCode::ScheduleValidToMissing, {}, {periodLabel(period, "Stundenplan")}));
        }
        if (invalidPeriodRangeTouchesMonth(period, month.firstDate, month.lastDate)) {
            out.push_back(record(WarningCode::ScheduleEndBeforeStart, {},
                                 {periodLabel(period, "Stundenplan"), dateRangeText(period)}));
        }
    }
    auto overlapRows = [&](const Json& periods, WarningCode code, std::string_view fallback) {
        // Held in a named value because the loop walks a reference into it.
        const Json overlaps = findPeriodOverlaps(periods);
        for (const Json& overlap : listOf(overlaps)) {
            // Overlaps are searched across all periods given, and those outside the month are left
            // to other months.
            if (!overlapTouchesMonth(overlap, month.firstDate, month.lastDate)) continue;
            out.push_back(record(code,
                                 {textOrEmpty(member(overlap, "overlapStart")), textOrEmpty(member(overlap, "overlapEnd"))},
                                 {periodLabel(member(overlap, "left"), fallback),
                                  periodLabel(member(overlap, "right"), fallback)}));
        }
    };
    overlapRows(member(state, "contractPeriods"), WarningCode::ContractOverlap, "Vertrag");
    overlapRows(member(state, "schedulePeriods"), WarningCode::ScheduleOverlap, "Stundenplan");
}

// ---- Dates, entries, days ----

void dateWarnings(const RecordFacts& facts, const std::vector<std::string>& monthDates,
                  const std::vector<std::string_view>& entryDates, std::string_view today, Records& out) {
    // Conflicts come with the plan slot, so a date without one has none to report.
    for (const std::string& date : monthDates) {
        const PlanSlot* slot = facts.planSlot(date);
        if (slot) {
            for (const SlotConflict& conflict : slot->conflicts) {
                out.push_back(record(WarningCode::ScheduleConflict, texts(date),
                                     texts(minutesToTime(conflict.overlap.start), minutesToTime(conflict.overlap.end),
                                           conflict.earlier, conflict.later)));
            }
        }
        // A missing entry is reported up to and including today; an empty `today` turns the check
        // off. One entry on the date is enough, whatever its assignment. The binary search needs
        // `entryDates` sorted, which the caller sees to.
        if (!today.empty() && date <= today && slot && slot->hours > 0 &&
            !std::binary_search(entryDates.begin(), entryDates.end(), std::string_view(date))) {
            out.push_back(record(WarningCode::PlanWithoutEntry, texts(date)));
        }
    }
}

void entryWarnings(const EntryRecord& fields, const MonthContext& month, Records& out) {
    const RecordFacts& facts = month.facts;
    // The record has to point at its JSON source, as some checks read fields the record does not
    // carry.
    const Json& entry = *fields.source;
    const std::string date(fields.date);
    const std::string assignment(fields.assignmentName);
    // Null both for an empty and for an unknown assignment; the next two checks tell them apart.
    const AssignmentInfo* info = fields.assignment ? &infoOf(*fields.assignment) : nullptr;
    auto add = [&](WarningCode code, std::vector<std::string> params = {}) {
        out.push_back(record(code, texts(date), std::move(params)));
    };

    if (!assignment.empty() && !info) add(WarningCode::UnknownAssignment, {assignment});
    // An entry without an assignment is reported as soon as it has a time, an activity or a note.
    // A wholly blank one passes silently.
    if (assignment.empty() && (isSet(member(entry, "from")) || isSet(member(entry, "to")) ||
                               !trimmedText(member(entry, "activity")).empty() ||
                               !trimmedText(member(entry, "note")).empty())) {
        add(WarningCode::TimeWithoutAssignment);
    }
    // The reason was settled when the record was read. Reasons other than these two give no
    // message here.
    const std::string_view reason = fields.exclusionReason;
    if (reason == "outside-school-year") {
        add(WarningCode::OutsideSchoolYear);
    } else if (reason == "before-contract") {
        add(WarningCode::BeforeFirstContract);
    }
    const std::optional<int>& from = fields.fromMinutes;
    const std::optional<int>& to = fields.toMinutes;
    // Strictly before: an end equal to the start is not reported by this check.
    if (from && to && *to < *from) add(WarningCode::EntryEndBeforeStart);
    if (isOutsideRegularBvFrame(fields)) add(WarningCode::OutsideRegularFrame);
    const std::optional<Assignment> id = fields.assignment;
    if (id == Assignment::TravelTime) {
        const Json& note = member(entry, "note");
        // The activity is read only when the note is not set, so a note that is set decides alone.
        const Json& reasonText = isNotSet(note) ? member(entry, "activity") : note;
        if (trimmedText(reasonText).empty()) add(WarningCode::TravelWithoutReason);
    }
    // True when the record holds a usable range, which takes more than both fields being filled.
    const bool timed = fields.range.has_value();
    if (fields.has(&AssignmentInfo::timeRequired) && !timed) add(WarningCode::TimeRequired, {assignment});
    // Written as "not above 0", so a value that is no number counts as no plan as well.
    if (fields.has(&AssignmentInfo::studentAbsence) && !(scheduleHoursForDate(facts, date) > 0)) {
        add(WarningCode::StudentAbsenceWithoutPlan, {assignment});
    }
    if (id == Assignment::ClassTrip) {
        // A class trip may do without times. Once one of the two is filled, however, a usable
        // range is needed.
        if ((isSet(member(entry, "from")) || isSet(member(entry, "to"))) && !timed) {
            add(WarningCode::ClassTripTimeIncomplete);
        }
        // Exactly 12 hours is still within the limit, since 720 is not greater than 720.
        if (grossMinutesOf(entry) > 12 * 60) add(WarningCode::ClassTripOverTwelveHours);
    }
    // Asks for the flag rather than the assignment itself, so other assignments that carry the
    // class trip flag are covered too.
    if (fields.has(&AssignmentInfo::classTrip) && fields.hours > scheduleHoursForDate(facts, date)) {
        add(WarningCode::ClassTripPlusHours);
    }
    bool holiday = facts.isHoliday(date);
    if (holiday) add(WarningCode::OnHoliday);
    // The date is checked first, because the weekday of an invalid date would mean nothing.
    if (fields.has(&AssignmentInfo::absence) && isValidIsoDate(date)) {
        // At most one of the absence reasons is reported, with the weekend first. On a holiday
        // this branch adds nothing, as OnHoliday has already been reported.
        if (isWeekend(date)) {
            add(WarningCode::AbsenceOnWeekend, {assignment});
        } else if (!holiday && !isAccountingDate(facts, date)) {
            // Tells the two remaining causes apart. Inside the period, a day that is no regular
            // workday gives AbsenceNotOnWorkday; the rest is reported as outside the period.
            bool inCompensationPeriod = date >= facts.firstSchoolDay() && date <= month.accountingEnd;
            add(inCompensationPeriod && !isRegularWorkday(facts, date) ? WarningCode::AbsenceNotOnWorkday
                                                                       : WarningCode::AbsenceOutsideCompensation,
                {assignment});
        }
    }
    if (id == Assignment::Vacation && !facts.isVacation(date)) add(WarningCode::VacationOutsideVacations);
    if (fields.automatic) {
        const PlanSlot* slot = facts.planSlot(date);
        if (!slot) {
            add(WarningCode::AutomaticEntryWithoutSlot);
        } else {
            std::string oldFrom = textOrEmpty(member(entry, "from"));
            std::string oldTo = textOrEmpty(member(entry, "to"));
            std::string slotFrom = minutesToTime(slot->span.start);
            std::string slotTo = minutesToTime(slot->span.end);
            // Entries without stored schedule hours are measured by their own hours.
            const double storedHours = fields.scheduleHours.value_or(fields.hours);
            // Same tolerance of 0.005 hours as in shouldReplaceAutomaticScheduleEntry, so rounding
            // alone does not make an entry outdated.
            if (oldFrom != slotFrom || oldTo != slotTo || std::abs(storedHours - slot->hours) > 0.005) {
                // Old times come first, then the current ones; a dash stands for an old time that
                // is missing.
                add(WarningCode::AutomaticEntryOutdated,
                    {oldFrom.empty() ? "-" : oldFrom, oldTo.empty() ? "-" : oldTo, slotFrom, slotTo});
            }
        }
    }
}

void dayWarnings(std::string_view date, std::span<const EntryRecord> dayEntries, const MonthContext& month,
                 Records& out) {
    // The loop below only collects; the messages follow afterwards, since most of them depend on
    // two entries meeting on the same day.
    bool vacation = false, sick = false;
    std::vector<std::string> absences, work;
    // The work found apart from the class trip or the overnight stay, so that neither is reported
    // as conflicting with itself. A class trip plus school assistance lists just the school
    // assistance.
    std::vector<std::string> besideClassTrip, besideOvernight;
    bool classTrip = false, overnight = false;
    for (const EntryRecord& entry : dayEntries) {
        const std::string assignment(entry.assignmentName);
        const std::optional<Assignment> id = entry.assignment;
        if (isVacationDay(id)) vacation = true;
        if (id == Assignment::Sick) sick = true;
        if (id == Assignment::ClassTrip) classTrip = true;
        if (id == Assignment::Overnight) overnight = true;
        // Collected per entry, not per kind: the same absence entered twice on a day counts as
        // several.
        if (isWorkerFullDayAbsence(entry)) absences.push_back(assignment);
        if (isActualWorkEntry(entry)) {
            work.push_back(assignment);
            if (id != Assignment::ClassTrip) besideClassTrip.push_back(assignment);
            if (id != Assignment::Overnight) besideOvernight.push_back(assignment);
        }
    }
    auto add = [&](WarningCode code, std::vector<std::string> params = {}) {
        out.push_back(record(code, texts(date), std::move(params)));
    };
    if (vacation && sick) add(WarningCode::VacationAndSick);
    if (absences.size() > 1) add(WarningCode::SeveralAbsences, {join(absences, " / ")});
    if (!absences.empty() && !work.empty()) add(WarningCode::AbsenceAndWork, {join(absences, " / "), join(work, " / ")});
    if (classTrip && !besideClassTrip.empty()) add(WarningCode::ClassTripAndWork, {join(besideClassTrip, " / ")});
    if (overnight && !besideOvernight.empty()) add(WarningCode::OvernightAndWork, {join(besideOvernight, " / ")});
    // Shared by both overlap checks, whose texts take the same four parameters: start, end, left
    // and right name.
    auto overlapRows = [&](WarningCode code, const std::vector<WarningOverlap>& overlaps) {
        for (const WarningOverlap& overlap : overlaps) {
            add(code, texts(minutesToTime(overlap.start), minutesToTime(overlap.end), overlap.leftAssignment,
                            overlap.rightAssignment));
        }
    };
    // Overlaps with the timetable and overlaps among the entries are separate messages. The first
    // check yields nothing once the day has a school assistance entry with times.
    overlapRows(WarningCode::PlanOverlap, implicitPlanDirectOverlaps(month.facts, date, dayEntries));
    overlapRows(WarningCode::EntriesOverlap, overlappingActualEntries(dayEntries));
}

// `month`: the month's dates, sorted.
std::vector<std::string> datesInMonth(std::span<const std::string> dates, const std::vector<std::string_view>& month,
                                      std::size_t skip = 0) {
    std::vector<std::string> found;
    // Skipping counts in the whole list before the month is looked at. With `skip` 2 and days in
    // October, March and May, only the May date is left, and it shows up in May.
    for (std::size_t i = skip; i < dates.size(); ++i) {
        if (std::binary_search(month.begin(), month.end(), std::string_view(dates[i]))) found.push_back(dates[i]);
    }
    return found;
}

// The schedule slot rows and the vacation rows, as records.
Records scheduleSlotRecords(const RecordFacts& facts, std::string_view firstDate, std::string_view lastDate);
// What the vacation rows read of a vacation status: its totals and date lists, which it points into.
struct VacationRowsInput {
    // Views into lists owned elsewhere: a VacationStatus, or the local lists of
    // vacationStatusWarnings. The owner has to live until the records are built.
    struct Rule {
        std::string_view label;
        std::span<const std::string> missingDates;
        std::span<const std::string> displacedDates;
    };
    // Totals stand apart from the lists because the JSON form brings its own numbers, which are
    // read as doubles.
    double flexibleOutsideTotal = 0;
    std::span<const std::string> flexibleOutsideDates;
    double overbookedTotal = 0;
    std::span<const std::string> overbookedDates;
    double usedTotal = 0;
    std::vector<Rule> rules;
};
Records vacationStatusRecords(const VacationRowsInput& vacationStatus, const RecordFacts& facts,
                              const std::vector<std::string>& monthDates);

// Keeps the order of the records, so the texts can be matched to them by position.
std::vector<std::string> rendered(const Records& records) {
    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (const Warning& warning : records) texts.push_back(renderWarning(warning));
    return texts;
}

}  // namespace

// ---- Messages as records ----

WarningLevel warningLevel(WarningCode code) { return textFor(code).level; }

std::string_view warningLevelName(WarningLevel level) {
    switch (level) {
        case WarningLevel::Error: return "error";
        case WarningLevel::Notice: return "notice";
        // Leaves the switch for the return below, which also covers a value outside the
        // enumeration.
        case WarningLevel::Warning: break;
    }
    return "warning";
}

std::string renderWarning(const Warning& warning) {
    // An index without a value gives an empty text, so a record with too few parameters still
    // renders.
    auto at = [](const std::vector<std::string>& list, std::size_t index) -> std::string_view {
        return index < list.size() ? std::string_view(list[index]) : std::string_view();
    };
    // One pass over the fixed text: what is put in is never read as a placeholder.
    std::string_view text = textFor(warning.code).text;
    std::string out;
    out.reserve(text.size() + 32);
    for (std::size_t i = 0; i < text.size();) {
        // Copies the text up to the next brace, then the value, then goes on behind the closing
        // brace. With the parameter "Krank", "{0} liegt" becomes "Krank liegt".
        const std::size_t open = text.find('{', i);
        // Without an opening brace this is npos as well, so the one test below covers both a
        // missing opening and a missing closing brace. The rest is then copied as it stands.
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        std::string_view name = text.substr(open + 1, close - open - 1);
        // Has to be tested before the date case, because "ds" also has two characters and begins
        // with d.
        if (name == "ds") {
            out += formatDateList(warning.dates);
        } else if (name.size() == 2 && name[0] == 'd') {
            out += formatDate(at(warning.dates, static_cast<std::size_t>(name[1] - '0')));
        } else {
            // Reads a single digit, so a text can address parameters 0 to 9 and no more.
            out += at(warning.params, static_cast<std::size_t>(name[0] - '0'));
        }
        i = close + 1;
    }
    return out;
}

// ---- Text rules ----

bool isAcknowledgableWarning(std::string_view message) {
    // The prefix is cut from this local view only, so the parts are searched in the message proper
    // and the caller's text stays whole.
    if (message.substr(0, BV_WARNING_PREFIX.size()) == BV_WARNING_PREFIX) message.remove_prefix(BV_WARNING_PREFIX.size());
    return std::any_of(ACKNOWLEDGABLE_WARNING_PARTS.begin(), ACKNOWLEDGABLE_WARNING_PARTS.end(),
                       [&](std::string_view part) { return contains(message, part); });
}

std::string warningSeverity(std::string_view message) {
    // Errors are tested first: a text that matches both lists is an error and not something to
    // tick off.
    if (hasErrorPart(message)) return "error";
    if (isAcknowledgableWarning(message)) return "notice";
    return "warning";
}

std::vector<std::string> blockingMonthErrors(const std::vector<std::string>& messages) {
    std::vector<std::string> errors;
    for (const std::string& message : messages) {
        // Goes by the error parts alone, the same test that makes warningSeverity say "error", so
        // the two agree. The order of the messages is kept.
        if (hasErrorPart(message)) errors.push_back(message);
    }
    return errors;
}

std::string warningAcknowledgementKey(int startYear, std::string_view monthKey, std::string_view message) {
    // The message text is part of the key, so an acknowledgement holds for exactly this wording,
    // year and month. A changed date or number in the text gives a new key, and the message shows
    // again.
    std::string key = std::to_string(startYear);
    key += '|';
    key += monthKey;
    key += '|';
    key += message;
    return key;
}

bool isAcknowledgementValue(const Json& value) {
    // Null, an empty text and false mean not acknowledged. Other values count as acknowledged, the
    // number 0 included.
    if (value.is_discarded() || value.is_null()) return false;
    if (value.is_string() && value.get_ref<const std::string&>().empty()) return false;
    if (value.is_boolean() && !value.get<bool>()) return false;
    return true;
}

std::vector<std::string> filterAcknowledgedWarnings(int startYear, std::string_view monthKey,
                                                    const std::vector<std::string>& messages, const Json& store) {
    std::vector<std::string> kept;
    for (const std::string& message : messages) {
        // Both conditions are needed: a stored key does not hide a message that may not be
        // acknowledged, such as one that became an error.
        bool hidden = isAcknowledgableWarning(message) &&
                      isAcknowledgementValue(member(store, warningAcknowledgementKey(startYear, monthKey, message)));
        if (!hidden) kept.push_back(message);
    }
    return kept;
}

Json pruneWarningAcknowledgements(const Json& store, int startYear, const Json& monthGroups) {
    // The keys that the year's present messages would have. They are built by the same function
    // that filterAcknowledgedWarnings looks them up with.
    std::set<std::string> current;
    for (const Json& group : listOf(monthGroups)) {
        std::string monthKey = textOrEmpty(member(group, "monthKey"));
        for (const Json& message : listOf(member(group, "warnings"))) {
            if (message.is_string() && isAcknowledgableWarning(message.get_ref<const std::string&>())) {
                current.insert(warningAcknowledgementKey(startYear, monthKey, message.get_ref<const std::string&>()));
            }
        }
    }
    // The separator belongs to the prefix, so that just the complete year matches.
    std::string yearPrefix = std::to_string(startYear) + "|";
    Json pruned = Json::object();
    if (!store.is_object()) return pruned;
    for (const auto& [key, value] : store.items()) {
        bool ofThisYear = key.compare(0, yearPrefix.size(), yearPrefix) == 0;
        // Keys of other years are kept untested, since the groups passed in speak for this year
        // only. A key of this year goes once its message no longer occurs.
        if (!ofThisYear || current.count(key)) pruned[key] = value;
    }
    return pruned;
}

// ---- Tests used by the message rules ----

bool periodCoversAnyDate(const Json& period, std::string_view firstDate, std::string_view lastDate) {
    std::string from = textOrEmpty(member(period, "validFrom"));
    // A period without a start covers nothing, whatever its end says.
    if (from.empty() || from > lastDate) return false;
    std::string to = textOrEmpty(member(period, "validTo"));
    // An open end becomes a date that sorts behind all ordinary ones, so the one comparison below
    // serves both cases.
    if (to.empty()) to = "9999-12-31";
    return to >= firstDate;
}

bool invalidPeriodRangeTouchesMonth(const Json& period, std::string_view firstDate, std::string_view lastDate) {
    std::string from = textOrEmpty(member(period, "validFrom"));
    std::string to = textOrEmpty(member(period, "validTo"));
    // Only a range with both dates set and the end before the start is of interest here. Equal
    // dates are a valid period of one day.
    if (from.empty() || to.empty() || !(to < from)) return false;
    auto inMonth = [&](const std::string& date) { return date >= firstDate && date <= lastDate; };
    // Reported in the months that contain one of the two dates: a start of 2025-03-10 with an end
    // of 2025-01-05 shows in January and March, but not in February.
    return inMonth(from) || inMonth(to);
}

bool overlapTouchesMonth(const Json& overlap, std::string_view firstDate, std::string_view lastDate) {
    std::string start = textOrEmpty(member(overlap, "overlapStart"));
    std::string end = textOrEmpty(member(overlap, "overlapEnd"));
    // Both ends count, so an overlap that touches the month on a single day is included. One
    // without a start or an end is ignored.
    return !start.empty() && !end.empty() && start <= lastDate && end >= firstDate;
}

std::string periodLabel(const Json& period, std::string_view fallback) {
    // A label of blanks alone counts as none, so the message still names something.
    std::string label = trimmedText(member(period, "label"));
    return label.empty() ? std::string(fallback) : label;
}

bool isOutsideRegularBvFrame(const EntryRecord& entry) {
    // Class trips are exempt, as they regularly run beyond these hours.
    if (entry.has(&AssignmentInfo::classTrip)) return false;
    const std::optional<int>& from = entry.fromMinutes;
    const std::optional<int>& to = entry.toMinutes;
    // The limits themselves are inside: 06:00 is 360 and 19:00 is 1140 minutes, so 05:59 or 19:01
    // is reported. With one of the times missing there is no verdict.
    return from && to && (*from < 6 * 60 || *to > 19 * 60);
}

bool isOutsideRegularBvFrame(const Json& entry) { return isOutsideRegularBvFrame(readEntryRecord(entry)); }

namespace {
Records scheduleSlotRecords(const RecordFacts& facts, std::string_view firstDate, std::string_view lastDate) {
    const Json& state = facts.state();
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> WEEKS = {
        {{"evenWeek", "gerade"}, {"oddWeek", "ungerade"}}};
    // The slots looked at are those from Monday to Friday; other keys in a week are not read.
    static constexpr std::array<std::string_view, 5> WEEKDAYS = {"Mo", "Di", "Mi", "Do", "Fr"};
    Records out;
    for (const Json& period : listOf(member(state, "schedulePeriods"))) {
        std::string from = textOrEmpty(member(period, "validFrom"));
        std::string to = textOrEmpty(member(period, "validTo"));
        // A period without both dates is passed over; periodWarnings reports a missing end
        // separately.
        if (from.empty() || to.empty() || from > lastDate || to < firstDate) continue;
        std::string label = periodLabel(period, "Stundenplan");
        // Declared ahead of the reference below, which may point into it, and therefore has to
        // live as long as the loop.
        Json legacy;
        const Json& children = scheduleChildrenOf(period, legacy);
        for (const Json& child : listOf(children)) {
            for (const auto& [weekKey, weekName] : WEEKS) {
                const Json& week = member(child, weekKey);
                for (std::string_view weekday : WEEKDAYS) {
                    const Json& slot = member(week, weekday);
                    const Json& from = member(slot, "from");
                    const Json& to = member(slot, "to");
                    const bool hasFrom = isSet(from);
                    const bool hasTo = isSet(to);
                    // An empty slot simply means no lesson on that day and is no mistake.
                    if (!hasFrom && !hasTo) continue;
                    // Exactly one time is set. With both set but no valid range between them, the
                    // second code is used.
                    const bool incomplete = hasFrom != hasTo;
                    if (!incomplete && timeRange(from, to)) continue;
                    // Named only for a row: most slots are sound.
                    std::string childName = trimmedText(member(child, "name"));
                    if (childName.empty()) childName = "Kind";
                    std::string name = label + " / " + childName + " / " + std::string(weekday) + " (" +
                                       std::string(weekName) + ")";
                    out.push_back(record(incomplete ? WarningCode::ScheduleSlotIncomplete
                                                    : WarningCode::ScheduleSlotEndNotAfterStart,
                                         {}, {name}));
                }
            }
        }
    }
    return out;
}
}  // namespace

std::vector<std::string> invalidScheduleSlotWarnings(const RecordFacts& facts, std::string_view firstDate,
                                                     std::string_view lastDate) {
    return rendered(scheduleSlotRecords(facts, firstDate, lastDate));
}

std::vector<WarningOverlap> implicitPlanDirectOverlaps(const RecordFacts& facts, std::string_view date,
                                                       std::span<const EntryRecord> entries) {
    bool explicitSchool = std::any_of(entries.begin(), entries.end(), [](const EntryRecord& entry) {
        return entry.assignment == Assignment::SchoolAssistance && entry.range;
    });
    // A school assistance entry with times takes the place of the plan for that day, so nothing is
    // left to compare with.
    if (explicitSchool) return {};
    // "Fortbildung" without further work replaces the plan (the day credit's rule): nothing of it lies
    // beside the plan, so it overlaps nothing.
    bool furtherWork = std::any_of(entries.begin(), entries.end(), [](const EntryRecord& entry) {
        return entry.has(&AssignmentInfo::direct) && !entry.excluded && entry.range;
    });
    // Training alone therefore gives no overlap. Once other direct work with times is there, the
    // training entries are compared with the plan as well.
    if (!furtherWork) return {};
    std::vector<WarningOverlap> overlaps;
    std::optional<std::vector<Interval>> plan;
    for (const EntryRecord& entry : entries) {
        if (!entry.has(&AssignmentInfo::direct) && !entry.has(&AssignmentInfo::training)) continue;
        if (entry.excluded) continue;
        const std::optional<Interval>& range = entry.range;
        if (!range) continue;
        // Looked up at the first entry that needs it and kept for the rest, so days without a
        // candidate cost no lookup.
        if (!plan) plan = scheduleWorkIntervalsForDate(facts, date);
        for (const Interval& interval : *plan) {
            // The common part runs from the later start to the earlier end: plan 08:00 to 12:00
            // and entry 11:00 to 13:00 share 11:00 to 12:00. If they only touch, start and end are
            // equal and nothing is added.
            int start = std::max(range->start, interval.start);
            int end = std::min(range->end, interval.end);
            if (end > start) overlaps.push_back({start, end, std::string(SCHOOL_ASSISTANCE), assignmentOrEntry(entry)});
        }
    }
    return overlaps;
}

std::vector<WarningOverlap> implicitPlanDirectOverlaps(const RecordFacts& facts, std::string_view date,
                                                       const Json& dayEntries) {
    return implicitPlanDirectOverlaps(facts, date, readEntryRecords(listOf(dayEntries)));
}

std::vector<WarningOverlap> overlappingActualEntries(std::span<const EntryRecord> dayEntries) {
    struct Timed {
        Interval range;
        std::string assignment;
    };
    std::vector<Timed> timed;
    for (const EntryRecord& entry : dayEntries) {
        // Entries without a usable range cannot overlap. The assignment is not asked about, so
        // timed entries of whatever kind are compared.
        if (entry.range) timed.push_back({*entry.range, assignmentOrEntry(entry)});
    }
    // Sorting by start lets the inner loop stop early; the end breaks ties, and the stable sort
    // keeps equal ranges in the order given.
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& left, const Timed& right) {
        return left.range.start != right.range.start ? left.range.start < right.range.start
                                                     : left.range.end < right.range.end;
    });
    std::vector<WarningOverlap> overlaps;
    for (std::size_t i = 0; i < timed.size(); ++i) {
        for (std::size_t j = i + 1; j < timed.size(); ++j) {
            // Later entries start no earlier, so none of them can reach into entry i any more. For
            // 08-12, 09-10 and 11-13, the first overlaps both others, while the second stops at
            // the third.
            if (timed[j].range.start >= timed[i].range.end) break;
            int end = std::min(timed[i].range.end, timed[j].range.end);
            // Rules out a range without length, which would otherwise give an overlap from a time
            // to itself.
            if (end > timed[j].range.start) {
                overlaps.push_back({timed[j].range.start, end, timed[i].assignment, timed[j].assignment});
            }
        }
    }
    return overlaps;
}

std::vector<WarningOverlap> overlappingActualEntries(const Json& dayEntries) {
    return overlappingActualEntries(readEntryRecords(listOf(dayEntries)));
}

// ---- The month's messages ----

namespace {
Records vacationStatusRecords(const VacationRowsInput& vacationStatus, const RecordFacts& facts,
                              const std::vector<std::string>& monthDates) {
    const Json& state = facts.state();
    // A sorted copy, because datesInMonth searches by halves and the caller's dates may come in
    // another order.
    std::vector<std::string_view> month(monthDates.begin(), monthDates.end());
    std::sort(month.begin(), month.end());
    Records out;
    // Two flexible days outside the vacations are allowed. The first two of the year are skipped
    // in the list, and the third and later ones are reported in their own months.
    if (vacationStatus.flexibleOutsideTotal > 2) {
        std::vector<std::string> extra = datesInMonth(vacationStatus.flexibleOutsideDates, month, 2);
        if (!extra.empty()) out.push_back(record(WarningCode::FlexibleVacationBeyondTwo, std::move(extra)));
    }
    if (vacationStatus.overbookedTotal > 0) {
        std::vector<std::string> extra = datesInMonth(vacationStatus.overbookedDates, month);
        // The total is one for the whole year, but the message appears only in months that contain
        // one of the extra dates.
        if (!extra.empty()) {
            double entitlement = nonNegativeNumber(member(member(state, "profile"), "vacationDays"));
            out.push_back(record(WarningCode::VacationEntitlementExceeded, std::move(extra),
                                 {countText(plainNumber(vacationStatus.usedTotal), "Urlaubstag", "Urlaubstage"),
                                  countText(plainNumber(entitlement), "Tag", "Tagen")}));
        }
    }
    for (const VacationRowsInput::Rule& rule : vacationStatus.rules) {
        // Missing and displaced dates are filtered separately, because they may lie in different
        // months. A month then shows one of the two messages without the other.
        std::vector<std::string> missing = datesInMonth(rule.missingDates, month);
        if (!missing.empty()) {
            out.push_back(record(WarningCode::VacationRuleMissing, std::move(missing), {std::string(rule.label)}));
        }
        std::vector<std::string> displaced = datesInMonth(rule.displacedDates, month);
        if (!displaced.empty()) {
            out.push_back(record(WarningCode::VacationRuleDisplaced, std::move(displaced), {std::string(rule.label)}));
        }
    }
    return out;
}

VacationRowsInput vacationRowsInput(const VacationStatus& status) {
    // The input points into the status instead of copying it. buildWarningRecords passes the
    // status held by the facts, which lasts beyond the call.
    const VacationUsage& usage = status.usage;
    VacationRowsInput input;
    input.flexibleOutsideTotal = static_cast<double>(usage.flexibleOutsideVacationDates.size());
    input.flexibleOutsideDates = usage.flexibleOutsideVacationDates;
    input.overbookedTotal = status.overbookedTotal;
    input.overbookedDates = status.overbookedDates;
    input.usedTotal = static_cast<double>(usage.usedDates.size());
    input.rules.reserve(status.rules.size());
    for (const VacationRuleResult& rule : status.rules) {
        input.rules.push_back({rule.rule->label, rule.missingDates, rule.displacedDates});
    }
    return input;
}
}  // namespace

std::vector<std::string> vacationStatusWarnings(const Json& vacationStatus, const RecordFacts& facts,
                                                const std::vector<std::string>& monthDates) {
    // The texts the input points into; a list is not moved once read.
    const Json& rules = listOf(member(vacationStatus, "rules"));
    // Own the dates and labels that the input merely points into, and therefore have to stay alive
    // until the texts are rendered at the end.
    std::vector<std::vector<std::string>> lists;
    std::vector<std::string> labels;
    // Two lists for flexible and overbooked days, plus missing and displaced ones for each rule: 3
    // rules need 8.
    lists.reserve(2 + 2 * rules.size());
    // Short strings keep their characters inside the object, so growing this vector later would
    // leave the label views pointing at moved strings. A further label per rule would need more
    // room here.
    labels.reserve(rules.size());
    auto readList = [&lists](const Json& list) -> std::span<const std::string> {
        // The returned span refers to the stored list, not to the JSON, and stays good because the
        // list is not changed after this call.
        std::vector<std::string>& dates = lists.emplace_back();
        for (const Json& item : listOf(list)) dates.push_back(textOrEmpty(item));
        return dates;
    };
    VacationRowsInput input;
    input.flexibleOutsideTotal = finiteNumber(member(vacationStatus, "flexibleOutsideVacationTotal"));
    input.flexibleOutsideDates = readList(member(vacationStatus, "flexibleOutsideVacationDates"));
    input.overbookedTotal = finiteNumber(member(vacationStatus, "overbookedTotal"));
    input.overbookedDates = readList(member(vacationStatus, "overbookedDates"));
    input.usedTotal = finiteNumber(member(vacationStatus, "usedTotal"));
    for (const Json& rule : rules) {
        const std::string& label = labels.emplace_back(textOrEmpty(member(rule, "label")));
        const std::span<const std::string> missing = readList(member(rule, "missingDates"));
        // `label` is a reference to the string stored in `labels`, so the view made from it here
        // lasts as long as that vector.
        input.rules.push_back({label, missing, readList(member(rule, "displacedDates"))});
    }
    return rendered(vacationStatusRecords(input, facts, monthDates));
}

std::vector<Warning> buildWarningRecords(const RecordFacts& facts, const MonthMeta& row,
                                         const std::vector<std::string>& monthDates,
                                         std::span<const EntryRecord> entries, std::string_view today,
                                         const std::vector<std::string>* accountingDates) {
    std::vector<std::string> ownDates;  // only when none are given
    // An empty list means the whole calendar month of the row, not a month without days.
    if (monthDates.empty()) ownDates = getMonthDates(row.year, row.month);
    const std::vector<std::string>& dates = monthDates.empty() ? ownDates : monthDates;
    // With no dates at all, both limits are empty texts, since front and back of an empty list
    // must not be read.
    MonthContext month{facts,
                       dates.empty() ? std::string() : dates.front(),
                       dates.empty() ? std::string() : dates.back(),
                       schoolYearAccountingEnd(facts)};

    Records out = scheduleSlotRecords(facts, month.firstDate, month.lastDate);
    configurationWarnings(facts, row, month, out);
    // The given accounting dates belong to the given month dates. If those were filled in here,
    // null is passed and periodWarnings works the accounting dates out itself.
    periodWarnings(facts, row, dates, monthDates.empty() ? nullptr : accountingDates, month, out);

    // The dates in the order they first come, and the entries grouped by them in one copy, each date's in the
    // order given; a month has a few dozen dates.
    std::vector<std::string_view> dayOrder;
    // For entry i, the position of its date in `dayOrder`.
    std::vector<std::size_t> dayOf(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto known = std::find(dayOrder.begin(), dayOrder.end(), entries[i].date);
        // For a date not seen before, this is the current size, which is just the position the
        // next line gives it.
        dayOf[i] = static_cast<std::size_t>(known - dayOrder.begin());
        if (known == dayOrder.end()) dayOrder.push_back(entries[i].date);
    }
    // Counts first, start positions after the sums. For dates A, B, A the counts are {0, 2, 1} and
    // the sums {0, 2, 3}: A takes places 0 and 1, B place 2. The additional element gives the last
    // day its end.
    std::vector<std::size_t> firstOfDay(dayOrder.size() + 1, 0);
    for (std::size_t day : dayOf) ++firstOfDay[day + 1];
    for (std::size_t day = 0; day < dayOrder.size(); ++day) firstOfDay[day + 1] += firstOfDay[day];
    std::vector<EntryRecord> grouped(entries.size());
    // A separate copy to advance while filling, because the original limits are needed again to
    // cut out each day. The last element is an end and not a start, so it is left off.
    std::vector<std::size_t> next(firstOfDay.begin(), firstOfDay.end() - 1);
    // Walking the entries in order keeps those of one day in the order given.
    for (std::size_t i = 0; i < entries.size(); ++i) grouped[next[dayOf[i]]++] = entries[i];

    // Sorted in a copy: the search in dateWarnings needs the order of the dates, while the day
    // messages below follow the order in which the dates first came.
    std::vector<std::string_view> entryDates = dayOrder;
    std::sort(entryDates.begin(), entryDates.end());
    dateWarnings(facts, dates, entryDates, today, out);
    for (const EntryRecord& entry : entries) entryWarnings(entry, month, out);
    for (std::size_t day = 0; day < dayOrder.size(); ++day) {
        // A view of one day's part of `grouped`, from its start to the start of the next day, so
        // no entries are copied again.
        const std::span<const EntryRecord> dayEntries(grouped.data() + firstOfDay[day],
                                                      firstOfDay[day + 1] - firstOfDay[day]);
        dayWarnings(dayOrder[day], dayEntries, month, out);
    }

    // The loop runs over a temporary list of finished records that hold their own texts, so they
    // can be moved out.
    for (Warning& warning : vacationStatusRecords(vacationRowsInput(facts.vacationStatus()), facts, dates)) {
        out.push_back(std::move(warning));
    }
    return out;
}

std::vector<Warning> buildWarningRecords(const RecordFacts& facts, const MonthMeta& row,
                                         const std::vector<std::string>& monthDates, const Json& entries,
                                         std::string_view today) {
    // The records read from JSON last until this call returns, which is enough because the
    // warnings hold their own strings. No accounting dates are passed, so they are worked out as
    // needed.
    return buildWarningRecords(facts, row, monthDates, readEntryRecords(listOf(entries)), today);
}

std::vector<std::string> buildWarnings(const RecordFacts& facts, const MonthMeta& row,
                                       const std::vector<std::string>& monthDates,
                                       std::span<const EntryRecord> entries, std::string_view today,
                                       const std::vector<std::string>* accountingDates) {
    // The same checks in the same order as the records; only the form of the result differs.
    return rendered(buildWarningRecords(facts, row, monthDates, entries, today, accountingDates));
}

std::vector<std::string> buildWarnings(const RecordFacts& facts, const MonthMeta& row,
                                       const std::vector<std::string>& monthDates, const Json& entries,
                                       std::string_view today) {
    return rendered(buildWarningRecords(facts, row, monthDates, entries, today));
}

}  // namespace arvelo
