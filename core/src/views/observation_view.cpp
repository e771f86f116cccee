/*
 * Turns the stored observations of one school year into display-ready records, and turns an edited
 * draft back into a new observations section. Reading picks a person, narrows the entries to that
 * person and year, sorts them by date and renders their texts. Writing takes the draft through
 * checks and normalisers and returns the outcome beside an ok flag. The state is read through
 * const references and nothing is kept between calls, so a caller has to store what comes back.
 * Stored entries with an unknown type or unsupported questionnaire version are shown with a
 * warning, and saving over them is refused.
 */
#include "arvelo/observation_view.hpp"

#include <algorithm>

#include "arvelo/dates.hpp"
#include "arvelo/months.hpp"
#include "arvelo/observations.hpp"

namespace arvelo {
namespace {

// Opens the refusals that explain themselves. Two refusals of the save carry an empty text
// instead, so the ok flag decides success, not the error text.
const std::string REFUSED = "Beobachtung nicht gespeichert: ";

std::string trimmedAt(const Json& record, std::string_view key) { return trimmedText(member(record, key)); }

// Hands out the value as stored, with no check that it is a list; masterName therefore goes
// through listOf before it iterates.
const Json& studentsOf(const Json& state) { return member(member(state, "profile"), "students"); }

const Json& entriesOf(const Json& state) { return listOf(member(member(state, "observations"), "entries")); }

std::string yearText(int year) { return std::to_string(year) + "/" + std::to_string(year + 1); }

// The first student with a matching id wins. An id nobody has gives an empty name, which ends up
// as an empty name snapshot in drafts.
std::string masterName(const Json& state, std::string_view personId) {
    for (const auto& student : listOf(studentsOf(state))) {
        if (trimmedAt(student, "id") == personId) return trimmedAt(student, "name");
    }
    return "";
}

// The calendar year of a month entry comes from the year passed in plus the month's yearOffset:
// with year 2024, a month whose offset is 1 is labelled 2025. A period that matches no known key
// is shown as stored, and an empty one gets a wording that depends on the type.
std::string periodText(const Json& entry, int year) {
    const std::string type = trimmedAt(entry, "type");
    const std::string period = trimmedAt(entry, "period");
    if (type == "t1") {
        for (const auto& row : MONTH_SEQUENCE) {
            if (row.key == period) return std::string(row.label) + " " + std::to_string(year + row.yearOffset);
        }
        return period.empty() ? "Monat" : period;
    }
    // Has to stand before the general empty case below, or a t3 entry without a period would read
    // as one whose half-year is missing.
    if (type == "t3" && period.empty()) return "anlassbezogen";
    if (period == "halbjahr-2") return "2. Halbjahr";
    if (period == "halbjahr-1") return "1. Halbjahr";
    return period.empty() ? "ohne Halbjahresangabe" : period;
}

// A date that fails either the stored flag or the check made here keeps its raw text with a hint
// added, so the user sees what was entered. Valid dates alone reach formatDate.
std::string dateText(const Json& entry) {
    std::string date = trimmedAt(entry, "date");
    if (date.empty()) return "Datum prüfen";
    if (textOrEmpty(member(entry, "dateStatus")) == "invalid" || !isValidObservationDate(Json(date))) {
        return date + " · Datum prüfen";
    }
    return formatDate(date);
}

// The type is checked before the version and both before counting, so observationCompletion runs
// just for questionnaires that can be rendered. Three answers out of ten items give "3/10
// ausgefüllt".
std::string completionText(const Json& entry) {
    const std::string type = trimmedAt(entry, "type");
    if (!findObservationType(type)) return "Unbekannter Fragebogentyp " + type;
    if (!questionnaireCanRender(type, member(entry, "questionnaireVersion"))) {
        return "Nicht unterstützte Fragebogenversion " + storedVersionText(member(entry, "questionnaireVersion"));
    }
    Json completion = observationCompletion(entry);
    return std::to_string(completion["answered"].get<int>()) + "/" + std::to_string(completion["total"].get<int>()) +
           " ausgefüllt";
}

// An empty result means there is nothing to point out; statuses other than the two tested here
// show no note.
std::string statusNote(const Json& entry) {
    std::string status = observationSchoolYearStatus(entry);
    if (status == "invalid-date") return "Das gespeicherte Datum ist ungültig. Bitte Datum prüfen.";
    if (status == "inconsistent") return "Datum und gespeichertes Schuljahr dieser älteren Erhebung stimmen nicht überein.";
    return "";
}

// Rows follow the order of the scale, not of the counts, so the display order stays the same from
// entry to entry.
Json countRows(const Json& counts, std::span<const ScaleOption> scale) {
    Json rows = Json::array();
    for (const auto& option : scale) {
        rows.push_back(makeRecord({{"label", option.label}, {"count", member(counts, option.value)}}));
    }
    return rows;
}

// The result holds either "warning" or "lists", and a reader can tell the cases apart by the key.
// The guard comes first because summarising needs a questionnaire that can be rendered.
Json summaryOf(const Json& entry, bool renders, bool known) {
    if (!renders) {
        return makeRecord({{"warning", known ? "Diese Programmversion kann die Fragebogenversion nicht darstellen. Die "
                                               "gespeicherten Daten bleiben erhalten."
                                             : "Unbekannter Fragebogentyp. Die gespeicherten Daten bleiben erhalten und "
                                               "können mit dieser Programmversion nicht bearbeitet werden."}});
    }
    const std::string type = trimmedAt(entry, "type");
    Json summary = summarizeObservationEntry(entry);
    Json lists = Json::array();
    // A t2 summary is nested, with one set of counts for importance and one for ability. The other
    // types have their counts at the top level, so the summary itself is passed on.
    if (type == "t2") {
        lists.push_back(makeRecord({{"heading", "Wichtigkeit"}, {"rows", countRows(summary["importance"], T2_IMPORTANCE_SCALE)}}));
        lists.push_back(makeRecord({{"heading", "Selbsteinschätzung"}, {"rows", countRows(summary["ability"], T2_ABILITY_SCALE)}}));
    } else {
        lists.push_back(makeRecord({{"heading", "Verteilung"}, {"rows", countRows(summary, type == "t1" ? T1_SCALE : T3_SCALE)}}));
    }
    return makeRecord({{"lists", std::move(lists)}});
}

// The questionnaire's items drive the rows, not the stored answers: an unanswered item still gets
// a row, with "-" as its value. As with the summary, "warning" replaces "rows" when the entry
// cannot be rendered.
Json answerRowsOf(const Json& entry, bool renders, bool known) {
    if (!renders) {
        return makeRecord({{"warning", known ? "Nicht unterstützte Fragebogenversion " +
                                                   storedVersionText(member(entry, "questionnaireVersion")) +
                                                   ". Antworten bleiben gespeichert."
                                             : std::string("Unbekannter Fragebogentyp. Antworten bleiben gespeichert.")}});
    }
    const std::string type = trimmedAt(entry, "type");
    const Json& answers = member(entry, "answers");
    Json rows = Json::array();
    for (const auto& item : observationItemsForEntry(entry)) {
        const Json& answer = member(answers, item["id"].get_ref<const std::string&>());
        std::string values;
        if (answer.is_object()) {
            for (const auto& field : observationAnswerFields(type)) {
                // Fields without a scale have no label to look up, so they add nothing to the
                // values. The note is read separately below.
                if (field.scale.empty() || !answer.contains(field.name)) continue;
                std::string value = trimmedText(answer[std::string(field.name)]);
                for (const auto& option : field.scale) {
                    // A stored value that matches no option adds nothing. Two matching fields are
                    // joined in field order, as in "A · B".
                    if (option.value != value) continue;
                    if (!values.empty()) values += " · ";
                    values += option.label;
                }
            }
        }
        rows.push_back(makeRecord({{"text", item["text"]},
                                   {"values", values.empty() ? "-" : values},
                                   {"note", trimmedAt(answer, "note")}}));
    }
    return makeRecord({{"rows", std::move(rows)}});
}

// Collects the figures of one entry. Whether it can be rendered is worked out once and handed to
// the summary and the answers, so both show a warning or both show content. The answer count is
// taken from the stored object even when the entry cannot be rendered.
Json entryFigures(const Json& entry, int year) {
    const std::string type = trimmedAt(entry, "type");
    const ObservationType* known = findObservationType(type);
    const bool renders = questionnaireCanRender(type, member(entry, "questionnaireVersion"));
    const Json& storedYear = member(entry, "schoolYearStart");
    auto entryYear = integerLikeYear(storedYear);
    return makeRecord({{"id", textOrEmpty(member(entry, "id"))},
                       {"type", type},
                       {"known", known != nullptr},
                       {"canRender", renders},
                       {"title", known ? std::string(known->title) : type},
                       {"periodText", periodText(entry, year)},
                       {"dateText", dateText(entry)},
                       {"completionText", completionText(entry)},
                       {"statusNote", statusNote(entry)},
                       {"version", storedVersionText(member(entry, "questionnaireVersion"))},
                       {"schoolYearText", entryYear ? yearText(*entryYear) : std::string("unbekannt")},
                       {"answerCount", member(entry, "answers").is_object() ? member(entry, "answers").size() : 0},
                       {"summary", summaryOf(entry, renders, known != nullptr)},
                       {"answers", answerRowsOf(entry, renders, known != nullptr)}});
}

// The month of a date as its two digits; 0 without a valid date.
int monthOf(const Json& date) {
    // The validity check has to come first: the next line reads fixed positions and would throw on
    // a text that is too short or has no digits there.
    if (!isValidObservationDate(date)) return 0;
    // In "2024-09-15" the two characters from position 5 are "09", which gives 9. Trimming first
    // keeps leading blanks from shifting that position.
    return std::stoi(trim(date.get_ref<const std::string&>()).substr(5, 2));
}

// August to January count as the first half-year and February to July as the second. January needs
// its own test because its number is below 8. Without a valid date the result is empty.
std::string halfYearOf(const Json& date) {
    int month = monthOf(date);
    if (month == 0) return "";
    return (month >= 8 || month == 1) ? "halbjahr-1" : "halbjahr-2";
}

}  // namespace

// Builds everything the workspace shows for one person in the state's school year. The person is
// settled first, since the cards, the entry list and the label depend on it.
Json observationWorkspaceFigures(const Json& state, const Json& personId) {
    const int year = schoolYearStartOf(state);
    const Json& entries = entriesOf(state);
    Json options = observationStudentOptions(entries, studentsOf(state), year);
    // Null means the caller has no choice of its own, and the person stored as active is used. Any
    // other value replaces the stored one, even if its text is empty.
    std::string wanted = personId.is_null() ? trimmedAt(member(state, "observations"), "activeStudentId") : trimmedText(personId);
    std::string person;
    for (const auto& option : options) {
        // The wanted id is taken over just when it is among the options, so a person who is no
        // longer offered cannot stay selected. Otherwise the first option steps in, and without
        // options the id stays empty.
        if (option["id"] == wanted) person = wanted;
    }
    if (person.empty() && !options.empty()) person = options[0]["id"].get<std::string>();

    Json scope = Json::array();
    for (const auto& entry : entries) {
        // An entry whose stored year cannot be read yields an empty optional, which never equals
        // the year, so it is left out here.
        if (trimmedAt(entry, "studentId") == person && integerLikeYear(member(entry, "schoolYearStart")) == year) {
            scope.push_back(entry);
        }
    }
    auto& list = scope.get_ref<Json::array_t&>();
    // Newest first. The stable sort keeps entries that compare as equal in their stored order, so
    // the list does not jump between calls.
    std::stable_sort(list.begin(), list.end(), [](const Json& left, const Json& right) {
        return compareObservationEntriesByDateDesc(left, right) < 0;
    });

    Json types = Json::array();
    for (const auto& type : OBSERVATION_TYPES) {
        // Searches the narrowed scope, so a card reports on the selected person and year and not
        // on the whole state. Without a hit the id is null and the text says so.
        Json latest = latestObservation(scope, type.key, "");
        Json card = makeRecord({{"key", type.key},
                                {"title", type.title},
                                {"periodLabel", type.periodLabel},
                                {"cadence", type.cadence},
                                {"itemCountLabel", observationItemCountLabel(type.key)},
                                {"latestId", latest.is_null() ? Json(nullptr) : latest["id"]},
                                {"latestText", latest.is_null() ? std::string("Noch keine Erhebung")
                                                                : "Letzte Erhebung: " + dateText(latest) + " · " +
                                                                      completionText(latest)}});
        types.push_back(std::move(card));
    }
    Json figures = Json::array();
    for (const auto& entry : scope) figures.push_back(entryFigures(entry, year));
    return makeRecord({{"schoolYear", year},
                       {"schoolYearText", yearText(year)},
                       {"options", std::move(options)},
                       {"personId", person},
                       {"personLabel", person.empty() ? std::string() : observationStudentLabel(person, entries, studentsOf(state))},
                       {"types", std::move(types)},
                       {"entries", std::move(figures)}});
}

// Null means the stored section is already in its normal form and there is nothing to write back.
// Otherwise the complete normalised section is returned, not a difference.
Json normalizedStateObservations(const Json& state, IdSource& ids, const std::string& now) {
    const Json& stored = member(state, "observations");
    Json normalized = normalizeObservationsForProfile(stored, studentsOf(state), schoolYearStartOf(state), ids, now);
    return normalized == stored ? Json(nullptr) : normalized;
}

// Prepares an unsaved entry. The empty id makes saveObservationDraft draw a new one, and the
// missing createdAt is filled in there as well.
Json newObservationDraft(const Json& state, std::string_view type, std::string_view personId, std::string_view activeMonth,
                         std::string_view today) {
    const int year = schoolYearStartOf(state);
    const std::string date = defaultObservationDateForSchoolYear(year, today);
    std::string period;
    if (type == "t1") {
        // A month entry takes the month of its default date; the month active in the view is used
        // when the date yields no key. Types other than t1 and t2 start without a period.
        period = observationMonthKeyForDate(Json(date), year);
        if (period.empty()) period = activeMonth;
    } else if (type == "t2") {
        period = halfYearOf(Json(date));
    }
    return makeRecord({{"id", ""},
                       {"type", type},
                       {"studentId", personId},
                       {"studentNameSnapshot", masterName(state, personId)},
                       {"date", date},
                       {"schoolYearStart", year},
                       {"period", period},
                       {"questionnaireVersion", currentQuestionnaireVersion(type)},
                       {"answers", Json::object()}});
}

// For t1 the month follows the date, and the old period survives just when the new date has no
// month key. For t2 a half-year already chosen is kept and the date fills an empty one. Other
// types keep what they have.
std::string observationPeriodAfterDateChange(std::string_view type, const Json& period, const Json& date,
                                             const Json& schoolYearStart) {
    std::string current = textOrEmpty(period);
    if (type == "t1") {
        std::string key = observationMonthKeyForDate(date, schoolYearStart);
        return key.empty() ? current : key;
    }
    if (type == "t2" && current.empty()) return halfYearOf(date);
    return current;
}

// Checks run from the stored entry to the draft's type, date and content, and the first failure
// ends the save. Success returns the complete new section and the id of the saved entry.
Json saveObservationDraft(const Json& state, const Json& draft, std::string_view editedId, std::string_view personId,
                          IdSource& ids, const std::string& now) {
    auto refuse = [](std::string error) { return makeRecord({{"ok", false}, {"error", std::move(error)}}); };
    const int year = schoolYearStartOf(state);
    const Json& entries = entriesOf(state);
    const Json* edited = nullptr;
    if (!editedId.empty()) {
        for (const auto& entry : entries) {
            // An editedId that matches no entry leaves the pointer null, and the draft is then
            // saved without an entry to replace.
            if (textOrEmpty(member(entry, "id")) == editedId) edited = &entry;
        }
    }
    if (edited) {
        const std::string storedType = trimmedAt(*edited, "type");
        // Tests the stored entry, not the draft, so a draft with a supported version cannot
        // overwrite answers this program is unable to show.
        if (!questionnaireCanRender(storedType, member(*edited, "questionnaireVersion"))) {
            return refuse(REFUSED + (findObservationType(storedType)
                                         ? "Diese Fragebogenversion wird von dieser Programmversion nicht unterstützt."
                                         : "Unbekannter Fragebogentyp. Die gespeicherten Daten bleiben erhalten."));
        }
    }

    const std::string type = trimmedAt(draft, "type");
    if (!findObservationType(type)) return refuse(REFUSED + "Unbekannter Fragebogentyp. Die gespeicherten Daten bleiben erhalten.");
    const Json& date = member(draft, "date");
    if (!observationDateInSchoolYear(date, year)) {
        return refuse(REFUSED + "Das gewählte Datum liegt nicht im ausgewählten Schuljahr.");
    }
    const Json& storedVersion = member(draft, "questionnaireVersion");
    // A draft without a version gets the current one; a stored version is kept, so an older entry
    // is normalised against its own questionnaire. The version must be settled before the answers,
    // which depend on it.
    Json version = isMissingVersion(storedVersion) ? Json(currentQuestionnaireVersion(type)) : storedVersion;
    if (auto number = explicitVersion(version)) version = *number;
    Json answers = normalizeObservationAnswers(type, member(draft, "answers"), version);
    // Content is judged after normalisation and before an id is drawn, so an empty draft uses up
    // none. The error text is empty here.
    if (!hasContent(answers)) return refuse("");

    std::string id = trimmedAt(draft, "id");
    if (id.empty()) id = ids.newUuid();
    std::string person = trimmedAt(draft, "studentId");
    if (person.empty()) person = personId;
    std::string snapshot = trimmedAt(draft, "studentNameSnapshot");
    if (snapshot.empty()) snapshot = masterName(state, person);
    std::string period = trimmedText(member(draft, "period"));
    if (type == "t1") {
        // The date has the last word on the month: a period in the draft that disagrees with it is
        // replaced, unless the date yields no month key.
        std::string key = observationMonthKeyForDate(date, year);
        if (!key.empty()) period = key;
    }
    std::string createdAt = storedTimestamp(member(draft, "createdAt"));
    // An edited entry keeps its creation time and a new one starts with now, while updatedAt is
    // now in both cases.
    if (createdAt.empty()) createdAt = now;

    Json raw = makeRecord({{"id", id},
                           {"type", type},
                           {"studentId", person},
                           {"studentNameSnapshot", snapshot},
                           {"date", trimmedText(date)},
                           {"schoolYearStart", year},
                           {"period", period},
                           {"questionnaireVersion", version},
                           {"answers", std::move(answers)},
                           {"createdAt", createdAt},
                           {"updatedAt", now}});
    Json options = makeRecord({{"students", studentsOf(state)}, {"schoolYearStart", year}});
    auto entry = normalizeObservationEntry(raw, options, ids, now);
    if (!entry) return refuse("");

    // Works on a copy of the section, so members other than the two set below are carried over. A
    // section that is no object is replaced by a fresh one.
    Json observations = member(state, "observations").is_object() ? member(state, "observations") : Json::object();
    observations["entries"] = withSavedEntry(entries, *entry, edited ? editedId : std::string_view());
    // Makes the saved person the active one, so the workspace opens with that person when it is
    // called without a personId.
    observations["activeStudentId"] = person;
    Json normalized = normalizeObservationsForProfile(observations, studentsOf(state), year, ids, now);
    return makeRecord({{"ok", true}, {"observations", std::move(normalized)}, {"entryId", (*entry)["id"]}});
}

}  // namespace arvelo
