/*
 * Reads loosely typed JSON values as numbers, dates, times and texts, and builds JSON records and
 * lists. Number reading runs through toNumber, which hands strings to textToNumber; finiteNumber
 * and the number normalizers add fallbacks and limits on top. Input that does not fit gives an
 * empty optional, a fallback or an empty text. The helpers that add fields work directly on the
 * object's field storage, so their record must already be a JSON object. listOf and member return
 * references, either into their argument or to a shared constant, so the argument has to outlive
 * the result.
 */
#include "arvelo/values.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "arvelo/dates.hpp"

namespace arvelo {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Text to number as the page reads typed input: trimmed, "" is 0, decimal with exponent,
// 0x/0o/0b prefixes, Infinity; anything else is not a number.
std::optional<double> textToNumber(std::string_view raw) {
    std::string text = trim(raw);
    if (text.empty()) return 0.0;
    if (text == "Infinity" || text == "+Infinity" || text == "-Infinity") return std::nullopt;
    // A bare "0x" is too short for this branch and fails in the decimal scan below, which stops at
    // the "x". A signed "-0x10" fails there too, because the prefix is looked for at the first
    // character.
    if (text.size() > 2 && text[0] == '0') {
        int base = 0;
        switch (text[1]) {
            case 'x': case 'X': base = 16; break;
            case 'o': case 'O': base = 8; break;
            case 'b': case 'B': base = 2; break;
        }
        if (base) {
            double value = 0;
            for (std::size_t i = 2; i < text.size(); ++i) {
                char c = text[i];
                int digit = (c >= '0' && c <= '9') ? c - '0'
                            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                     : 99;
                // The 99 given to characters that are no digit exceeds each base, so this one test
                // rejects both "0xG1" and "0b12".
                if (digit >= base) return std::nullopt;
                value = value * base + digit;
            }
            return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
        }
    }
    // Decimal literal: sign, digits with an optional fraction, optional exponent.
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "+" do
    // not.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    // The scan must have used up the whole text before strtod runs, since strtod alone would
    // accept a numeric start such as "12abc" and words such as "nan".
    if (i != text.size()) return std::nullopt;
    double value = std::strtod(text.c_str(), nullptr);
    // A well-formed literal can still overflow: "1e999" becomes infinite and counts as no number.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::string trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::optional<double> toNumber(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return 0.0;
        case Json::value_t::boolean: return value.get<bool>() ? 1.0 : 0.0;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: {
            double number = value.get<double>();
            return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
        }
        case Json::value_t::string: return textToNumber(value.get_ref<const std::string&>());
        case Json::value_t::array:
            if (value.empty()) return 0.0;
            // A list with one element reads as that element, recursively: ["5"] gives 5 and [[7]]
            // gives 7. Two or more elements, or a single object, give no number.
            if (value.size() == 1 && !value[0].is_object()) return toNumber(value[0]);
            return std::nullopt;
        default: return std::nullopt;
    }
}

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

bool isNotSet(const Json& value) {
    return value.is_null() || value.is_discarded() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

double finiteNumber(const Json& value, double fallback) {
    // This test has to come before toNumber, which reads null and "" as 0 and would hide the
    // fallback. A text of blanks is not caught here and yields 0.
    if (isNotSet(value)) return fallback;
    auto number = toNumber(value);
    return number ? *number : fallback;
}

double nonNegativeNumber(const Json& value, double fallback) {
    return std::max(0.0, finiteNumber(value, fallback));
}

// Whole numbers below 2^53 in size are stored as integers, so that 5.0 is written as 5; up to that
// limit a double holds each integer exactly. Fractions and larger values stay doubles.
Json jsNumber(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9007199254740992.0) {
        return Json(static_cast<std::int64_t>(value));
    }
    return Json(value);
}

Json normalizeFiniteNumber(const Json& value, double fallback, std::optional<double> minimum) {
    double number = finiteNumber(value, fallback);
    if (minimum) number = std::max(*minimum, number);
    return jsNumber(number);
}

// An empty text stands for "no value", so unset and unreadable input both stay distinguishable
// from 0. A negative number is raised to 0: "-3" gives 0, while "abc" gives "".
Json normalizeOptionalNonNegativeNumber(const Json& value) {
    if (isNotSet(value)) return "";
    auto number = toNumber(value);
    if (!number) return "";
    return jsNumber(std::max(0.0, *number));
}

bool isValidIsoDateString(const Json& value) {
    return value.is_string() && isValidIsoDate(value.get_ref<const std::string&>());
}

Json normalizeIsoDate(const Json& value) {
    return isValidIsoDateString(value) ? value : Json("");
}

Json normalizeTimeOrDefault(const Json& value, const Json& fallback) {
    return timeToMinutes(value) ? value : fallback;
}

std::string textOrEmpty(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::string trimmedText(const Json& value) {
    if (value.is_string()) return trim(value.get_ref<const std::string&>());
    if (value.is_number()) {
        double number = value.get<double>();
        if (!std::isfinite(number)) return std::isnan(number) ? "NaN" : (number > 0 ? "Infinity" : "-Infinity");
        // Going through jsNumber makes 3.0 print as "3" instead of "3.0".
        return jsNumber(number).dump();
    }
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    return "";
}

std::set<std::string> textSet(const Json& list) {
    std::set<std::string> texts;
    if (list.is_array()) {
        for (const Json& item : list) {
            if (item.is_string()) texts.insert(item.get<std::string>());
        }
    }
    return texts;
}

Json makeRecord(std::initializer_list<Field> fields) {
    Json record = Json::object();
    auto& object = record.get_ref<Json::object_t&>();
    object.reserve(fields.size());
    for (const Field& field : fields) object.emplace_back(std::string(field.key), std::move(field.value));
    return record;
}

void reserveFields(Json& record, std::size_t count) { record.get_ref<Json::object_t&>().reserve(count); }

// Copies the fields in order and reserves space for `extra` more, so that appending that many does
// not reallocate. Anything but an object gives an empty object.
Json copyWithRoom(const Json& record, std::size_t extra) {
    Json copy = Json::object();
    if (!record.is_object()) return copy;
    const auto& source = record.get_ref<const Json::object_t&>();
    auto& fields = copy.get_ref<Json::object_t&>();
    fields.reserve(source.size() + extra);
    for (const auto& [key, value] : source) fields.emplace_back(key, value);
    return copy;
}

// Adds without looking for the key, which is quicker than setField but leaves two fields of one
// name if the key is already there. Use it where the key is known to be new.
void appendField(Json& record, std::string_view key, Json value) {
    record.get_ref<Json::object_t&>().emplace_back(std::string(key), std::move(value));
}

// Replaces the first field of that name in place, which keeps its position, and appends only when
// none is found. The search is linear.
void setField(Json& record, std::string_view key, Json value) {
    auto& fields = record.get_ref<Json::object_t&>();
    for (auto& [name, field] : fields) {
        if (name == key) {
            field = std::move(value);
            return;
        }
    }
    fields.emplace_back(std::string(key), std::move(value));
}

Json textList(std::vector<std::string>&& texts) {
    Json list = Json::array();
    auto& items = list.get_ref<Json::array_t&>();
    items.reserve(texts.size());
    for (std::string& text : texts) items.emplace_back(std::move(text));
    texts.clear();
    return list;
}

const Json& listOf(const Json& value) {
    static const Json empty = Json::array();
    return value.is_array() ? value : empty;
}

// A missing key and a non-object both give the shared null, so calls can be nested without
// checking each level.
const Json& member(const Json& object, std::string_view key) {
    static const Json none;
    if (!object.is_object()) return none;
    auto found = object.find(key);
    return found == object.end() ? none : *found;
}

}  // namespace arvelo
