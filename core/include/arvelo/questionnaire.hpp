#pragma once

// What the observation and the self-reflection questionnaires have in common: a registry of versioned item
// lists per type, and the reading of a stored version. A revised questionnaire is a further version; earlier
// versions stay so that stored answers keep rendering against the items they were given for.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/ids.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

struct ScaleOption {
    std::string_view value;
    std::string_view label;
};

template <class Item>
struct QuestionnaireVersion {
    int version;
    std::span<const Item> items;
};

template <class Item>
struct Questionnaire {
    std::string_view type;
    int currentVersion;
    std::span<const QuestionnaireVersion<Item>> versions;
};

// Absent, null or "": the current version is meant.
bool isMissingVersion(const Json& version);
// An integral JSON number, or a text of an optional "-" and digits after trimming (" 2 " is 2).
std::optional<long long> explicitVersion(const Json& version);

template <class Item>
const Questionnaire<Item>* findQuestionnaire(std::span<const Questionnaire<Item>> registry, std::string_view type) {
    for (const auto& questionnaire : registry) {
        if (questionnaire.type == type) return &questionnaire;
    }
    return nullptr;
}

// The item list of a type and a stored version; nothing when the registry has none (unknown type, a version
// this program does not know, or a version that is no integer).
template <class Item>
std::optional<std::span<const Item>> questionnaireItems(std::span<const Questionnaire<Item>> registry,
                                                        std::string_view type, const Json& version) {
    const auto* questionnaire = findQuestionnaire(registry, type);
    if (!questionnaire) return std::nullopt;
    long long wanted = questionnaire->currentVersion;
    if (!isMissingVersion(version)) {
        auto explicitNumber = explicitVersion(version);
        if (!explicitNumber) return std::nullopt;
        wanted = *explicitNumber;
    }
    for (const auto& entry : questionnaire->versions) {
        if (entry.version == wanted) return entry.items;
    }
    return std::nullopt;
}

template <class Item>
int currentVersionOf(std::span<const Questionnaire<Item>> registry, std::string_view type, int fallback) {
    const auto* questionnaire = findQuestionnaire(registry, type);
    return questionnaire ? questionnaire->currentVersion : fallback;
}

Json scaleToJson(std::span<const ScaleOption> scale);
bool isScaleValue(std::span<const ScaleOption> scale, std::string_view value);

// A stored version as the user reads it ("" for none).
std::string storedVersionText(const Json& version);

// The stored version in normal form: missing gives `current`, an explicit integer that integer, anything
// else is kept as stored (a newer program may have written it).
Json normalizeStoredVersion(const Json& stored, int current);

template <class Item>
std::vector<std::string_view> itemIdsOf(std::span<const Item> items) {
    std::vector<std::string_view> ids;
    ids.reserve(items.size());
    for (const auto& item : items) ids.push_back(item.id);
    return ids;
}

// One field of an answer record: a scale field keeps only a value of its scale, a field without scale is
// free text (the note). Either is kept trimmed.
struct AnswerField {
    std::string_view name;
    std::span<const ScaleOption> scale;
};

// Answers in normal form. Without `itemIds` (the questionnaire cannot be rendered) every stored answer is
// carried over as stored, except one under an empty key. Otherwise one record per item in item order, and
// only when some field holds something; answers under other keys are dropped.
Json normalizeAnswerRecords(const Json& raw, const std::vector<std::string_view>* itemIds,
                            std::span<const AnswerField> fields);

// Every value of the scale with the count 0, in scale order.
Json scaleCounts(std::span<const ScaleOption> scale);
// Adds one to the count of the answer's (trimmed) field value when it is a value of those counts.
void countAnswer(Json& counts, const Json& answer, std::string_view field);
// The entry's answers record; an empty one when it has none.
const Json& answersOf(const Json& entry);

// A text with a non-blank character, any number or boolean, or a list or record holding such a value.
bool hasContent(const Json& value);

// A stored time as text; "" when absent, empty or no scalar.
std::string storedTimestamp(const Json& value);
// `createdAt` (stored, else now) and `updatedAt` (stored, else createdAt) appended to an entry.
void appendTimestamps(Json& entry, const Json& raw, const std::string& now);

// Entries whose id already occurred earlier in the list get "{id}-{new UUID}".
void makeEntryIdsUnique(Json& entries, IdSource& ids);

// A saved entry in its list: it replaces the stored entry with `editedId` (whose `createdAt` it keeps), or,
// with no such entry, goes in front.
Json withSavedEntry(Json entries, const Json& entry, std::string_view editedId);

// Newest first: validly dated entries before the others, then the date text, then the last save (updatedAt,
// or createdAt when that is empty), both descending. Negative when the left one comes first.
int compareByDateDesc(const Json& left, bool leftValid, const Json& right, bool rightValid);

}  // namespace arvelo
