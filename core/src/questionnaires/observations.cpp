/*
 * Turns stored observation entries, which may be incomplete or malformed JSON, into a normalized
 * state, and derives labels, completion, summaries and the latest entry from it. Every
 * questionnaire lookup goes through itemsOf, so an unknown type or version shows up as an empty
 * optional that each caller handles. Normalizing a state works entry by entry, then makes ids
 * unique, sorts by date and settles the active student. Dates and school years are checked by a
 * few shared helpers, so that period, status and filtering agree. Nothing is kept between calls;
 * new ids and the current time are passed in.
 */
#include "arvelo/observations.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "arvelo/dates.hpp"
#include "arvelo/months.hpp"

namespace arvelo {
namespace {

// Both texts stand in for people missing from the student list: the suffix follows a name kept in
// an entry, the second is used when no name was found.
constexpr std::string_view INACTIVE_SUFFIX = " - nicht mehr in Stammdaten";
constexpr std::string_view UNASSIGNED_PERSON = "Nicht mehr zugeordnete Person";

std::optional<std::span<const ObservationItem>> itemsOf(std::string_view type, const Json& version) {
    return questionnaireItems(QUESTIONNAIRES, type, version);
}

// The group goes out as "cat" for T1 and as "dim" for T3, and is left out otherwise, since T2
// items have an empty group. observationHelpForItem reads "dim" back from such a record.
Json itemToJson(std::string_view type, const ObservationItem& item) {
    if (type == "t1") return makeRecord({{"id", item.id}, {"cat", item.group}, {"text", item.text}});
    if (type == "t3") return makeRecord({{"id", item.id}, {"dim", item.group}, {"text", item.text}});
    return makeRecord({{"id", item.id}, {"text", item.text}});
}

// No questionnaire gives an empty array, not null, so callers who must tell the two apart use
// questionnaireCanRender.
Json itemsToJson(std::string_view type, std::optional<std::span<const ObservationItem>> items) {
    Json list = Json::array();
    if (items) {
        for (const auto& item : *items) list.push_back(itemToJson(type, item));
    }
    return list;
}

std::string typeOf(const Json& entry) { return trimmedText(member(entry, "type")); }

std::string trimmedAt(const Json& record, std::string_view key) { return trimmedText(member(record, key)); }

// The entry's own questionnaire; a missing version counts as the first.
std::optional<std::span<const ObservationItem>> entryItems(const Json& entry) {
    return itemsOf(typeOf(entry), member(entry, "questionnaireVersion"));
}

// Both the stored mark and the date itself must pass: an entry marked "invalid" stays undated even
// if its date would parse.
bool isValidlyDated(const Json& entry) {
    return textOrEmpty(member(entry, "dateStatus")) != "invalid" && isValidObservationDate(member(entry, "date"));
}

// A person who left master data, named by the snapshot of an entry of theirs: the first one of `entries`
// (`firstOnly`), or the first that kept a name.
std::string inactiveLabel(std::string_view personId, const Json& entries, bool firstOnly) {
    // With entries for one person whose snapshots are "" and then "Mia", firstOnly stops at the
    // first and yields "Nicht mehr zugeordnete Person", while the full search yields "Mia - nicht
    // mehr in Stammdaten".
    for (const auto& entry : listOf(entries)) {
        if (trimmedAt(entry, "studentId") != personId) continue;
        std::string snapshot = trimmedAt(entry, "studentNameSnapshot");
        if (!snapshot.empty()) return snapshot + std::string(INACTIVE_SUFFIX);
        if (firstOnly) break;
    }
    return std::string(UNASSIGNED_PERSON);
}

std::string studentLabel(const Json& student) {
    std::string name = trimmedAt(student, "name");
    return name.empty() ? "Kind" : name;
}

Json observationOptions(const Json& students, const Json& schoolYearStart) {
    return makeRecord({{"students", students}, {"schoolYearStart", schoolYearStart}});
}

}  // namespace

// Lists the answer fields per type, and with them what normalization is told to look for. A field
// with an empty scale, here "note", is free text. An unknown type has no fields.
std::vector<AnswerField> observationAnswerFields(std::string_view type) {
    if (type == "t1") return {{"score", T1_SCALE}, {"support", SUPPORT_LEVELS}, {"note", {}}};
    if (type == "t2") return {{"importance", T2_IMPORTANCE_SCALE}, {"ability", T2_ABILITY_SCALE}, {"note", {}}};
    if (type == "t3") return {{"effect", T3_SCALE}, {"note", {}}};
    return {};
}

int currentQuestionnaireVersion(std::string_view type) {
    return currentVersionOf(QUESTIONNAIRES, type, OBSERVATION_VERSION);
}

Json observationItemsForType(std::string_view type, const Json& version) {
    return itemsToJson(type, itemsOf(type, version));
}

bool questionnaireCanRender(std::string_view type, const Json& version) { return itemsOf(type, version).has_value(); }

Json observationItemsForEntry(const Json& entry) { return itemsToJson(typeOf(entry), entryItems(entry)); }

// Without a count, the number of items is looked up with a null version, and a type that has no
// questionnaire counts as 0. A given count is used as it is, so the caller can label any number.
std::string observationItemCountLabel(std::string_view type, std::optional<long long> count) {
    if (!count) {
        auto items = itemsOf(type, Json());
        count = items ? static_cast<long long>(items->size()) : 0;
    }
    const std::string number = std::to_string(*count);
    if (type == "t1") return countText(number, "Beobachtungsfrage", "Beobachtungsfragen");
    if (type == "t3") return countText(number, "Umweltfaktor", "Umweltfaktoren");
    return countText(number, "Frage", "Fragen");
}

// Accepts either an item record or a bare id. The result differs by type: a record with anchors
// for T1, one with prompt and questions for T2, a plain text for T3, and null if nothing matches.
Json observationHelpForItem(std::string_view type, const Json& item) {
    std::string id = item.is_object() ? trimmedAt(item, "id") : trimmedText(item);
    if (type == "t1") {
        for (const auto& help : T1_ITEM_HELP) {
            if (help.item != id) continue;
            return makeRecord({{"title", help.title},
                               {"anchors", makeRecord({{"2", help.anchorStable},
                                                       {"1", help.anchorVariable},
                                                       {"0", help.anchorLimited}})}});
        }
    } else if (type == "t2") {
        for (const auto& help : T2_ITEM_HELP) {
            if (help.item != id) continue;
            Json questions = Json::array();
            for (auto question : help.questions) {
                if (!question.empty()) questions.push_back(question);
            }
            return makeRecord({{"title", help.title}, {"prompt", help.prompt}, {"questions", std::move(questions)}});
        }
    } else if (type == "t3") {
        std::string dimension = item.is_object() ? trimmedAt(item, "dim") : "";
        // With a bare id the dimension is not known, so it is searched in every T3 version. The
        // loops do not stop at a match, so if an id occurs in several versions, the group of the
        // last one listed counts.
        if (dimension.empty()) {
            for (const auto& version : findQuestionnaire(QUESTIONNAIRES, "t3")->versions) {
                for (const auto& candidate : version.items) {
                    if (candidate.id == id) dimension = candidate.group;
                }
            }
        }
        for (const auto& help : T3_DIMENSION_HELP) {
            if (help.dimension == dimension) return help.text;
        }
    }
    return nullptr;
}

Json observationTypesToJson() {
    Json list = Json::array();
    for (const auto& type : OBSERVATION_TYPES) {
        list.push_back(makeRecord({{"key", type.key},
                                   {"title", type.title},
                                   {"periodLabel", type.periodLabel},
                                   {"cadence", type.cadence},
                                   {"currentVersion", currentQuestionnaireVersion(type.key)}}));
    }
    return list;
}

// Gathers all that is needed to show a questionnaire in one record. It also answers for an unknown
// type or version, with canRender false, no items and no help, so the caller need not check
// beforehand.
Json observationQuestionnaire(std::string_view type, const Json& version) {
    const ObservationType* known = findObservationType(type);
    auto items = itemsOf(type, version);
    Json scales = Json::object();
    for (const auto& field : observationAnswerFields(type)) {
        // Free text fields have no options to choose from and are left out of the scales.
        if (!field.scale.empty()) scales[std::string(field.name)] = scaleToJson(field.scale);
    }
    Json help = Json::object();
    if (items) {
        for (const auto& item : *items) {
            // Only the id is passed, so T3 help takes the route through the dimension search.
            Json itemHelp = observationHelpForItem(type, Json(item.id));
            if (!itemHelp.is_null()) help[std::string(item.id)] = std::move(itemHelp);
        }
    }
    return makeRecord({{"type", type},
                       {"known", known != nullptr},
                       {"title", known ? known->title : ""},
                       {"periodLabel", known ? known->periodLabel : ""},
                       {"cadence", known ? known->cadence : ""},
                       {"currentVersion", currentQuestionnaireVersion(type)},
                       {"version", normalizeStoredVersion(version, currentQuestionnaireVersion(type))},
                       {"canRender", items.has_value()},
                       {"itemCountLabel",
                        observationItemCountLabel(type, items ? static_cast<long long>(items->size()) : 0)},
                       {"items", itemsToJson(type, items)},
                       {"scales", std::move(scales)},
                       {"help", std::move(help)}});
}

bool isValidObservationDate(const Json& date) {
    return date.is_string() && isValidIsoDate(trim(date.get_ref<const std::string&>()));
}

// Accepts whole numbers, and texts that toNumber can read; true and false are refused before
// conversion so that they cannot pass as 1 and 0. 2024.0 gives 2024 and 2024.5 gives nothing. The
// limit of 1e6 keeps the cast within the range of int and also stops infinity, which equals its
// own floor.
std::optional<int> integerLikeYear(const Json& value) {
    if (value.is_boolean() || isNotSet(value) || !(value.is_number() || value.is_string())) return std::nullopt;
    auto number = toNumber(value);
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e6) return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<int> schoolYearForObservationDate(const Json& date) {
    if (!isValidObservationDate(date)) return std::nullopt;
    std::string text = trim(date.get_ref<const std::string&>());
    // The fixed positions and std::stoi rely on the check above: only a valid ISO date, trimmed,
    // has its year at 0 to 3 and its month at 5 and 6.
    int year = std::stoi(text.substr(0, 4));
    int month = std::stoi(text.substr(5, 2));
    // A school year starts in August and is named by its first calendar year: 2024-08-01 belongs
    // to 2024, 2024-07-31 to 2023.
    return month >= 8 ? year : year - 1;
}

// An empty key covers an unusable year, an invalid date and a date outside the year alike;
// observationDateInSchoolYear builds on exactly that.
std::string observationMonthKeyForDate(const Json& date, const Json& schoolYearStart) {
    auto year = integerLikeYear(schoolYearStart);
    if (!year || !isValidObservationDate(date)) return "";
    return monthKeyForDate(trim(date.get_ref<const std::string&>()), *year).value_or("");
}

bool observationDateInSchoolYear(const Json& date, const Json& schoolYearStart) {
    return !observationMonthKeyForDate(date, schoolYearStart).empty();
}

// Cuts a timestamp down to its first ten characters, the date. If today lies outside the chosen
// school year, the result is empty rather than some other day.
std::string defaultObservationDateForSchoolYear(const Json& schoolYearStart, std::string_view today) {
    std::string date(today.substr(0, std::min<std::size_t>(10, today.size())));
    return observationDateInSchoolYear(Json(date), schoolYearStart) ? date : "";
}

std::string observationPeriodForSchoolYear(std::string_view type, const Json& date, const Json& schoolYearStart,
                                           const Json& fallback) {
    std::string fallbackText = textOrEmpty(fallback);
    if (type != "t1") return fallbackText;
    Json year = schoolYearStart;
    // Without a usable year the date supplies its own, so 2024-09-10 is looked up in 2024. A given
    // year is not replaced, and a date outside it leads to the fallback text.
    if (!integerLikeYear(year)) {
        auto own = schoolYearForObservationDate(date);
        year = own ? Json(*own) : Json(nullptr);
    }
    std::string key = observationMonthKeyForDate(date, year);
    return key.empty() ? fallbackText : key;
}

// The order of the checks decides the answer: an absent date is "missing" before it can be
// "invalid-date", and the year is only looked at once the date holds. "missing" thus stands for
// either a date or a year that is not there.
std::string observationSchoolYearStatus(const Json& entry) {
    const Json& date = member(entry, "date");
    if (trimmedText(date).empty()) return "missing";
    if (textOrEmpty(member(entry, "dateStatus")) == "invalid" || !isValidObservationDate(date)) return "invalid-date";
    const Json& year = member(entry, "schoolYearStart");
    if (!integerLikeYear(year)) return "missing";
    return observationDateInSchoolYear(date, year) ? "consistent" : "inconsistent";
}

Json createEmptyObservationsState() {
    return makeRecord({{"version", OBSERVATION_VERSION}, {"activeStudentId", ""}, {"entries", Json::array()}});
}

Json normalizeObservationAnswers(std::string_view type, const Json& raw, const Json& version) {
    auto items = itemsOf(type, version);
    // For an unknown type or version there is no id list to check against, which is passed on as a
    // null pointer along with no fields.
    if (!items) return normalizeAnswerRecords(raw, nullptr, {});
    auto ids = itemIdsOf(*items);
    auto fields = observationAnswerFields(type);
    return normalizeAnswerRecords(raw, &ids, fields);
}

std::optional<Json> normalizeObservationEntry(const Json& raw, const Json& options, IdSource& ids,
                                              const std::string& now) {
    // member() reads a stored value that is no record as an empty one.
    std::string type = trimmedAt(raw, "type");
    std::string personId = trimmedAt(raw, "studentId");
    std::string rawDate = trimmedAt(raw, "date");
    // Type, person and date text are the minimum, and an entry lacking one is dropped by the
    // caller. An invalid but present date is kept and marked, so the record is not lost.
    if (type.empty() || personId.empty() || rawDate.empty()) return std::nullopt;
    const bool validDate = isValidObservationDate(Json(rawDate));

    Json version = normalizeStoredVersion(member(raw, "questionnaireVersion"), OBSERVATION_VERSION);

    const Json& optionYear = member(options, "schoolYearStart");
    // The entry's own year comes first, even if the date lies outside it. Otherwise a valid date
    // takes the optional year only if it falls within it: 2024-10-05 with 2023 given becomes 2024.
    // With an invalid date the optional year is all there is to go by.
    std::optional<int> schoolYear = integerLikeYear(member(raw, "schoolYearStart"));
    if (!schoolYear) {
        if (validDate) {
            schoolYear = integerLikeYear(optionYear) && observationDateInSchoolYear(Json(rawDate), optionYear)
                             ? integerLikeYear(optionYear)
                             : schoolYearForObservationDate(Json(rawDate));
        } else {
            schoolYear = integerLikeYear(optionYear);
        }
    }
    const Json yearJson = schoolYear ? Json(*schoolYear) : Json(nullptr);

    std::string storedPeriod = trimmedAt(raw, "period");
    std::string period = (type == "t1" && validDate)
                             ? observationPeriodForSchoolYear(type, Json(rawDate), yearJson, Json(storedPeriod))
                             : storedPeriod;

    std::string snapshot = trimmedAt(raw, "studentNameSnapshot");
    // A stored name is left as it is, even if the student has been renamed since; the student list
    // only fills a gap.
    if (snapshot.empty()) {
        for (const auto& student : listOf(member(options, "students"))) {
            if (trimmedAt(student, "id") == personId) {
                snapshot = trimmedAt(student, "name");
                break;
            }
        }
    }

    std::string id = trimmedAt(raw, "id");
    if (id.empty()) id = ids.newUuid();

    // A year that could not be determined counts as "inconsistent" here, whereas
    // observationSchoolYearStatus reports "missing" for it.
    std::string yearStatus = !validDate ? "invalid-date"
                             : (schoolYear && observationDateInSchoolYear(Json(rawDate), yearJson)) ? "consistent"
                                                                                                     : "inconsistent";

    Json entry = Json::object();
    reserveFields(entry, 14);
    appendField(entry, "id", std::move(id));
    appendField(entry, "type", type);
    appendField(entry, "studentId", std::move(personId));
    appendField(entry, "studentNameSnapshot", std::move(snapshot));
    appendField(entry, "date", rawDate);
    appendField(entry, "dateStatus", validDate ? "valid" : "invalid");
    appendField(entry, "schoolYearStart", yearJson);
    appendField(entry, "schoolYearStatus", std::move(yearStatus));
    appendField(entry, "period", std::move(period));
    // The answers must be normalized before the next line moves the version away.
    Json answers = normalizeObservationAnswers(type, member(raw, "answers"), version);
    appendField(entry, "questionnaireVersion", std::move(version));
    appendField(entry, "answers", std::move(answers));
    if (raw.contains("notes")) appendField(entry, "notes", trimmedAt(raw, "notes"));
    appendTimestamps(entry, raw, now);
    return entry;
}

Json normalizeObservationsState(const Json& raw, const Json& options, IdSource& ids, const std::string& now) {
    Json entries = Json::array();
    for (const auto& rawEntry : listOf(member(raw, "entries"))) {
        if (auto entry = normalizeObservationEntry(rawEntry, options, ids, now)) entries.push_back(std::move(*entry));
    }
    // Ids are made unique while the entries are still in stored order, before sorting changes it.
    makeEntryIdsUnique(entries, ids);
    auto& list = entries.get_ref<Json::array_t&>();
    // Stable sorting keeps entries that compare as equal in their stored order. The list refers
    // into entries, so all use of it has to end before entries is moved into the result.
    std::stable_sort(list.begin(), list.end(), [](const Json& left, const Json& right) {
        return compareObservationEntriesByDateDesc(left, right) < 0;
    });
    std::string active = trimmedAt(raw, "activeStudentId");
    bool hasEntries = std::any_of(list.begin(), list.end(),
                                  [&](const Json& entry) { return textOrEmpty(member(entry, "studentId")) == active; });
    if (!hasEntries) active.clear();
    return makeRecord({{"version", OBSERVATION_VERSION}, {"activeStudentId", active}, {"entries", std::move(entries)}});
}

// The active student is worked out again from the raw value, because normalizing the state clears
// anyone without entries, while here a listed student may be active with none. If the stored id is
// not among the options, the first option is taken, and with no options it stays empty.
Json normalizeObservationsForProfile(const Json& raw, const Json& students, const Json& schoolYearStart,
                                     IdSource& ids, const std::string& now) {
    Json state = normalizeObservationsState(raw, observationOptions(students, schoolYearStart), ids, now);
    Json options = observationStudentOptions(state["entries"], students);
    std::string stored = trimmedAt(raw, "activeStudentId");
    std::string active;
    for (const auto& option : options) {
        if (option["id"] == stored) active = stored;
    }
    if (active.empty() && !options.empty()) active = options[0]["id"].get<std::string>();
    state["activeStudentId"] = active;
    return state;
}

// A negative result puts left first. Validity is handed over separately so that undated entries
// can be told apart from dated ones.
int compareObservationEntriesByDateDesc(const Json& left, const Json& right) {
    return compareByDateDesc(left, isValidlyDated(left), right, isValidlyDated(right));
}

Json observationCompletion(const Json& entry) {
    auto items = entryItems(entry);
    if (!items) return makeRecord({{"answered", 0}, {"total", 0}});
    const std::string type = typeOf(entry);
    const Json& answers = member(entry, "answers");
    int answered = 0;
    for (const auto& item : *items) {
        const Json& answer = member(answers, item.id);
        auto filled = [&](std::string_view field) { return !trimmedText(member(answer, field)).empty(); };
        // Only the rating makes an item complete; support and notes do not count. A T2 item with
        // importance "w1" but no ability is still open.
        bool complete = type == "t1" ? filled("score")
                        : type == "t2" ? filled("importance") && filled("ability")
                                       : filled("effect");
        if (complete) ++answered;
    }
    return makeRecord({{"answered", answered}, {"total", static_cast<int>(items->size())}});
}

// An entry whose questionnaire is unknown gives an empty object. T2 yields two separate tallies,
// the other types one. Starting from scaleCounts ties the tallies to the scale's options.
Json summarizeObservationEntry(const Json& entry) {
    if (!entryItems(entry)) return Json::object();
    const std::string type = typeOf(entry);
    if (type == "t2") {
        Json importance = scaleCounts(T2_IMPORTANCE_SCALE);
        Json ability = scaleCounts(T2_ABILITY_SCALE);
        for (const auto& answer : answersOf(entry)) {
            countAnswer(importance, answer, "importance");
            countAnswer(ability, answer, "ability");
        }
        return makeRecord({{"importance", std::move(importance)}, {"ability", std::move(ability)}});
    }
    const bool t1 = type == "t1";
    Json counts = scaleCounts(t1 ? T1_SCALE : T3_SCALE);
    for (const auto& answer : answersOf(entry)) countAnswer(counts, answer, t1 ? "score" : "effect");
    return counts;
}

// An empty type or person id means no filter on it. Works on unsorted entries in one pass, and
// returns null when nothing fits.
Json latestObservation(const Json& entries, std::string_view type, std::string_view personId) {
    const Json* latest = nullptr;
    for (const auto& entry : listOf(entries)) {
        if (!type.empty() && textOrEmpty(member(entry, "type")) != type) continue;
        if (!personId.empty() && textOrEmpty(member(entry, "studentId")) != personId) continue;
        if (textOrEmpty(member(entry, "dateStatus")) == "invalid") continue;
        // The first of equals wins, as in a stable sort.
        if (!latest || compareObservationEntriesByDateDesc(entry, *latest) < 0) latest = &entry;
    }
    return latest ? *latest : Json(nullptr);
}

bool observationHasContent(const Json& entry) { return hasContent(member(entry, "answers")); }

Json observationStudentOptions(const Json& entries, const Json& students, const Json& schoolYearStart) {
    Json options = Json::array();
    std::set<std::string> listed;
    for (const auto& student : listOf(students)) {
        std::string id = trimmedAt(student, "id");
        // Skips students without an id and repeats, so the first record of an id sets the label.
        // The same set then keeps listed students from appearing again as inactive.
        if (id.empty() || !listed.insert(id).second) continue;
        options.push_back(makeRecord({{"id", id}, {"label", studentLabel(student)}, {"inactive", false}}));
    }
    // Only the entries of the school year are looked at when one is given.
    Json looked = Json::array();
    const bool filtered = !isNotSet(schoolYearStart);
    for (const auto& entry : listOf(entries)) {
        // Years are compared after conversion, so an entry without a usable year drops out when a
        // real year is given.
        if (!filtered || integerLikeYear(member(entry, "schoolYearStart")) == integerLikeYear(schoolYearStart)) {
            looked.push_back(entry);
        }
    }
    for (const auto& entry : looked) {
        std::string id = trimmedAt(entry, "studentId");
        if (id.empty() || !listed.insert(id).second) continue;
        // The label is drawn from the filtered entries only, and from the person's first one
        // there, so another school year's name does not slip in.
        options.push_back(makeRecord({{"id", id}, {"label", inactiveLabel(id, looked, true)}, {"inactive", true}}));
    }
    return options;
}

// The student list takes precedence over any snapshot. Failing that, all entries given are
// searched until one has kept a name, unlike the options list, which stops at the first.
std::string observationStudentLabel(std::string_view personId, const Json& entries, const Json& students) {
    for (const auto& student : listOf(students)) {
        if (trimmedAt(student, "id") == personId) return studentLabel(student);
    }
    return inactiveLabel(personId, entries, false);
}

}  // namespace arvelo
