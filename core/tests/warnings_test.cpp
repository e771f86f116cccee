/*
 * Exercises the warnings of a month from trigger to display: building them from state and entries,
 * rendering, rating by severity, and acknowledging or pruning them. Many tests start from one
 * valid base state, change a few values and pass it through warningsFor, which assembles the month
 * and calls buildWarnings. Severity is read back from the German text by fragments, so wording and
 * level are tied together and the tests compare texts literally. Acknowledgements live in a JSON
 * object keyed by year, month and text. The current day comes in as an argument.
 */
#include "arvelo/warnings.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.hpp"

#include "arvelo/calendar.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/months.hpp"

namespace arvelo {
namespace {

using fixtures::weekMoFr;

using Messages = std::vector<std::string>;

// ---- Fixtures ----


// School year 2026/2027 with the built-in calendar, 27 h over Monday to Friday from 2026-08-14, one child
// planned 08:00-13:40 every school day. No vacation entitlement, so no vacation rows unless a test sets one.
Json baseState() {
    // The timetable, contract and weekdays agree with one another, so this state gives no message
    // for October with the default day of warningsFor. A test can then put whatever appears down
    // to its own change; a new field with an unsuitable default would break that for whole tables
    // at once.
    Json state = {
        {"schoolYearStart", 2026},
        {"enabledSchoolYears", {2026}},
        {"profile", {{"workDays", 5}, {"workWeekdays", {1, 2, 3, 4, 5}}, {"contractHours", 27}, {"vacationDays", 0}}},
        {"contractPeriods",
         {{{"id", "c1"}, {"label", "Vertrag 1"}, {"validFrom", "2026-08-14"}, {"validTo", ""}, {"hoursPerWeek", 27},
           {"workWeekdays", {1, 2, 3, 4, 5}}}}},
        {"monthSettings", Json::object()},
        {"schedulePeriods", fixtures::oneChildTimetable("A", "08:00", "13:40")},
        {"entries", Json::object()},
    };
    // The vacation lookup is handed the state itself, so it runs after the fields above are filled
    // in, while the holidays need only the year.
    state["vacations"] = niedersachsenVacationsForSchoolYear(Json(2026), state);
    state["holidays"] = niedersachsenHolidaysForSchoolYear(Json(2026));
    return state;
}

// A computed entry as the day credit leaves it: gross time from the pair, worth its gross hours.
Json computed(const char* date, const char* assignment, const char* from = "", const char* to = "",
              Json extra = Json::object()) {
    Json entry = fixtures::timeEntry(date, assignment, from, to);
    auto start = timeToMinutes(Json(from));
    auto end = timeToMinutes(Json(to));
    // A missing, equal or inverted pair gives 0 minutes, not a negative span. 08:00 to 13:40 is
    // 820 - 480 = 340 minutes, or about 5.67 hours.
    int gross = start && end && *end > *start ? *end - *start : 0;
    entry["grossMinutes"] = gross;
    entry["grossHours"] = gross / 60.0;
    entry["hours"] = gross / 60.0;
    entry["excludedFromAccounting"] = false;
    entry["accountingExclusionReason"] = "";
    // The extras go in last so that they can overwrite a derived value, for example hours set to
    // 12 for a class trip without times, where the span alone gives 0.
    for (const auto& [key, value] : extra.items()) entry[key] = value;
    return entry;
}

// The default day lies before the contract starts, so a test that is not about missing entries
// gets no rows for planned days in October. Tests about such rows must pass their own day.
Messages warningsFor(const Json& state, std::string_view monthKey, const Json& entries,
                     std::string_view today = "2026-08-01") {
    // The month key has no year in it; the row supplies year and month from the state, so changing
    // schoolYearStart also moves the dates that are checked.
    MonthMeta row = getMonthMeta(state, monthKey);
    return buildWarnings(state, row, getMonthDates(row.year, row.month), entries, today);
}

long countOf(const Messages& messages, const std::string& message) {
    return std::count(messages.begin(), messages.end(), message);
}

bool anyContains(const Messages& messages, std::string_view fragment) {
    // An empty list gives false, so a check that a fragment is absent also passes when no message
    // was built at all.
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(fragment) != std::string::npos; });
}

// ---- Text rules ----

TEST(WarningSeverity, FollowsTheTextFragments) {
    struct Case {
        const char* message;
        const char* severity;
    };
    const Case cases[] = {
        {"5.10.2026: Einträge überschneiden sich 09:00-10:00 (DB / Sonstiges).", "error"},
        {"5.10.2026: zusätzliche Tätigkeit überschneidet sich mit der Planzeit 09:00-10:00 (Schulassistenz / DB).",
         "warning"},
        {"5.10.2026: Ende liegt vor Beginn.", "error"},
        {"Oktober: Negativer Wert bei ausbezahlten Plusstunden; für die Berechnung werden 0 Stunden verwendet.", "error"},
        {"5.10.2026: DB benötigt eine vollständige gültige Von/Bis-Zeit; bis zur Korrektur werden 0 Stunden angerechnet.",
         "error"},
        {"Urlaubsanspruch überschritten: 31 Urlaubstage bei 30 Tagen Anspruch; zusätzliche Tage: 28.7.2027.", "error"},
        {"BV: 5.10.2026: Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00.", "notice"},
        {"24.12.2026: Eintrag liegt auf einem Feiertag.", "notice"},
        {"5.10.2026: Schüler krank wurde eingetragen, obwohl keine geplante Schulassistenz vorhanden ist; Eintrag bitte "
         "prüfen.",
         "notice"},
        {"BV: 5.10.2026: Klassenfahrt-Plusstunden ggf. im Folgemonat auszahlen.", "notice"},
        {"BV: 5.10.2026: Fahrzeit ohne kurze Begründung oder Mehrweg-Hinweis.", "warning"},
        {"5.10.2026: zeitlicher Konflikt im Stundenplan 10:00-12:00 (A / B).", "warning"},
        {"Herbstferien: nach Betriebsvereinbarung erwartet 12.10.2026.", "warning"},
        // An error fragment wins over a notice fragment in the same text.
        {"Negativer Wert: Eintrag liegt auf einem Feiertag.", "error"},
        {"", "warning"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(warningSeverity(c.message), c.severity) << c.message;
        // A text holding both an error and a notice fragment rates as an error and is still
        // acknowledgable, so severity does not settle the answer for error rows and they are
        // skipped here. The last assertion pins the mixed case.
        if (std::string(c.severity) != "error") {
            EXPECT_EQ(isAcknowledgableWarning(c.message), std::string(c.severity) == "notice") << c.message;
        }
    }
    EXPECT_TRUE(isAcknowledgableWarning("Negativer Wert: Eintrag liegt auf einem Feiertag."));
}

TEST(WarningSeverity, BlockingErrorsKeepOrderAndOnlyErrors) {
    Messages messages = {"1.10.2026: Ende liegt vor Beginn.", "1.10.2026: Eintrag liegt auf einem Feiertag.",
                         "2.10.2026: zeitlicher Konflikt im Stundenplan 10:00-12:00 (A / B).",
                         "Vertragszeiträume überschneiden sich 31.12.2026-31.12.2026 (A / B); Zeitraum korrigieren."};
    // The notice and the plain warning in the middle drop out, and the two errors keep their
    // places relative to each other.
    EXPECT_EQ(blockingMonthErrors(messages), (Messages{messages[0], messages[3]}));
    EXPECT_TRUE(blockingMonthErrors().empty());
}

// Stored messages are classified by their text, so each record's level must survive its rendering: a
// reworded text that loses its fragment would turn an error into a warning.
TEST(WarningRecords, EveryRenderedTextReadsAsItsLevel) {
    // The loop covers the codes by number, so a newly added code is checked without editing this
    // test. It relies on the codes running from 0 to WARNING_CODE_COUNT - 1 with no gaps, as the
    // cast would otherwise make a value that names no code.
    for (std::size_t i = 0; i < WARNING_CODE_COUNT; ++i) {
        // Two dates and four parameters go in whatever the code needs, so that its text finds
        // something for its placeholders. An opening brace left in the result below means that a
        // placeholder was not filled.
        const Warning warning{static_cast<WarningCode>(i), {"2026-10-05", "2026-10-06"}, {"Herbst", "B", "C", "D"}};
        const std::string text = renderWarning(warning);
        const std::string_view level = warningLevelName(warningLevel(warning.code));
        EXPECT_EQ(warningSeverity(text), level) << text;
        EXPECT_EQ(isAcknowledgableWarning(text), level == "notice") << text;
        EXPECT_EQ(blockingMonthErrors({text}).size(), level == "error" ? 1u : 0u) << text;
        EXPECT_EQ(text.find('{'), std::string::npos) << text;
    }
}

TEST(WarningRecords, RenderPutsInDatesAndParametersOnce) {
    struct Case {
        Warning warning;
        const char* text;
    };
    // Stored dates such as 2026-10-05 are shown without leading zeros, as 5.10.2026. A text may
    // use one date, a from-to pair or the whole list joined by commas, and parameters are filled
    // in by position, so their order in the record matters. A record with neither still renders.
    const Case cases[] = {
        {{WarningCode::EntriesOverlap, {"2026-10-05"}, {"09:00", "10:00", "DB", "Sonstiges"}},
         "5.10.2026: Einträge überschneiden sich 09:00-10:00 (DB / Sonstiges)."},
        {{WarningCode::ContractGap, {"2026-10-01", "2026-10-09"}, {"Oktober", "27"}},
         "Oktober: kein Vertragszeitraum für 1.10.2026 bis 9.10.2026; 27 h/Woche aus dem nächstliegenden gültigen "
         "Vertrag verwendet."},
        {{WarningCode::VacationRuleMissing, {"2026-10-12", "2026-10-13"}, {"Herbstferien"}},
         "Herbstferien: nach Betriebsvereinbarung erwartet 12.10.2026, 13.10.2026."},
        // What is put in is text, never a placeholder of its own.
        {{WarningCode::ContractOverlap, {"2026-12-31", "2026-12-31"}, {"{1} {d0}", "{ds}"}},
         "Vertragszeiträume überschneiden sich 31.12.2026-31.12.2026 ({1} {d0} / {ds}); Zeitraum korrigieren."},
        {{WarningCode::UnknownAssignment, {"2026-10-05"}, {"Pause"}},
         "5.10.2026: unbekannte Zuordnung \"Pause\" - bitte Zuordnung korrigieren."},
        {{WarningCode::NegativeContractHours, {}, {}},
         "Negativer Wert bei Standard-Vertragsstunden; für die Berechnung werden 0 Stunden verwendet."},
    };
    for (const Case& c : cases) EXPECT_EQ(renderWarning(c.warning), c.text);
}

TEST(WarningRecords, MonthRecordsCarryTheirDatesAndRenderAsTheMonthsTexts) {
    Json state = baseState();
    // The second child is planned 10:00 to 15:00 while the first is planned 08:00 to 13:40, so
    // planned school days carry a timetable conflict. Both week types get the same times, which
    // keeps the result independent of whether a week is even or odd.
    state["schedulePeriods"][0]["children"].push_back(
        {{"id", "k2"}, {"name", "B"}, {"evenWeek", weekMoFr("10:00", "15:00")}, {"oddWeek", weekMoFr("10:00", "15:00")}});
    // These entries set off the overlap and the frame notice looked up below: 09:00-11:00 and
    // 10:00-12:00 share 10:00-11:00, and 05:00 lies before the 06:00 edge.
    const Json entries = Json::array({computed("2026-10-05", "DB", "09:00", "11:00"),
                                      computed("2026-10-05", "Sonstiges", "10:00", "12:00"),
                                      computed("2026-10-06", "Schulassistenz", "05:00", "13:40")});
    const MonthMeta row = getMonthMeta(state, "oktober");
    const auto records = buildWarningRecords(state, row, getMonthDates(2026, 10), entries, "2026-10-06");
    Messages texts;
    for (const Warning& warning : records) texts.push_back(renderWarning(warning));
    // Records and texts must match one for one and in the same order, so either form can stand for
    // the month's list.
    EXPECT_EQ(texts, warningsFor(state, "oktober", entries, "2026-10-06"));

    auto find = [&](WarningCode code) {
        // Gives the first record with the code, which matters for codes that occur on several
        // days, such as the timetable conflict.
        return std::find_if(records.begin(), records.end(), [&](const Warning& w) { return w.code == code; });
    };
    const auto overlap = find(WarningCode::EntriesOverlap);
    ASSERT_NE(overlap, records.end());
    EXPECT_EQ(overlap->dates, (Messages{"2026-10-05"}));
    // Parameters come in a fixed order: start and end of the shared span, then the assignment of
    // the earlier entry and that of the later one. The span runs from the later start, 10:00, to
    // the earlier end, 11:00.
    EXPECT_EQ(overlap->params, (Messages{"10:00", "11:00", "DB", "Sonstiges"}));
    EXPECT_EQ(warningLevel(overlap->code), WarningLevel::Error);
    const auto frame = find(WarningCode::OutsideRegularFrame);
    ASSERT_NE(frame, records.end());
    EXPECT_EQ(frame->dates, (Messages{"2026-10-06"}));
    EXPECT_EQ(warningLevel(frame->code), WarningLevel::Notice);
    const auto conflict = find(WarningCode::ScheduleConflict);
    ASSERT_NE(conflict, records.end());
    // 1 October 2026 is a Thursday and the first planned day of the month, so its conflict comes
    // before the others.
    EXPECT_EQ(conflict->dates.front(), "2026-10-01");
    EXPECT_EQ(warningLevel(conflict->code), WarningLevel::Warning);
}

TEST(WarningAcknowledgement, KeyJoinsYearMonthAndText) {
    // The text is part of the key, so a reworded or redated message no longer matches an earlier
    // acknowledgement and shows up again.
    EXPECT_EQ(warningAcknowledgementKey(2026, "dezember", "24.12.2026: Eintrag liegt auf einem Feiertag."),
              "2026|dezember|24.12.2026: Eintrag liegt auf einem Feiertag.");
}

TEST(WarningAcknowledgement, FilterHidesOnlyAcknowledgedNotices) {
    const std::string notice = "24.12.2026: Eintrag liegt auf einem Feiertag.";
    const std::string error = "24.12.2026: Ende liegt vor Beginn.";
    const std::string warning = "24.12.2026: Urlaub liegt nicht in den hinterlegten Ferien.";
    struct Case {
        Json value;  // discarded = absent
        bool hidden;
    };
    // The stored value counts, not just the presence of the key. Number 0 acknowledges like a
    // timestamp does, whereas empty text, false and null do not.
    const Case cases[] = {
        {"2026-12-28T09:00:00.000Z", true}, {true, true}, {1, true},     {0, true},
        {"", false},                        {false, false}, {nullptr, false}, {Json(Json::value_t::discarded), false},
    };
    for (const Case& c : cases) {
        Json store = Json::object();
        if (!c.value.is_discarded()) {
            // The error and the warning are stored as acknowledged too, to show that a matching
            // key does not hide them.
            for (const std::string& message : {notice, error, warning}) {
                store[warningAcknowledgementKey(2026, "dezember", message)] = c.value;
            }
        }
        // Both copies of the notice go, since messages are matched by their text and not by
        // position, and the rest keeps its order along with the repeated error.
        Messages expected = c.hidden ? Messages{error, warning, error} : Messages{notice, error, warning, notice, error};
        EXPECT_EQ(filterAcknowledgedWarnings(2026, "dezember", {notice, error, warning, notice, error}, store), expected)
            << c.value.dump();
    }
    Json store = {{warningAcknowledgementKey(2026, "dezember", notice), "x"}};
    // Another month, another year, or a store that is no record: nothing is hidden.
    EXPECT_EQ(filterAcknowledgedWarnings(2026, "januar", {notice}, store), Messages{notice});
    EXPECT_EQ(filterAcknowledgedWarnings(2027, "dezember", {notice}, store), Messages{notice});
    EXPECT_EQ(filterAcknowledgedWarnings(2026, "dezember", {notice}, Json::array()), Messages{notice});
}

TEST(WarningAcknowledgement, PruneKeepsCurrentNoticesAndOtherYears) {
    const std::string holiday = "24.12.2026: Eintrag liegt auf einem Feiertag.";
    const std::string frame = "BV: 5.10.2026: Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00.";
    // The keys cover the cases pruning must tell apart: another school year, a notice still
    // reported, a notice no longer reported, an error text that is still reported, and a key whose
    // first part merely starts with the digits 2026. That last one stays, so the year has to be
    // matched together with its separator.
    Json store = {
        {"2025|oktober|BV: 6.10.2025: Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00.", "a"},
        {warningAcknowledgementKey(2026, "dezember", holiday), "b"},
        {warningAcknowledgementKey(2026, "oktober", frame), "c"},
        {"2026|oktober|1.10.2026: Ende liegt vor Beginn.", "d"},
        {"20261|x|y", "e"},
    };
    // The error in the October group is also in the store, yet its key goes, because only a
    // current notice justifies keeping an acknowledgement. The frame notice goes because neither
    // group lists it any more.
    Json groups = Json::array({
        {{"monthKey", "dezember"}, {"warnings", {holiday, "24.12.2026: Ende liegt vor Beginn."}}},
        {{"monthKey", "oktober"}, {"warnings", {"1.10.2026: Ende liegt vor Beginn."}}},
    });
    Json pruned = pruneWarningAcknowledgements(store, 2026, groups);
    Json expected = {
        {"2025|oktober|BV: 6.10.2025: Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00.", "a"},
        {warningAcknowledgementKey(2026, "dezember", holiday), "b"},
        {"20261|x|y", "e"},
    };
    EXPECT_EQ(pruned, expected);

    // With no groups the year has no current notices, so its keys go and the other keys stay. A
    // caller that passes an empty list before the warnings are built would therefore lose that
    // year's acknowledgements.
    Json none = pruneWarningAcknowledgements(store, 2026, Json::array());
    EXPECT_EQ(none, (Json{{"2025|oktober|BV: 6.10.2025: Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00.", "a"},
                          {"20261|x|y", "e"}}));
    // A store that is not an object yields an empty object, so the result can be used as a store
    // without another type check.
    EXPECT_EQ(pruneWarningAcknowledgements("broken", 2026, groups), Json::object());
}

// ---- Entry rows ----

struct EntryCase {
    const char* name;
    std::vector<Json> entries;  // a list even of one: `Json x = {entry}` copies the entry under clang
    Messages present;               // whole messages once each, fragments somewhere
    std::vector<const char*> absent;  // fragments that must not occur
};

// A whole message (ending in a full stop) occurs once; a fragment somewhere; an absent fragment nowhere.
void expectMessages(const EntryCase& c, const Messages& messages) {
    for (const std::string& message : c.present) {
        // The last character picks the kind of check, so a present text must not be empty, and a
        // fragment ending in a full stop would be compared as a whole message.
        if (message.back() == '.') {
            EXPECT_EQ(countOf(messages, message), 1) << c.name << ": " << message;
        } else {
            EXPECT_TRUE(anyContains(messages, message)) << c.name << ": " << message;
        }
    }
    for (const char* fragment : c.absent) EXPECT_FALSE(anyContains(messages, fragment)) << c.name << ": " << fragment;
}

// The table also pins the limits. Frame edges are inclusive, so 06:00-07:00 passes and 19:01 is
// one minute too late; class trips and their departure are exempt. A trip from 06:00 to 20:00 is
// judged too long by its gross 14 hours, although its credited hours are already 12, while 07:00
// to 19:00 is exactly 12 and passes. For an automatic entry the saved hours may differ from the
// plan by 0.004, but not by the 0.07 between 5.6 and 5.67.
TEST(WarningEntryRows, EachTriggerGivesItsMessage) {
    // The rows choose their dates by what the calendar holds: 2026-10-05 is a Monday planned
    // 08:00-13:40, 2026-10-12 lies in the autumn vacation and has no plan, and 2026-10-03 is a
    // holiday on a Saturday. The value 340 / 60 is the planned time in hours.
    const EntryCase cases[] = {
        {"unknown assignment", {computed("2026-10-05", "Putzen", "08:00", "13:40")},
         {"5.10.2026: unbekannte Zuordnung \"Putzen\" - bitte Zuordnung korrigieren."}, {}},
        {"times without assignment", {computed("2026-10-05", "", "08:00", "13:40")},
         {"5.10.2026: Eintrag mit Uhrzeit ohne Zuordnung - bitte Tätigkeit/Zuordnung auswählen oder Eintrag löschen."},
         {"unbekannte Zuordnung"}},
        {"note without assignment", {computed("2026-10-05", "", "", "", {{"note", "x"}})},
         {"5.10.2026: Eintrag mit Uhrzeit ohne Zuordnung - bitte Tätigkeit/Zuordnung auswählen oder Eintrag löschen."},
         {}},
        {"blank entry", {computed("2026-10-05", "")}, {}, {"ohne Zuordnung"}},
        {"outside school year",
         {computed("2026-10-05", "DB", "14:00", "15:00",
                   {{"excludedFromAccounting", true}, {"accountingExclusionReason", "outside-school-year"}})},
         {"5.10.2026: Eintrag liegt außerhalb des Abrechnungszeitraums dieses Schuljahres und wird nicht angerechnet."},
         {"vor dem ersten Vertragsbeginn"}},
        {"before contract",
         {computed("2026-10-05", "DB", "14:00", "15:00",
                   {{"excludedFromAccounting", true}, {"accountingExclusionReason", "before-contract"}})},
         {"5.10.2026: Eintrag liegt vor dem ersten Vertragsbeginn und wird bis zur Korrektur nicht angerechnet."},
         {"außerhalb des Abrechnungszeitraums"}},
        {"end before start", {computed("2026-10-05", "Sonstiges", "15:00", "14:00")},
         {"5.10.2026: Ende liegt vor Beginn.",
          "5.10.2026: Sonstiges benötigt eine vollständige gültige Von/Bis-Zeit; bis zur Korrektur werden 0 Stunden "
          "angerechnet."},
         {}},
        {"equal times are no inverted pair", {computed("2026-10-05", "Sonstiges", "14:00", "14:00")}, {},
         {"Ende liegt vor Beginn"}},
        {"early substitution", {computed("2026-10-05", "Vertretung", "05:30", "12:00")},
         {"BV: 5.10.2026: Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00."}, {}},
        {"late work", {computed("2026-10-05", "DB", "18:00", "19:01")},
         {"BV: 5.10.2026: Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00."}, {}},
        {"frame edges are inside", {computed("2026-10-05", "DB", "06:00", "07:00"), computed("2026-10-05", "DB", "18:00", "19:00")},
         {}, {"Rahmens"}},
        {"class-trip departure is exempt", {computed("2026-10-05", "Klassenfahrt Abreise", "05:30", "12:00")}, {},
         {"Rahmens"}},
        {"travel without reason", {computed("2026-10-05", "Fahrzeiten", "14:00", "15:00")},
         {"BV: 5.10.2026: Fahrzeit ohne kurze Begründung oder Mehrweg-Hinweis."}, {}},
        {"travel with activity only", {computed("2026-10-05", "Fahrzeiten", "14:00", "15:00", {{"activity", "Weg"}})}, {},
         {"Fahrzeit ohne"}},
        {"travel with blank note", {computed("2026-10-05", "Fahrzeiten", "14:00", "15:00", {{"activity", "Weg"}, {"note", "  "}})},
         {"BV: 5.10.2026: Fahrzeit ohne kurze Begründung oder Mehrweg-Hinweis."}, {}},
        {"DB without times", {computed("2026-10-05", "DB")},
         {"5.10.2026: DB benötigt eine vollständige gültige Von/Bis-Zeit; bis zur Korrektur werden 0 Stunden "
          "angerechnet."},
         {}},
        {"student sick without plan", {computed("2026-10-12", "Schüler krank")},
         {"12.10.2026: Schüler krank wurde eingetragen, obwohl keine geplante Schulassistenz vorhanden ist; Eintrag bitte "
          "prüfen."},
         {"12.10.2026: Planzeit"}},
        {"student sick on a planned day", {computed("2026-10-05", "SbA")}, {}, {"obwohl keine geplante"}},
        {"class trip with one time", {computed("2026-10-05", "Klassenfahrt", "08:00", "", {{"hours", 0}})},
         {"5.10.2026: Klassenfahrt benötigt entweder keine Zeitangabe oder eine vollständige gültige Von/Bis-Zeit; bis "
          "zur Korrektur werden 0 Stunden angerechnet."},
         {"Plusstunden"}},
        {"long class trip", {computed("2026-10-05", "Klassenfahrt", "06:00", "20:00", {{"hours", 12}})},
         {"BV: 5.10.2026: Klassenfahrt überschreitet 12 Stunden; für die Gutschrift werden maximal 12 Stunden "
          "berücksichtigt.",
          "BV: 5.10.2026: Klassenfahrt-Plusstunden ggf. im Folgemonat auszahlen."},
         {"benötigt entweder", "Rahmens"}},
        {"class trip of exactly 12 hours", {computed("2026-10-05", "Klassenfahrt", "07:00", "19:00", {{"hours", 12}})},
         {"BV: 5.10.2026: Klassenfahrt-Plusstunden ggf. im Folgemonat auszahlen."}, {"überschreitet 12"}},
        {"short departure below plan", {computed("2026-10-05", "Klassenfahrt Abreise", "08:00", "09:00")}, {},
         {"Plusstunden"}},
        {"holiday", {computed("2026-12-24", "DB", "09:00", "10:00")}, {"24.12.2026: Eintrag liegt auf einem Feiertag."},
         {"Wochenende"}},
        {"vacation on a Saturday", {computed("2026-10-03", "Urlaub", "", "", {{"hours", 0}})},
         {"3.10.2026: Eintrag liegt auf einem Feiertag.",
          "3.10.2026: Urlaub liegt auf einem Wochenende und wird nicht gutgeschrieben.",
          "3.10.2026: Urlaub liegt nicht in den hinterlegten Ferien."},
         {}},
        {"vacation on a Sunday", {computed("2026-10-11", "Sonderurlaub", "", "", {{"hours", 0}})},
         {"11.10.2026: Sonderurlaub liegt auf einem Wochenende und wird nicht gutgeschrieben."}, {"Ferien"}},
        {"vacation inside the vacations", {computed("2026-10-12", "Urlaub", "", "", {{"hours", 5.4}})}, {},
         {"Urlaub liegt", "gutgeschrieben"}},
        {"automatic entry up to date",
         {computed("2026-10-05", "Schulassistenz", "08:00", "13:40", {{"scheduleDerived", true}, {"scheduleHours", 340.0 / 60}})},
         {}, {"Automatischer"}},
        {"automatic entry on a vacation day",
         {computed("2026-10-12", "Schulassistenz", "08:00", "13:40", {{"scheduleDerived", true}, {"scheduleHours", 340.0 / 60}})},
         {"12.10.2026: Automatischer Schulassistenz-Eintrag passt nicht mehr zum aktuellen Stundenplan oder "
          "Ferienkalender; Eintrag prüfen oder neu vorschlagen."},
         {"nicht mehr aktuell"}},
        {"automatic entry with old times",
         {computed("2026-10-05", "Schulassistenz", "08:00", "12:00", {{"scheduleDerived", true}, {"scheduleHours", 340.0 / 60}})},
         {"5.10.2026: Automatischer Schulassistenz-Eintrag ist nicht mehr aktuell (08:00-12:00 statt 08:00-13:40); "
          "Eintrag prüfen oder neu vorschlagen."},
         {}},
        {"automatic entry with old hours",
         {computed("2026-10-05", "Schulassistenz", "08:00", "13:40", {{"scheduleDerived", true}, {"scheduleHours", 5.6}})},
         {"5.10.2026: Automatischer Schulassistenz-Eintrag ist nicht mehr aktuell (08:00-13:40 statt 08:00-13:40); "
          "Eintrag prüfen oder neu vorschlagen."},
         {}},
        {"automatic entry, hours within tolerance",
         {computed("2026-10-05", "Schulassistenz", "08:00", "13:40",
                   {{"scheduleDerived", true}, {"scheduleHours", 340.0 / 60 + 0.004}})},
         {}, {"Automatischer"}},
        {"automatic entry without times, hours from the entry",
         {computed("2026-10-05", "Schulassistenz", "", "", {{"scheduleDerived", true}, {"hours", 340.0 / 60}})},
         {"5.10.2026: Automatischer Schulassistenz-Eintrag ist nicht mehr aktuell (--- statt 08:00-13:40); Eintrag "
          "prüfen oder neu vorschlagen."},
         {}},
    };
    for (const EntryCase& c : cases) {
        ASSERT_FALSE(c.entries.empty()) << c.name;
        // The month comes from the first entry's date, so the entries of a case must share one
        // month, and a date without a month key would make value() throw. With the day set to 31
        // December, planned days without an entry add their own rows, which the absent fragments
        // must not match.
        Messages messages = warningsFor(baseState(), monthKeyForDate(c.entries[0]["date"].get<std::string>(), 2026).value(),
                                        c.entries, "2026-12-31");
        expectMessages(c, messages);
    }
}

TEST(WarningEntryRows, PaidAbsenceOutsideTheCreditedDays) {
    Json state = baseState();
    // Monday to Thursday only: Fridays are no regular workdays.
    state["contractPeriods"][0]["workWeekdays"] = {1, 2, 3, 4};
    // Friday leaves the timetable as well as the contract. With only the contract changed, the
    // planned Friday would still count as an accounting date and the message would not appear.
    state["schedulePeriods"][0]["children"][0]["evenWeek"].erase("Fr");
    state["schedulePeriods"][0]["children"][0]["oddWeek"].erase("Fr");
    Messages friday = warningsFor(state, "oktober", Json::array({computed("2026-10-09", "Regenerationstag")}));
    EXPECT_EQ(countOf(friday, "9.10.2026: Regenerationstag liegt nicht auf einem hinterlegten regelmäßigen Arbeitstag "
                              "und wird nicht gutgeschrieben."),
              1);
    // Before the first school day (13.8.2026) but a regular workday: outside the compensation period.
    Messages august = warningsFor(state, "august", Json::array({computed("2026-08-10", "Urlaub")}));
    EXPECT_EQ(countOf(august, "10.8.2026: Urlaub liegt außerhalb des Ausgleichszeitraums und wird nicht gutgeschrieben."),
              1);
    EXPECT_FALSE(anyContains(august, "Ferien."));  // 10.8.2026 lies in the summer vacation
    // A planned Friday counts as an accounting date: no message.
    state["schedulePeriods"][0]["children"][0]["evenWeek"]["Fr"] = {{"from", "08:00"}, {"to", "10:00"}};
    // Both week types get the Friday back, so the result does not hang on whether 9 October falls
    // in an even or an odd week.
    state["schedulePeriods"][0]["children"][0]["oddWeek"]["Fr"] = {{"from", "08:00"}, {"to", "10:00"}};
    EXPECT_FALSE(anyContains(warningsFor(state, "oktober", Json::array({computed("2026-10-09", "Urlaub flexibel")})), "gutgeschrieben"));
}

// ---- Date rows ----

TEST(WarningDateRows, PlannedDayWithoutEntryOnlyOnceReached) {
    Json state = baseState();
    Json dbOnFifth = Json::array({computed("2026-10-05", "DB", "14:00", "15:00")});
    struct Case {
        const char* today;
        std::vector<const char*> missing;
    };
    // The current day itself counts as reached: on 1 October that day is already missing, on 30
    // September nothing is. 3 and 4 October are a weekend and have no plan, so by 6 October the
    // missing days are the 1st, 2nd and 6th.
    const Case cases[] = {
        {"2026-10-05", {"2.10.2026", "1.10.2026"}},  // 5.10. has an entry
        {"2026-10-01", {"1.10.2026"}},
        {"2026-09-30", {}},
        {"2026-10-06", {"1.10.2026", "2.10.2026", "6.10.2026"}},
    };
    for (const Case& c : cases) {
        Messages messages = warningsFor(state, "oktober", dbOnFifth, c.today);
        // The total is counted without regard to dates, so an extra day would fail even though the
        // loop below looks only for the listed ones.
        long total = std::count_if(messages.begin(), messages.end(), [](const std::string& m) {
            return m.find("Planzeit vorhanden, aber kein Eintrag.") != std::string::npos;
        });
        EXPECT_EQ(total, static_cast<long>(c.missing.size())) << c.today;
        for (const char* date : c.missing) {
            EXPECT_EQ(countOf(messages, std::string(date) + ": Planzeit vorhanden, aber kein Eintrag."), 1) << c.today;
        }
    }
}

TEST(WarningDateRows, TimetableConflictIsAWarning) {
    Json state = baseState();
    state["schedulePeriods"][0]["children"].push_back(
        {{"id", "k2"}, {"name", "B"}, {"evenWeek", weekMoFr("10:00", "15:00")}, {"oddWeek", weekMoFr("10:00", "15:00")}});
    // The shared time runs from the later start, 10:00, to the earlier end, 13:40. An actual entry
    // for the day does not remove the conflict, because it lies in the timetable itself.
    Messages messages = warningsFor(state, "oktober", Json::array({computed("2026-10-05", "Schulassistenz", "08:00", "15:00")}));
    const std::string conflict = "5.10.2026: zeitlicher Konflikt im Stundenplan 10:00-13:40 (A / B).";
    EXPECT_EQ(countOf(messages, conflict), 1);
    EXPECT_EQ(warningSeverity(conflict), "warning");
    EXPECT_TRUE(blockingMonthErrors(messages).empty());
}

// ---- Day rows ----

TEST(WarningDayRows, EachTriggerGivesItsMessage) {
    // The implicit plan is the day's 08:00-13:40 while no entry replaces it. DB from 13:00 to
    // 14:00 runs into it for 13:00-13:40. Training as the only entry takes the plan's place, and
    // so does an explicit Schulassistenz entry, after which the clash is reported between the two
    // entries. Overlaps name the earlier start first, so the unassigned 08:00 entry comes before
    // the 09:00 one although it is listed after it. An entry starting at 12:00 does not overlap
    // one ending at 12:00.
    const EntryCase cases[] = {
        {"vacation and sickness",
         {computed("2026-10-05", "Urlaub flexibel", "", "", {{"hours", 5.4}}), computed("2026-10-05", "Krank")},
         {"5.10.2026: Urlaub wird wegen Krank nicht als Urlaubstag gezählt und muss nachgeholt werden.",
          "5.10.2026: Mehrere ganztägige Abwesenheiten (Urlaub flexibel / Krank); sie werden für die Tagesgutschrift nur "
          "einmal angerechnet."},
         {}},
        {"absence and work",
         {computed("2026-10-05", "Kind krank"), computed("2026-10-05", "DB", "14:00", "15:00"),
          computed("2026-10-05", "Schulassistenz", "08:00", "13:40")},
         {"5.10.2026: Ganztägige Abwesenheit und tatsächliche Arbeitszeit am selben Tag (Kind krank + DB / "
          "Schulassistenz); Einträge korrigieren. Bis dahin wird nur die ganztägige Abwesenheit gutgeschrieben."},
         {"Mehrere"}},
        {"absence and excluded work", {computed("2026-10-05", "Krank"),
                                       computed("2026-10-05", "DB", "14:00", "15:00", {{"excludedFromAccounting", true}})},
         {}, {"Ganztägige Abwesenheit"}},
        {"class trip and work",
         {computed("2026-10-05", "Klassenfahrt", "", "", {{"hours", 12}}), computed("2026-10-05", "HPG", "14:00", "15:00")},
         {"5.10.2026: Klassenfahrt und weitere tatsächliche Arbeitszeit am selben Tag (HPG); Einträge korrigieren. Für "
          "die Tagesgutschrift zählt bis dahin nur die Klassenfahrt, maximal 12 Stunden."},
         {"Übernachtung und"}},
        {"two class trips", {computed("2026-10-05", "Klassenfahrt", "", "", {{"hours", 12}}),
                             computed("2026-10-05", "Klassenfahrt", "", "", {{"hours", 12}})},
         {}, {"weitere tatsächliche"}},
        {"overnight and work",
         {computed("2026-10-05", "Übernachtung", "", "", {{"hours", 12}}), computed("2026-10-05", "DB", "14:00", "15:00")},
         {"5.10.2026: Übernachtung und weitere tatsächliche Arbeitszeit am selben Tag (DB); Einträge korrigieren. Für die "
          "Tagesgutschrift zählt bis dahin nur die Übernachtung mit 12 Stunden."},
         {"Klassenfahrt und"}},
        {"work inside the implicit plan", {computed("2026-10-05", "DB", "13:00", "14:00"),
                                           computed("2026-10-05", "Fortbildung", "07:00", "08:30")},
         {"5.10.2026: zusätzliche Tätigkeit überschneidet sich mit der Planzeit 13:00-13:40 (Schulassistenz / DB).",
          "5.10.2026: zusätzliche Tätigkeit überschneidet sich mit der Planzeit 08:00-08:30 (Schulassistenz / "
          "Fortbildung)."},
         {"Einträge überschneiden"}},
        {"training alone replaces the plan and overlaps nothing",
         {computed("2026-10-05", "Fortbildung", "08:30", "12:00")}, {}, {"zusätzliche Tätigkeit"}},
        {"explicit school entry removes the implicit plan",
         {computed("2026-10-05", "Schulassistenz", "08:00", "13:40"), computed("2026-10-05", "DB", "13:00", "14:00")},
         {"5.10.2026: Einträge überschneiden sich 13:00-13:40 (Schulassistenz / DB)."}, {"zusätzliche Tätigkeit"}},
        {"three overlapping entries",
         {computed("2026-10-05", "Sonstiges", "09:00", "12:00"), computed("2026-10-05", "", "08:00", "10:00"),
          computed("2026-10-05", "DB", "11:00", "11:30"), computed("2026-10-05", "HPG", "12:00", "13:00")},
         {"5.10.2026: Einträge überschneiden sich 09:00-10:00 (Eintrag / Sonstiges).",
          "5.10.2026: Einträge überschneiden sich 11:00-11:30 (Sonstiges / DB)."},
         {"sich 12:00-"}},
    };
    for (const EntryCase& c : cases) {
        Messages messages = warningsFor(baseState(), "oktober", c.entries, "2026-10-05");
        expectMessages(c, messages);
    }
}

TEST(WarningDayRows, OverlapsTestedDirectly) {
    // The first entry would run into the plan from 08:00 to 09:00 but is excluded from accounting,
    // so only the second can overlap.
    Json entries = {computed("2026-10-05", "DB", "07:00", "09:00", {{"excludedFromAccounting", true}}),
                    computed("2026-10-05", "Sonstiges", "13:30", "15:00")};
    std::vector<WarningOverlap> implicit = implicitPlanDirectOverlaps(baseState(), "2026-10-05", entries);
    ASSERT_EQ(implicit.size(), 1u);
    // Times are minutes since midnight: the entry starts at 13:30, which is 810, and the span
    // stops where the plan does, at 13:40 or 820, not at the entry's end at 15:00.
    EXPECT_EQ(implicit[0].start, 13 * 60 + 30);
    EXPECT_EQ(implicit[0].end, 13 * 60 + 40);
    EXPECT_EQ(implicit[0].rightAssignment, "Sonstiges");
    // No plan on a vacation day.
    EXPECT_TRUE(implicitPlanDirectOverlaps(baseState(), "2026-10-12", entries).empty());
    // Touching entries do not overlap.
    EXPECT_TRUE(overlappingActualEntries({computed("2026-10-05", "DB", "08:00", "09:00"),
                                          computed("2026-10-05", "HPG", "09:00", "10:00")})
                    .empty());
}

// ---- Configuration and period rows ----

TEST(WarningConfigurationRows, EachTriggerGivesItsMessage) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything; what
        // they need has to come from the state passed in.
        void (*change)(Json&);
        const char* month;
        Messages present;
    };
    const Case cases[] = {
        {"slot without end",
         [](Json& s) { s["schedulePeriods"][0]["children"][0]["oddWeek"]["Di"] = {{"from", "08:00"}, {"to", ""}}; },
         "oktober", {"Stundenplan 1 / A / Di (ungerade): Stundenplanzeit benötigt eine vollständige gültige Von/Bis-Zeit."}},
        {"slot inverted, no labels",
         [](Json& s) {
             // A blank timetable label and a child name of one space fall back to general words in
             // the message. Equal times count as wrong here, whereas an actual entry from 14:00 to
             // 14:00 is not reported as ending before it starts.
             s["schedulePeriods"][0]["label"] = "";
             s["schedulePeriods"][0]["children"][0]["name"] = " ";
             s["schedulePeriods"][0]["children"][0]["evenWeek"]["Fr"] = {{"from", "12:00"}, {"to", "12:00"}};
         },
         "oktober",
         {"Stundenplan / Kind / Fr (gerade): Ende liegt vor Beginn oder ist gleich dem Beginn; Stundenplanzeit "
          "korrigieren."}},
        {"negative profile hours", [](Json& s) { s["profile"]["contractHours"] = "-3"; }, "oktober",
         {"Negativer Wert bei Standard-Vertragsstunden; für die Berechnung werden 0 Stunden verwendet."}},
        {"negative paid plus hours", [](Json& s) { s["monthSettings"]["maerz"] = {{"paidPlusHours", -1}}; }, "maerz",
         {"März: Negativer Wert bei ausbezahlten Plusstunden; für die Berechnung werden 0 Stunden verwendet."}},
        {"negative weekly hours", [](Json& s) { s["contractPeriods"][0]["hoursPerWeek"] = -1; }, "oktober",
         {"Vertrag 1: Negativer Wert bei Stunden/Woche; für die Berechnung werden 0 Stunden verwendet."}},
        {"no weekdays chosen",
         [](Json& s) {
             // Three days a week does not say which three, so with an empty selection there is no
             // target for single weekdays. The base state names its five days and does not raise
             // this.
             s["profile"]["workDays"] = 3;
             s["profile"]["workWeekdays"] = Json::array();
         },
         "oktober",
         {"Arbeitstage/Woche ist 3: Bitte in den Stammdaten die konkreten Arbeitstage für Sollzeit und Urlaub auswählen; "
          "ohne diese Auswahl wird kein Vertrag-Soll für einzelne Wochentage berechnet."}},
        {"no vacation calendar",
         [](Json& s) {
             s["schoolYearStart"] = 2031;
             s["enabledSchoolYears"] = {2026, 2031};
         },
         "oktober",
         {"Schuljahr 2031/2032: kein vollständiger Ferienkalender hinterlegt. Bitte in den Stammdaten einen "
          "vollständigen Ferien-iCal importieren oder das Schuljahr deaktivieren."}},
        {"contract gap",
         [](Json& s) {
             // The gap begins the day after the first contract's end and stops the day before the
             // second one's start: from 4 and 15 October follow the 5th and the 14th. The hours
             // named come from the first contract, and 29.25 is shown with a decimal comma.
             s["contractPeriods"] = {{{"label", "Vertrag 1"}, {"validFrom", "2026-08-14"}, {"validTo", "2026-10-04"},
                                      {"hoursPerWeek", 29.25}, {"workWeekdays", {1, 2, 3, 4, 5}}},
                                     {{"label", "Vertrag 2"}, {"validFrom", "2026-10-15"}, {"validTo", ""},
                                      {"hoursPerWeek", 27}, {"workWeekdays", {1, 2, 3, 4, 5}}}};
         },
         "oktober",
         {"Oktober: kein Vertragszeitraum für 5.10.2026 bis 14.10.2026; 29,25 h/Woche aus dem nächstliegenden gültigen "
          "Vertrag verwendet."}},
        {"inverted contract",
         [](Json& s) { s["contractPeriods"].push_back({{"label", ""}, {"validFrom", "2026-11-30"}, {"validTo", "2026-10-31"}}); },
         "oktober", {"Vertrag: Ende liegt vor Beginn (30.11.2026-31.10.2026); Vertragszeitraum korrigieren."}},
        {"timetable without end",
         [](Json& s) { s["schedulePeriods"].push_back({{"label", "Neu"}, {"validFrom", "2026-10-20"}, {"validTo", ""}}); },
         "oktober", {"Neu: Gültig-bis-Datum fehlt; Stundenplanzeitraum vervollständigen."}},
        {"inverted timetable",
         [](Json& s) {
             // The inverted period is looked up in September, the month of its end date, although
             // its start lies in October. The inverted contract above is likewise looked up in the
             // month of its end.
             s["schedulePeriods"].push_back({{"label", "Alt"}, {"validFrom", "2026-10-20"}, {"validTo", "2026-09-01"}});
         },
         "september", {"Alt: Ende liegt vor Beginn (20.10.2026-1.9.2026); Stundenplanzeitraum korrigieren."}},
        {"contract overlap on 31 December",
         [](Json& s) {
             // Both end dates are inclusive, so a shared 31 December is an overlap of one day. To
             // follow on without overlap the second contract would have to begin on 1 January.
             s["contractPeriods"] = {{{"label", "A"}, {"validFrom", "2026-08-14"}, {"validTo", "2026-12-31"}, {"hoursPerWeek", 27}},
                                     {{"label", "B"}, {"validFrom", "2026-12-31"}, {"validTo", ""}, {"hoursPerWeek", 27}}};
         },
         "dezember",
         {"Vertragszeiträume überschneiden sich 31.12.2026-31.12.2026 (A / B); Zeitraum korrigieren."}},
        {"timetable overlap",
         [](Json& s) {
             // The new period covers exactly October, and the base timetable covers that month
             // too, so the shared span is the whole month. The empty label is again shown as a
             // general word.
             s["schedulePeriods"].push_back({{"label", ""}, {"validFrom", "2026-10-01"}, {"validTo", "2026-10-31"}});
         },
         "oktober",
         {"Stundenplanzeiträume überschneiden sich 1.10.2026-31.10.2026 (Stundenplan 1 / Stundenplan); Zeitraum "
          "korrigieren."}},
    };
    // Guards the table: if the base state gave messages of its own, a found message would prove
    // little about the change. The front element is read only when the check fails, and then the
    // list is not empty.
    const Messages clean = warningsFor(baseState(), "oktober", Json::array());
    ASSERT_TRUE(clean.empty()) << clean.front();
    for (const Case& c : cases) {
        Json state = baseState();
        c.change(state);
        Messages messages = warningsFor(state, c.month, Json::array());
        for (const std::string& message : c.present) {
            EXPECT_EQ(countOf(messages, message), 1) << c.name << ": " << message;
            EXPECT_EQ(warningSeverity(message), "error") << c.name;
        }
    }
}

TEST(WarningConfigurationRows, PeriodRowsStayInTheirMonths) {
    Json state = baseState();
    state["contractPeriods"] = {{{"label", "A"}, {"validFrom", "2026-08-14"}, {"validTo", "2026-12-31"}, {"hoursPerWeek", 27}},
                                {{"label", "B"}, {"validFrom", "2026-12-31"}, {"validTo", ""}, {"hoursPerWeek", 27}}};
    // The shared day is 31 December, so neither neighbouring month may show it, even though one
    // contract covers November and the other January.
    EXPECT_FALSE(anyContains(warningsFor(state, "november", Json::array()), "überschneiden"));
    EXPECT_FALSE(anyContains(warningsFor(state, "januar", Json::array()), "überschneiden"));
    // An open timetable period starting after the month does not concern it yet.
    state["schedulePeriods"].push_back({{"label", "Neu"}, {"validFrom", "2026-11-01"}, {"validTo", ""}});
    EXPECT_FALSE(anyContains(warningsFor(state, "oktober", Json::array()), "Gültig-bis-Datum"));
    EXPECT_TRUE(anyContains(warningsFor(state, "november", Json::array()), "Gültig-bis-Datum"));
    // A negative weekly hours value of a contract that does not cover the month is not reported there.
    state["contractPeriods"][1]["hoursPerWeek"] = -2;
    EXPECT_FALSE(anyContains(warningsFor(state, "november", Json::array()), "Stunden/Woche"));
}

// ---- Vacation rows ----

TEST(WarningVacationRows, FromTheVacationStatus) {
    Json state = baseState();
    state["profile"]["vacationDays"] = "30";
    // The status is written by hand, so this test covers the texts and the month filter without
    // the vacation calculation. Two flexible days outside the vacations are allowed, counted in
    // date order across the months: 7 September and 5 October use them up, leaving 6 October and 2
    // November as additional days. October then shows only its own, the 6th.
    Json status = {
        {"flexibleOutsideVacationTotal", 4},
        {"flexibleOutsideVacationDates", {"2026-09-07", "2026-10-05", "2026-10-06", "2026-11-02"}},
        {"usedTotal", 31},
        {"overbookedTotal", 1},
        {"overbookedDates", {"2026-10-28"}},
        {"rules",
         {{{"kind", "autumn"}, {"label", "Herbstferien"}, {"missingDates", {"2026-10-12", "2026-10-13"}},
           {"displacedDates", {"2026-10-19", "2026-10-20"}}},
          {{"kind", "christmas"}, {"label", "Weihnachtsferien"}, {"missingDates", {"2026-12-23"}},
           {"displacedDates", Json::array()}}}},
    };
    Messages october = vacationStatusWarnings(status, state, getMonthDates(2026, 10));
    // Displaced days form a second row for the same rule, after the missing ones. The Christmas
    // rule adds nothing in October because its missing day is in December.
    EXPECT_EQ(october,
              (Messages{"BV: Mehr als zwei flexible Urlaubstage außerhalb der Ferien im Ausgleichszeitraum; zusätzliche "
                        "Tage: 6.10.2026.",
                        "Urlaubsanspruch überschritten: 31 Urlaubstage bei 30 Tagen Anspruch; zusätzliche Tage: "
                        "28.10.2026.",
                        "Herbstferien: nach Betriebsvereinbarung erwartet 12.10.2026, 13.10.2026.",
                        "Herbstferien: Urlaub liegt später in den Ferien (19.10.2026, 20.10.2026), obwohl am Ferienanfang "
                        "noch Urlaubstage nach Betriebsvereinbarung fehlen."}));
    EXPECT_EQ(warningSeverity(october[0]), "warning");
    EXPECT_EQ(warningSeverity(october[1]), "error");
    // September holds only the first two flexible days: nothing beyond the allowance there.
    EXPECT_TRUE(vacationStatusWarnings(status, state, getMonthDates(2026, 9)).empty());
    EXPECT_EQ(vacationStatusWarnings(status, state, getMonthDates(2026, 12)),
              Messages{"Weihnachtsferien: nach Betriebsvereinbarung erwartet 23.12.2026."});
    EXPECT_TRUE(vacationStatusWarnings(Json(), state, getMonthDates(2026, 10)).empty());
}

TEST(WarningVacationRows, EntitlementCountsAgreeWithTheirNumbers) {
    struct Case {
        double used;
        double entitlement;
        const char* counts;
    } cases[] = {
        {1, 0, "1 Urlaubstag bei 0 Tagen Anspruch"},
        {2, 1, "2 Urlaubstage bei 1 Tag Anspruch"},
        {31, 30, "31 Urlaubstage bei 30 Tagen Anspruch"},
    };
    // The noun follows the number: 1 takes the singular and 0 the plural, separately for used days
    // and entitlement. The counts are doubles here and still print without decimals.
    for (const Case& c : cases) {
        Json state = baseState();
        state["profile"]["vacationDays"] = c.entitlement;
        // This status has no rules and no flexible dates; missing parts count as empty, so the row
        // about the entitlement is the whole result.
        Json status = {{"usedTotal", c.used}, {"overbookedTotal", 1}, {"overbookedDates", {"2026-10-28"}}};
        EXPECT_EQ(vacationStatusWarnings(status, state, getMonthDates(2026, 10)),
                  Messages{"Urlaubsanspruch überschritten: " + std::string(c.counts) + "; zusätzliche Tage: 28.10.2026."})
            << c.counts;
    }
}

TEST(WarningVacationRows, BuildWarningsAsksTheVacationRules) {
    Json state = baseState();
    state["profile"]["vacationDays"] = 30;
    // No vacation is entered, so the five weekdays of the autumn vacation, 12 to 16 October, are
    // still expected. Unlike the tests above, this one has buildWarnings work out the status from
    // the state.
    Messages october = warningsFor(state, "oktober", Json::array());
    EXPECT_EQ(countOf(october, "Herbstferien: nach Betriebsvereinbarung erwartet 12.10.2026, 13.10.2026, 14.10.2026, "
                               "15.10.2026, 16.10.2026."),
              1);
}

// ---- Order of the whole list ----

TEST(WarningOrder, GroupsFollowTheFixedSequence) {
    Json state = baseState();
    // The faults fall into different groups, so the expected list shows their sequence: timetable
    // slots, negative values, periods and their overlaps, planned days without an entry, single
    // entries, and last the rows that compare the entries of a day.
    state["profile"]["contractHours"] = -1;
    state["schedulePeriods"][0]["children"][0]["oddWeek"]["Mo"] = {{"from", "08:00"}, {"to", ""}};
    // A period without an end still takes part in the overlap check, so it brings two rows: the
    // missing end date, and the span shared with the first timetable.
    state["schedulePeriods"].push_back({{"label", "Neu"}, {"validFrom", "2026-10-20"}, {"validTo", ""}});
    // Sonstiges ends at 08:00, just as the planned time begins, so only its overlap with DB from
    // 06:30 to 07:00 is reported. The dates are mixed: the rows for single entries keep this
    // order, with 6 October first, while the rows for planned days without an entry run by date.
    Json entries = {
        computed("2026-10-06", "DB", "05:00", "07:00"),
        computed("2026-10-05", "Krank"),
        computed("2026-10-06", "Sonstiges", "06:30", "08:00"),
        computed("2026-10-05", "Urlaub"),
    };
    Messages messages = warningsFor(state, "oktober", entries, "2026-10-06");
    // Day rows follow the first appearance of each date: 6.10. before 5.10.
    Messages expected = {
        "Stundenplan 1 / A / Mo (ungerade): Stundenplanzeit benötigt eine vollständige gültige Von/Bis-Zeit.",
        "Negativer Wert bei Standard-Vertragsstunden; für die Berechnung werden 0 Stunden verwendet.",
        "Neu: Gültig-bis-Datum fehlt; Stundenplanzeitraum vervollständigen.",
        "Stundenplanzeiträume überschneiden sich 20.10.2026-31.8.2027 (Stundenplan 1 / Neu); Zeitraum korrigieren.",
        "1.10.2026: Planzeit vorhanden, aber kein Eintrag.",
        "2.10.2026: Planzeit vorhanden, aber kein Eintrag.",
        "BV: 6.10.2026: Zeit außerhalb des regelmäßigen Rahmens 06:00-19:00.",
        "5.10.2026: Urlaub liegt nicht in den hinterlegten Ferien.",
        "6.10.2026: Einträge überschneiden sich 06:30-07:00 (DB / Sonstiges).",
        "5.10.2026: Urlaub wird wegen Krank nicht als Urlaubstag gezählt und muss nachgeholt werden.",
        "5.10.2026: Mehrere ganztägige Abwesenheiten (Krank / Urlaub); sie werden für die Tagesgutschrift nur einmal "
        "angerechnet.",
    };
    // Comparing the whole list also catches extra rows, which the checks for single messages in
    // the tables would miss.
    EXPECT_EQ(messages, expected);
}

}  // namespace
}  // namespace arvelo
