/*
 * Converts between JSON text and Json values, with compact output and a limit on nesting when
 * reading. Reading feeds parser events to a builder that keeps one frame per open container; a
 * finished container is moved into the frame below it, and the outermost value becomes the root.
 * Writing walks a value recursively and appends to one string owned by the caller, copying
 * well-formed text in runs and leaving ill-formed text to the library. The builder serves a single
 * parse, and its result is taken after that parse has succeeded.
 */
#include "arvelo/json_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace arvelo {
namespace {

// Json::parse inserts every key through the ordered map's linear search and grows its vector by copying
// keys; this builder collects each container's members first and moves them in once, sized.
class Builder : public nlohmann::json_sax<Json> {
public:
    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
    bool string(string_t& value) override { return add(Json(std::move(value))); }
    // Returning false from an event makes the parser stop and report failure.
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(true); }
    // The key waits in the frame of its own object. If the value is a container, that container
    // gets a separate frame, so the key is still there when it closes.
    bool key(string_t& value) override {
        frames_[depth_ - 1].pendingKey = std::move(value);
        return true;
    }
    bool end_object() override {
        // The frame is popped before the finished object is added, so the object lands in its
        // parent. The reference stays valid because adding a value does not grow the list of
        // frames.
        Frame& frame = frames_[--depth_];
        Json object(Json::value_t::object);
        auto& map = object.get_ref<Json::object_t&>();
        map.reserve(frame.members.size());
        // Appending directly skips the map's search for an equal key, which is why duplicates are
        // checked for afterwards.
        for (auto& [name, value] : frame.members) map.emplace_back(std::move(name), std::move(value));
        // Clearing keeps the capacity for the next container at this depth.
        frame.members.clear();
        if (hasDuplicateKeys(map)) object = withoutDuplicateKeys(std::move(object));
        return add(std::move(object));
    }

    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override {
        Frame& frame = frames_[--depth_];
        Json array(Json::value_t::array);
        auto& items = array.get_ref<Json::array_t&>();
        items.reserve(frame.items.size());
        for (auto& item : frame.items) items.push_back(std::move(item));
        frame.items.clear();
        return add(std::move(array));
    }

    // Malformed input ends the parse with false instead of an exception.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    Json take() { return std::move(root_); }
    bool tooDeep() const { return tooDeep_; }

private:
    // An open object fills the members and an open array the items; the other vector stays empty.
    struct Frame {
        bool isObject = false;
        std::string pendingKey;
        std::vector<std::pair<std::string, Json>> members;
        std::vector<Json> items;
    };

    bool open(bool isObject) {
        // Containers may nest exactly MAX_JSON_DEPTH levels. Opening one more sets the flag, which
        // lets the caller tell this failure from malformed text.
        if (depth_ >= MAX_JSON_DEPTH) {
            tooDeep_ = true;
            return false;
        }
        // Frames are kept between containers of the same depth so their vectors keep their room.
        if (depth_ == frames_.size()) frames_.emplace_back();
        frames_[depth_++].isObject = isObject;
        return true;
    }

    bool add(Json value) {
        if (depth_ == 0) {
            root_ = std::move(value);
            return true;
        }
        Frame& frame = frames_[depth_ - 1];
        if (frame.isObject) {
            frame.members.emplace_back(std::move(frame.pendingKey), std::move(value));
        } else {
            frame.items.push_back(std::move(value));
        }
        return true;
    }

    static bool hasDuplicateKeys(const Json::object_t& map) {
        const std::size_t size = map.size();
        if (size < 2) return false;
        // Up to 16 keys need at most 120 pairwise comparisons and no allocation. Larger objects
        // use a hash set of views into the map's names, which must not change meanwhile.
        if (size <= 16) {
            for (auto i = map.begin() + 1; i != map.end(); ++i) {
                for (auto j = map.begin(); j != i; ++j) {
                    if (i->first == j->first) return true;
                }
            }
            return false;
        }
        std::unordered_set<std::string_view> seen;
        seen.reserve(size);
        for (const auto& [name, value] : map) {
            if (!seen.insert(name).second) return true;
        }
        return false;
    }

    // The last value wins but keeps the place of the first: {"a":1,"b":2,"a":3} becomes
    // {"a":3,"b":2}.
    static Json withoutDuplicateKeys(Json object) {
        Json result = Json::object();
        for (auto& [name, value] : object.get_ref<Json::object_t&>()) result[name] = std::move(value);
        return result;
    }

    // The size is the greatest depth reached so far; just the first depth_ frames are open.
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    Json root_;
};

// Length of the well-formed UTF-8 sequence at `p` (a byte of 0x80 or more), or 0 when it is ill-formed.
std::size_t sequenceLength(const unsigned char* p, std::size_t left) {
    const unsigned char lead = p[0];
    auto continues = [&](std::size_t i) { return (p[i] & 0xC0) == 0x80; };
    // Refuses stray continuation bytes as well as C0 and C1, which could start nothing but
    // overlong forms. In the branches below, the test of the remaining length must come first so
    // that no byte past the end is read.
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return left >= 2 && continues(1) ? 2 : 0;
    if (lead < 0xF0) {
        // No overlong forms and no surrogates.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        // The lead byte narrows the range of the second byte. ED A0 80 would be the surrogate
        // U+D800 and is refused, as is the overlong E0 80 80.
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return left >= 3 && p[1] >= low && p[1] <= high && continues(2) ? 3 : 0;
    }
    if (lead < 0xF5) {
        // No overlong forms and nothing beyond U+10FFFF.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 90 80 80 would be U+110000, one past the last code point, so the second byte may not
        // exceed 8F after F4.
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && p[1] >= low && p[1] <= high && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

// Appends the quoted, escaped text; false (with `out` as it was) when the text is not well-formed UTF-8.
// Runs that need no escape are copied whole, where Json::dump writes byte by byte through a stream.
bool appendWellFormedString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    const std::size_t start = out.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    out.push_back('"');
    // Bytes from here up to i have been checked, need no escape and are not yet written.
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char byte = bytes[i];
        if (byte >= 0x80) {
            const std::size_t length = sequenceLength(bytes + i, size - i);
            if (length == 0) {
                // Takes back the opening quote and the runs already written, so that the caller
                // can append its fallback in the same place.
                out.resize(start);
                return false;
            }
            i += length;
            continue;
        }
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            ++i;
            continue;
        }
        out.append(text.data() + copied, i - copied);
        out.push_back('\\');
        switch (byte) {
            case '\b': out.push_back('b'); break;
            case '\t': out.push_back('t'); break;
            case '\n': out.push_back('n'); break;
            case '\f': out.push_back('f'); break;
            case '\r': out.push_back('r'); break;
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            default:
                out.append("u00");
                out.push_back(hex[byte >> 4]);
                out.push_back(hex[byte & 0xF]);
        }
        // The next run starts after the escaped byte, which has already been written in its
        // escaped form.
        copied = ++i;
    }
    out.append(text.data() + copied, size - copied);
    out.push_back('"');
    return true;
}

void appendString(std::string& out, const std::string& text) {
    // Ill-formed text is rare; Json::dump's own replacement rules are kept for it.
    if (!appendWellFormedString(out, text)) out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <typename Number>
void appendInteger(std::string& out, Number value) {
    // A 64-bit integer needs at most 20 characters, sign included, so the conversion cannot run
    // out of room.
    std::array<char, 24> digits;
    char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

}  // namespace

// Calls itself for nested values, so stack use grows with their depth. Text already in the string
// is kept, and object members are written in their stored order.
void appendJsonText(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            out.append("null");
            return;
        case Json::value_t::boolean:
            out.append(value.get<bool>() ? "true" : "false");
            return;
        case Json::value_t::number_integer:
            appendInteger(out, value.get<Json::number_integer_t>());
            return;
        case Json::value_t::number_unsigned:
            appendInteger(out, value.get<Json::number_unsigned_t>());
            return;
        case Json::value_t::number_float: {
            const double number = value.get<double>();
            // JSON has no form for infinity or NaN, so both become null and do not come back as
            // numbers.
            if (!std::isfinite(number)) {
                out.append("null");
                return;
            }
            // Json::dump's own shortest round-trip form, so that numbers read exactly as before.
            std::array<char, 64> digits;
            char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number);
            out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
            return;
        }
        case Json::value_t::string:
            appendString(out, value.get_ref<const std::string&>());
            return;
        case Json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const Json& item : value.get_ref<const Json::array_t&>()) {
                if (!first) out.push_back(',');
                first = false;
                appendJsonText(out, item);
            }
            out.push_back(']');
            return;
        }
        case Json::value_t::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [name, member] : value.get_ref<const Json::object_t&>()) {
                if (!first) out.push_back(',');
                first = false;
                appendString(out, name);
                out.push_back(':');
                appendJsonText(out, member);
            }
            out.push_back('}');
            return;
        }
        default:
            // Binary and discarded values never occur in records; Json::dump decides their form.
            out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string jsonText(const Json& value) {
    std::string out;
    appendJsonText(out, value);
    return out;
}

// Text after the first complete value counts as failure. An empty result means failure, whereas
// the text "null" gives a result holding a JSON null. The optional flag is written on success too,
// so the caller need not initialise it.
std::optional<Json> parseJsonText(std::string_view text, bool* tooDeep) {
    Builder builder;
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (tooDeep) *tooDeep = builder.tooDeep();
    if (!parsed) return std::nullopt;
    return builder.take();
}

}  // namespace arvelo
