#pragma once

// Reading loosely typed stored values the way the page stores them: numbers typed by the user may be
// numbers or text, and "", null and a missing value all mean "not set".

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace arvelo {

// Insertion-ordered, like the page's objects: key order decides which duplicate keeps its id, and stored
// records keep their shape.
using Json = nlohmann::ordered_json;

// The value as a number with the page's rules (text is trimmed, "" reads as 0, true as 1); nothing when not finite.
std::optional<double> toNumber(const Json& value);

// null, "" and a discarded/missing value.
bool isNotSet(const Json& value);
// Only the boolean true.
bool isTrue(const Json& value);

// Not set gives the fallback; otherwise the numeric value if finite, else the fallback.
double finiteNumber(const Json& value, double fallback = 0);
// As finiteNumber, then raised to at least 0.
double nonNegativeNumber(const Json& value, double fallback = 0);

// A number as the page would store it: whole numbers as integers, so they print without ".0".
Json jsNumber(double value);

// Shared normal forms of stored values.
Json normalizeFiniteNumber(const Json& value, double fallback, std::optional<double> minimum = std::nullopt);
Json normalizeOptionalNonNegativeNumber(const Json& value);  // a number >= 0, or ""
bool isValidIsoDateString(const Json& value);
Json normalizeIsoDate(const Json& value);  // the date text, or ""
Json normalizeTimeOrDefault(const Json& value, const Json& fallback);

// A value as trimmed text: numbers become their decimal text, other non-texts "".
std::string trimmedText(const Json& value);
// The text as stored; "" for anything that is no text.
std::string textOrEmpty(const Json& value);
std::string trim(std::string_view text);

// The texts of a JSON list, as a set (dates of the calendar lists); other elements are skipped.
std::set<std::string> textSet(const Json& list);

// The value when it is a list, else an empty list.
const Json& listOf(const Json& value);

// The member of an object, or null when absent or not an object.
const Json& member(const Json& object, std::string_view key);

// A record of distinct keys in the given order. The initializer-list form of Json searches for a
// duplicate at every key, which dominates the per-date loops of the accounting.
struct Field {
    std::string_view key;
    // Moved into the record: the list's fields are temporaries made for the one call.
    mutable Json value;
};
Json makeRecord(std::initializer_list<Field> fields);
// Room for `count` keys: a growing record copies its members deeply (its key type cannot move).
void reserveFields(Json& record, std::size_t count);
// A copy of a record (an empty one for anything else) with room for `extra` more keys, copied once.
Json copyWithRoom(const Json& record, std::size_t extra);
// Appends a key the record does not have yet.
void appendField(Json& record, std::string_view key, Json value);
// Sets a key where it stands, or appends it: as `record[key] = value`, without making a text of the key to
// look it up.
void setField(Json& record, std::string_view key, Json value);
// A list of the texts, moved in: a list of texts converts to a record by copying each one.
Json textList(std::vector<std::string>&& texts);

}  // namespace arvelo
