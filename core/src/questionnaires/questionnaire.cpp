/*
 * Turns stored questionnaire JSON of uncertain shape into a predictable form, and supplies the
 * counting, saving and ordering steps built on it. Versions go through isMissingVersion and
 * explicitVersion inside normalizeStoredVersion, and answers are filtered against item ids and
 * scales in normalizeAnswerRecords. For counting, scaleCounts prepares the tally that countAnswer
 * then raises. The functions keep no state between calls; a caller passes in the current time and
 * the id source.
 */
#include "arvelo/questionnaire.hpp"

#include <cmath>
#include <set>

namespace arvelo {

// Zero is a version and not missing, and so is a string of blanks: the emptiness test runs on the
// untrimmed text.
bool isMissingVersion(const Json& version) {
    return version.is_null() || version.is_discarded() || (version.is_string() && version.get_ref<const std::string&>().empty());
}

// Reads a whole number from an integer, a whole float or digit text: 2.0 and "2" both give 2,
// while 2.5, "+2" and "2b" give nothing.
std::optional<long long> explicitVersion(const Json& version) {
    if (version.is_number_integer()) return version.get<long long>();
    if (version.is_number_float()) {
        double number = version.get<double>();
        // NaN and infinity must go before the cast, which is undefined for them. The 9e15 bound
        // stays below 2^53, where a double still holds every whole number exactly.
        if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9e15) return std::nullopt;
        return static_cast<long long>(number);
    }
    if (!version.is_string()) return std::nullopt;
    std::string text = trim(version.get_ref<const std::string&>());
    std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    // Rejects empty text and a lone minus. At most 15 digits fit a long long, so std::stoll below
    // cannot throw for range.
    if (text.size() == start || text.size() - start > 15) return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    return std::stoll(text);
}

Json scaleToJson(std::span<const ScaleOption> scale) {
    Json list = Json::array();
    for (const auto& option : scale) list.push_back(makeRecord({{"value", option.value}, {"label", option.label}}));
    return list;
}

bool isScaleValue(std::span<const ScaleOption> scale, std::string_view value) {
    for (const auto& option : scale) {
        if (option.value == value) return true;
    }
    return false;
}

std::string storedVersionText(const Json& version) {
    if (version.is_string()) return version.get<std::string>();
    if (version.is_null()) return "";
    return version.is_number() ? trimmedText(version) : version.dump();
}

// A version that is present but not a whole number, such as "2b", is returned unchanged, so an
// entry does not silently move to the current questionnaire.
Json normalizeStoredVersion(const Json& stored, int current) {
    if (isMissingVersion(stored)) return current;
    if (auto number = explicitVersion(stored)) return *number;
    return stored;
}

// Without itemIds the records are copied unchecked, except those under an empty key. With itemIds
// just the listed items survive, each rebuilt from the given fields. Raw data that is no object
// gives an empty object.
Json normalizeAnswerRecords(const Json& raw, const std::vector<std::string_view>* itemIds,
                            std::span<const AnswerField> fields) {
    Json answers = Json::object();
    if (!raw.is_object()) return answers;
    if (!itemIds) {
        for (const auto& [key, value] : raw.items()) {
            if (!key.empty()) answers[key] = value;
        }
        return answers;
    }
    for (std::string_view id : *itemIds) {
        const Json& stored = member(raw, id);
        if (!stored.is_object()) continue;
        Json record = Json::object();
        reserveFields(record, fields.size());
        bool filled = false;
        for (const auto& field : fields) {
            std::string text = trimmedText(member(stored, field.name));
            // A field with an empty scale takes free text; otherwise a value outside the scale is
            // blanked, but the field itself stays in the record.
            if (!field.scale.empty() && !isScaleValue(field.scale, text)) text.clear();
            filled = filled || !text.empty();
            appendField(record, field.name, std::move(text));
        }
        // An item whose fields all ended up blank is left out: a lone competence of "k9" is
        // cleared, so nothing is stored for it.
        if (filled) answers[std::string(id)] = std::move(record);
    }
    return answers;
}

// Every option starts at zero, which also fixes the set of values countAnswer will accept.
Json scaleCounts(std::span<const ScaleOption> scale) {
    Json counts = Json::object();
    for (const auto& option : scale) counts[std::string(option.value)] = 0;
    return counts;
}

void countAnswer(Json& counts, const Json& answer, std::string_view field) {
    std::string value = trimmedText(member(answer, field));
    if (value.empty()) return;
    if (auto found = counts.find(value); found != counts.end()) *found = found->get<int>() + 1;
}

const Json& answersOf(const Json& entry) {
    // Static because the function returns a reference, which must outlive the call.
    static const Json empty = Json::object();
    const Json& answers = member(entry, "answers");
    return answers.is_object() ? answers : empty;
}

// Searches nested values recursively. Zero and false count as content; null, blank strings and
// containers holding nothing else do not.
bool hasContent(const Json& value) {
    if (value.is_string()) return !trim(value.get_ref<const std::string&>()).empty();
    if (value.is_number() || value.is_boolean()) return true;
    if (value.is_array() || value.is_object()) {
        for (const auto& element : value) {
            if (hasContent(element)) return true;
        }
    }
    return false;
}

std::string storedTimestamp(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return trimmedText(value);
    return "";
}

// createdAt falls back to now, and updatedAt to createdAt, so createdAt has to be settled first
// and moved out last.
void appendTimestamps(Json& entry, const Json& raw, const std::string& now) {
    std::string createdAt = storedTimestamp(member(raw, "createdAt"));
    if (createdAt.empty()) createdAt = now;
    std::string updatedAt = storedTimestamp(member(raw, "updatedAt"));
    if (updatedAt.empty()) updatedAt = createdAt;
    appendField(entry, "createdAt", std::move(createdAt));
    appendField(entry, "updatedAt", std::move(updatedAt));
}

// The first entry with an id keeps it and later ones get a suffix, so the order of entries decides
// which id changes.
void makeEntryIdsUnique(Json& entries, IdSource& ids) {
    std::set<std::string> seen;
    for (auto& entry : entries) {
        std::string id = textOrEmpty(member(entry, "id"));
        if (seen.count(id)) {
            id += "-" + ids.newUuid();
            entry["id"] = id;
        }
        seen.insert(id);
    }
}

// Replaces the first entry with editedId in place. With an empty or unknown id the entry goes to
// the front instead. The list is taken by value, so the result must be used.
Json withSavedEntry(Json entries, const Json& entry, std::string_view editedId) {
    if (!entries.is_array()) entries = Json::array();
    if (!editedId.empty()) {
        for (auto& stored : entries) {
            if (textOrEmpty(member(stored, "id")) != editedId) continue;
            Json kept = entry;
            // An edit keeps the original creation time, whatever the new entry carries.
            if (stored.contains("createdAt")) kept["createdAt"] = stored["createdAt"];
            stored = std::move(kept);
            return entries;
        }
    }
    entries.insert(entries.begin(), entry);
    return entries;
}

// Negative puts left first. Valid dates precede invalid ones, then the later date wins, then the
// later save. Dates are compared as text, which matches time order for ISO dates: "2024-05-02"
// comes before "2024-04-30".
int compareByDateDesc(const Json& left, bool leftValid, const Json& right, bool rightValid) {
    if (leftValid != rightValid) return leftValid ? -1 : 1;
    auto text = [](const Json& entry, std::string_view key) -> std::string_view {
        const Json& value = member(entry, key);
        return value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : std::string_view();
    };
    auto lastSave = [&](const Json& entry) {
        std::string_view updated = text(entry, "updatedAt");
        return updated.empty() ? text(entry, "createdAt") : updated;
    };
    for (auto [a, b] : {std::pair{text(left, "date"), text(right, "date")}, std::pair{lastSave(left), lastSave(right)}}) {
        if (a != b) return a > b ? -1 : 1;
    }
    return 0;
}

}  // namespace arvelo
