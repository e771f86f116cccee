/*
 * Reads JSON text into Json values and writes them back as compact text. For reading, the
 * library's parser sends events to Builder, which gathers each open container in a frame and hands
 * the finished value to the frame below, until the outermost value becomes the root. For writing,
 * Writer walks the value recursively and appends to the caller's string, which it enlarges ahead
 * of need and trims when it is destroyed. Both directions do in bulk what the library would do
 * piece by piece, and ill-formed UTF-8 is left to the library's own dump.
 */
#include "arvelo/json_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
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
    // Scalars and finished containers alike go through add, which decides where they belong.
    // Returning false from an event stops the parser.
    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
    bool string(string_t& value) override { return add(Json(std::move(value))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& value) override {
        // The name waits here until its value is complete. A nested container uses the next frame,
        // so it cannot overwrite it.
        frames_[depth_ - 1].pendingKey = std::move(value);
        return true;
    }
    bool end_object() override {
        // Depth is lowered first, so that the add at the end reaches the parent. The frame itself
        // stays in the vector and remains valid meanwhile.
        Frame& frame = frames_[--depth_];
        Json object(Json::value_t::object);
        auto& map = object.get_ref<Json::object_t&>();
        map.reserve(frame.members.size());
        for (auto& [name, value] : frame.members) map.emplace_back(std::move(name), std::move(value));
        // Clearing leaves the capacity in place for the next container at this depth, and must
        // happen so that it does not inherit these members.
        frame.members.clear();
        // The members were appended without a lookup, so repeated names are only noticed here.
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

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    // Moves the root out, so it is meant to be called once, after a successful parse.
    Json take() { return std::move(root_); }
    bool tooDeep() const { return tooDeep_; }

private:
    struct Frame {
        bool isObject = false;
        std::string pendingKey;
        std::vector<std::pair<std::string, Json>> members;
        std::vector<Json> items;
    };

    bool open(bool isObject) {
        // Stops before another level is opened and records why, so the caller can tell excessive
        // nesting from a syntax error.
        if (depth_ >= MAX_JSON_DEPTH) {
            tooDeep_ = true;
            return false;
        }
        // Frames are kept between containers of the same depth so their vectors keep their room.
        if (depth_ == frames_.size()) frames_.emplace_back();
        // Indexed only after the possible growth above, which may move the frames. The flag is set
        // anew because a reused frame may have held the other kind of container.
        frames_[depth_++].isObject = isObject;
        return true;
    }

    bool add(Json value) {
        // With no container open, the value is the whole document.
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
        // Small objects are compared pair by pair, at most 120 comparisons for 16 names, which
        // avoids building a hash set.
        if (size <= 16) {
            for (auto i = map.begin() + 1; i != map.end(); ++i) {
                for (auto j = map.begin(); j != i; ++j) {
                    if (i->first == j->first) return true;
                }
            }
            return false;
        }
        // Holds views of the names in the map, which must stay unchanged while the set lives.
        std::unordered_set<std::string_view> seen;
        seen.reserve(size);
        for (const auto& [name, value] : map) {
            if (!seen.insert(name).second) return true;
        }
        return false;
    }

    static Json withoutDuplicateKeys(Json object) {
        Json result = Json::object();
        // The last value wins but keeps the place of the first: a:1, b:2, a:3 becomes a:3, b:2.
        for (auto& [name, value] : object.get_ref<Json::object_t&>()) result[name] = std::move(value);
        return result;
    }

    // Only the first depth_ frames are open; those beyond are empty ones kept for reuse.
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    Json root_;
};

// Length of the well-formed UTF-8 sequence at `p` (a byte of 0x80 or more), or 0 when it is ill-formed.
std::size_t sequenceLength(const unsigned char* p, std::size_t left) {
    const unsigned char lead = p[0];
    auto continues = [&](std::size_t i) { return (p[i] & 0xC0) == 0x80; };
    // Below 0xC2 are continuation bytes, which cannot lead, and the leads 0xC0 and 0xC1, which
    // could only form overlong sequences.
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return left >= 2 && continues(1) ? 2 : 0;
    if (lead < 0xF0) {
        // No overlong forms and no surrogates.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        // The remaining length is tested before the bytes are read, so a sequence cut off at the
        // end gives 0. ED A0 80 fails because A0 is above 9F: it would be a surrogate.
        return left >= 3 && p[1] >= low && p[1] <= high && continues(2) ? 3 : 0;
    }
    if (lead < 0xF5) {
        // No overlong forms and nothing beyond U+10FFFF.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && p[1] >= low && p[1] <= high && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

// Writes into the string's own storage through a pointer. The standard library's string members are compiled
// out of line in the WebAssembly build, so a call per character would cost more than the rest of the writing.
class Writer {
public:
    // Starts behind what the string already holds. From then on the string's size includes spare
    // room, and used_ alone is the true length.
    explicit Writer(std::string& out) : out_(out), used_(out.size()) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // Cuts off the spare room. The string is only correct to read once the Writer is gone.
    ~Writer() { out_.resize(used_); }

    // Room for `size` more characters; `commit` says how many were written.
    char* room(std::size_t size) {
        // At least doubling keeps the number of reallocations low. Growth may move the storage, so
        // a pointer from an earlier call must not be used after the next one.
        if (out_.size() - used_ < size) out_.resize(std::max(out_.size() * 2, used_ + size + 256));
        return out_.data() + used_;
    }
    // `end` must point into the room handed out last, since the length is measured from the
    // current start of the storage.
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }

    void put(char c) {
        *room(1) = c;
        ++used_;
    }
    void put(const char* text, std::size_t size) {
        std::memcpy(room(size), text, size);
        used_ += size;
    }
    void put(std::string_view text) { put(text.data(), text.size()); }

    void value(const Json& value);

private:
    void string(const std::string& text);
    bool wellFormedString(std::string_view text);
    template <typename Number>
    void integer(Number number) {
        // 24 characters are enough, as a 64-bit integer takes at most 20 including its sign.
        char* at = room(24);
        commit(std::to_chars(at, at + 24, number).ptr);
    }

    std::string& out_;
    std::size_t used_;
};

// The quoted, escaped text; false (nothing written) when the text is not well-formed UTF-8.
bool Writer::wellFormedString(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // At most six characters for each byte, and the quotes.
    char* const start = room(size * 6 + 2);
    char* at = start;
    *at++ = '"';
    std::size_t i = 0;
    while (i < size) {
        const unsigned char byte = bytes[i];
        if (byte >= 0x80) {
            const std::size_t length = sequenceLength(bytes + i, size - i);
            // Nothing has been committed yet, so used_ is unchanged and the half-written text is
            // simply overwritten.
            if (length == 0) return false;
            std::memcpy(at, bytes + i, length);
            at += length;
            i += length;
            continue;
        }
        ++i;
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            *at++ = static_cast<char>(byte);
            continue;
        }
        *at++ = '\\';
        switch (byte) {
            case '\b': *at++ = 'b'; break;
            case '\t': *at++ = 't'; break;
            case '\n': *at++ = 'n'; break;
            case '\f': *at++ = 'f'; break;
            case '\r': *at++ = 'r'; break;
            case '"': *at++ = '"'; break;
            case '\\': *at++ = '\\'; break;
            // Other control characters take the six-character form: byte 0x1f ends in 001f.
            default:
                *at++ = 'u';
                *at++ = '0';
                *at++ = '0';
                *at++ = hex[byte >> 4];
                *at++ = hex[byte & 0xF];
        }
    }
    *at++ = '"';
    commit(at);
    return true;
}

void Writer::string(const std::string& text) {
    // Ill-formed text is rare; Json::dump's own replacement rules are kept for it.
    if (!wellFormedString(text)) put(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Writer::value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            put("null");
            return;
        case Json::value_t::boolean:
            put(value.get<bool>() ? "true" : "false");
            return;
        case Json::value_t::number_integer:
            integer(value.get<Json::number_integer_t>());
            return;
        case Json::value_t::number_unsigned:
            integer(value.get<Json::number_unsigned_t>());
            return;
        case Json::value_t::number_float: {
            const double number = value.get<double>();
            // JSON has no notation for infinity or NaN.
            if (!std::isfinite(number)) {
                put("null");
                return;
            }
            // Json::dump's own shortest round-trip form, so that numbers read exactly as before.
            char* at = room(64);
            commit(nlohmann::detail::to_chars(at, at + 64, number));
            return;
        }
        case Json::value_t::string:
            string(value.get_ref<const std::string&>());
            return;
        case Json::value_t::array: {
            put('[');
            bool first = true;
            for (const Json& item : value.get_ref<const Json::array_t&>()) {
                if (!first) put(',');
                first = false;
                // The parameter hides the method of the same name, hence this->. The recursion
                // goes as deep as the value is nested.
                this->value(item);
            }
            put(']');
            return;
        }
        case Json::value_t::object: {
            put('{');
            bool first = true;
            for (const auto& [name, member] : value.get_ref<const Json::object_t&>()) {
                if (!first) put(',');
                first = false;
                string(name);
                put(':');
                this->value(member);
            }
            put('}');
            return;
        }
        default:
            // Binary and discarded values never occur in records; Json::dump decides their form.
            put(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

}  // namespace

void appendJsonText(std::string& out, const Json& value) {
    // The Writer ends with this function, so the string already has its final length when the
    // caller sees it.
    Writer writer(out);
    writer.value(value);
}

std::string jsonText(const Json& value) {
    std::string out;
    appendJsonText(out, value);
    return out;
}

// `tooDeep` may be null. Otherwise it is set on success and failure alike, and is true only when
// the depth limit stopped the parse.
std::optional<Json> parseJsonText(std::string_view text, bool* tooDeep) {
    Builder builder;
    // The final true demands that the whole text is one value, so trailing characters make it
    // fail.
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (tooDeep) *tooDeep = builder.tooDeep();
    if (!parsed) return std::nullopt;
    return builder.take();
}

}  // namespace arvelo
