/*
 * Applies the shared questionnaire helpers to self-reflection: it describes the questionnaires as
 * JSON, normalises stored state and derives figures from entries. Type and version are resolved to
 * an item list through itemsOf, and an empty result means that the questionnaire cannot be shown.
 * Stored state passes from normalizeSelfReflectionState through each entry to its answers, then
 * gets unique ids and is sorted newest first. Completion, summary and latest entry are computed
 * from the entries on each call and are not stored.
 */
#include "arvelo/self_reflection.hpp"

#include <algorithm>

#include "arvelo/dates.hpp"

namespace arvelo {
namespace {

// Used as the fallback without a lookup, so it has to remain a key in SELF_REFLECTION_TYPES.
constexpr std::string_view DEFAULT_TYPE = "fachkraefte";

std::optional<std::span<const SelfReflectionItem>> itemsOf(std::string_view type, const Json& version) {
    return questionnaireItems(SELF_REFLECTION_QUESTIONNAIRES, type, version);
}

std::optional<std::span<const SelfReflectionItem>> entryItems(const Json& entry) {
    return itemsOf(trimmedText(member(entry, "type")), member(entry, "questionnaireVersion"));
}

// Unresolved items and an empty list both give an empty array; callers that must tell them apart
// use selfReflectionCanRender or the canRender field.
Json itemsToJson(std::optional<std::span<const SelfReflectionItem>> items) {
    Json list = Json::array();
    if (items) {
        for (const auto& item : *items) {
            list.push_back(makeRecord({{"id", item.id}, {"text", item.text}, {"example", item.example}}));
        }
    }
    return list;
}

// Scale options with their bar colour, by position.
Json barScaleToJson(std::span<const ScaleOption> scale) {
    Json list = scaleToJson(scale);
    // Stops at the shorter of the two lists, so an option beyond the last colour simply has no
    // "color" field.
    for (std::size_t i = 0; i < list.size() && i < SELF_REFLECTION_BAR_COLORS.size(); ++i) {
        list[i]["color"] = SELF_REFLECTION_BAR_COLORS[i];
    }
    return list;
}

}  // namespace

int currentSelfReflectionVersion(std::string_view type) {
    return currentVersionOf(SELF_REFLECTION_QUESTIONNAIRES, type, SELF_REFLECTION_VERSION);
}

Json selfReflectionItemsForType(std::string_view type, const Json& version) { return itemsToJson(itemsOf(type, version)); }

bool selfReflectionCanRender(std::string_view type, const Json& version) { return itemsOf(type, version).has_value(); }

Json selfReflectionTypesToJson() {
    Json list = Json::array();
    for (const auto& type : SELF_REFLECTION_TYPES) {
        auto items = itemsOf(type.key, Json());
        list.push_back(makeRecord({{"key", type.key},
                                   {"title", type.title},
                                   {"subtitle", type.subtitle},
                                   {"cadence", type.cadence},
                                   {"currentVersion", currentSelfReflectionVersion(type.key)},
                                   {"itemCount", items ? static_cast<int>(items->size()) : 0}}));
    }
    return list;
}

// An unknown type still gives a full record, with empty texts and "known" false. "known" comes
// from the type table and "canRender" from the item lookup, so a known type with an unresolved
// version has the first true and the second false.
Json selfReflectionQuestionnaire(std::string_view type, const Json& version) {
    const SelfReflectionType* known = findSelfReflectionType(type);
    auto items = itemsOf(type, version);
    return makeRecord({{"type", type},
                       {"known", known != nullptr},
                       {"title", known ? known->title : ""},
                       {"subtitle", known ? known->subtitle : ""},
                       {"cadence", known ? known->cadence : ""},
                       {"currentVersion", currentSelfReflectionVersion(type)},
                       {"version", normalizeStoredVersion(version, currentSelfReflectionVersion(type))},
                       {"canRender", items.has_value()},
                       {"items", itemsToJson(items)},
                       {"scales", makeRecord({{"competence", barScaleToJson(SELF_REFLECTION_COMPETENCE_SCALE)},
                                              {"importance", barScaleToJson(SELF_REFLECTION_IMPORTANCE_SCALE)}})}});
}

// Surrounding blanks are tolerated, but the value must be a string.
bool isValidSelfReflectionDate(const Json& date) {
    if (!date.is_string()) return false;
    std::string text = trim(date.get_ref<const std::string&>());
    if (!isValidIsoDate(text)) return false;
    // Runs after the ISO check, because std::stoi would throw on text that does not start with a
    // number. The year range is an additional limit: "1899-12-31" is rejected here.
    int year = std::stoi(text.substr(0, 4));
    return year >= 1900 && year <= 9999;
}

// Has the same three fields as the result of normalizeSelfReflectionState, so callers can treat a
// new and a loaded state alike.
Json createEmptySelfReflectionState() {
    return makeRecord({{"version", SELF_REFLECTION_VERSION}, {"activeType", DEFAULT_TYPE}, {"entries", Json::array()}});
}

Json normalizeSelfReflectionAnswers(std::string_view type, const Json& raw, const Json& version) {
    auto items = itemsOf(type, version);
    // With no item list there is nothing to check against, so the answers are kept as stored.
    // Filtering them here would lose the data of a questionnaire that cannot be resolved.
    if (!items) return normalizeAnswerRecords(raw, nullptr, {});
    // The note has no scale and is therefore taken as free text. A record with competence "k3" and
    // importance "x" keeps "k3" and gets an empty importance.
    const AnswerField fields[] = {{"competence", SELF_REFLECTION_COMPETENCE_SCALE},
                                  {"importance", SELF_REFLECTION_IMPORTANCE_SCALE},
                                  {"note", {}}};
    auto ids = itemIdsOf(*items);
    return normalizeAnswerRecords(raw, &ids, fields);
}

// Gives nothing when type or date is blank. A date that is present but invalid does not discard
// the entry; it is marked in dateStatus instead.
std::optional<Json> normalizeSelfReflectionEntry(const Json& raw, IdSource& ids, const std::string& now) {
    // member() reads a stored value that is no record as an empty one.
    std::string type = trimmedText(member(raw, "type"));
    std::string date = trimmedText(member(raw, "date"));
    if (type.empty() || date.empty()) return std::nullopt;
    // Settled before the answers, because the version decides which item ids they are checked
    // against.
    Json version = normalizeStoredVersion(member(raw, "questionnaireVersion"), SELF_REFLECTION_VERSION);
    std::string id = trimmedText(member(raw, "id"));
    if (id.empty()) id = ids.newUuid();
    // Validity and answers are worked out while date and type still hold their text; both strings
    // are moved into the entry further down.
    const bool valid = isValidSelfReflectionDate(Json(date));
    Json answers = normalizeSelfReflectionAnswers(type, member(raw, "answers"), version);

    Json entry = Json::object();
    // Seven fields are appended here and two more by appendTimestamps.
    reserveFields(entry, 9);
    appendField(entry, "id", std::move(id));
    appendField(entry, "type", std::move(type));
    appendField(entry, "date", std::move(date));
    appendField(entry, "dateStatus", valid ? "valid" : "invalid");
    appendField(entry, "questionnaireVersion", std::move(version));
    appendField(entry, "answers", std::move(answers));
    appendField(entry, "note", trimmedText(member(raw, "note")));
    appendTimestamps(entry, raw, now);
    return entry;
}

Json normalizeSelfReflectionState(const Json& raw, IdSource& ids, const std::string& now) {
    Json entries = Json::array();
    for (const auto& rawEntry : listOf(member(raw, "entries"))) {
        if (auto entry = normalizeSelfReflectionEntry(rawEntry, ids, now)) entries.push_back(std::move(*entry));
    }
    // Must come before the sort: among duplicates the one stored first keeps its id, not the one
    // with the latest date.
    makeEntryIdsUnique(entries, ids);
    auto& list = entries.get_ref<Json::array_t&>();
    // Stable, so entries that compare equal in date and last save keep their stored order.
    std::stable_sort(list.begin(), list.end(), [](const Json& left, const Json& right) {
        return compareSelfReflectionEntriesByDateDesc(left, right) < 0;
    });
    const Json& activeType = member(raw, "activeType");
    // An active type that is not a string or not in the type table is replaced by the default.
    bool known = activeType.is_string() && findSelfReflectionType(activeType.get_ref<const std::string&>());
    return makeRecord({{"version", SELF_REFLECTION_VERSION},
                       {"activeType", known ? activeType : Json(DEFAULT_TYPE)},
                       {"entries", std::move(entries)}});
}

// Checks the dates afresh and does not read dateStatus, so it also works on entries that were
// never normalised.
int compareSelfReflectionEntriesByDateDesc(const Json& left, const Json& right) {
    return compareByDateDesc(left, isValidSelfReflectionDate(member(left, "date")), right,
                             isValidSelfReflectionDate(member(right, "date")));
}

// An item is answered when both ratings are set and partial when just one is; a note alone counts
// as neither. With 18 items, 10 fully and 3 half rated, the result is 10, 3 and 18. Unresolved
// items give zeros throughout.
Json selfReflectionCompletion(const Json& entry) {
    auto items = entryItems(entry);
    if (!items) return makeRecord({{"answered", 0}, {"partial", 0}, {"total", 0}});
    const Json& answers = member(entry, "answers");
    int answered = 0, partial = 0;
    for (const auto& item : *items) {
        const Json& answer = member(answers, item.id);
        // Adds two booleans, giving 0, 1 or 2 ratings set.
        int set = !trimmedText(member(answer, "competence")).empty() + !trimmedText(member(answer, "importance")).empty();
        answered += set == 2;
        partial += set == 1;
    }
    return makeRecord({{"answered", answered}, {"partial", partial}, {"total", static_cast<int>(items->size())}});
}

Json summarizeSelfReflectionEntry(const Json& entry) {
    // An empty object tells callers that no summary is possible, as opposed to counts that are all
    // zero.
    if (!entryItems(entry)) return Json::object();
    Json competence = scaleCounts(SELF_REFLECTION_COMPETENCE_SCALE);
    Json importance = scaleCounts(SELF_REFLECTION_IMPORTANCE_SCALE);
    // Walks the stored answers and not the item list, so it relies on normalisation having removed
    // answers to unknown items.
    for (const auto& answer : answersOf(entry)) {
        countAnswer(competence, answer, "competence");
        countAnswer(importance, answer, "importance");
    }
    return makeRecord({{"competence", std::move(competence)}, {"importance", std::move(importance)}});
}

// The entries need not be sorted. An empty type accepts every type, invalid dates are passed over,
// and null is returned when nothing qualifies.
Json latestSelfReflectionEntry(const Json& entries, std::string_view type) {
    const Json* latest = nullptr;
    for (const auto& entry : listOf(entries)) {
        if (!type.empty() && textOrEmpty(member(entry, "type")) != type) continue;
        if (!isValidSelfReflectionDate(member(entry, "date"))) continue;
        // Strictly less, so on a full tie the entry found first stays.
        if (!latest || compareSelfReflectionEntriesByDateDesc(entry, *latest) < 0) latest = &entry;
    }
    return latest ? *latest : Json(nullptr);
}

// Needs no item list, so answers kept for an unresolved questionnaire count as content too.
bool selfReflectionHasContent(const Json& entry) {
    return hasContent(member(entry, "answers")) || !trimmedText(member(entry, "note")).empty();
}

}  // namespace arvelo
