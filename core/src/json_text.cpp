#include "arvelo/json_text.hpp"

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
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& value) override {
        frames_[depth_ - 1].pendingKey = std::move(value);
        return true;
    }
    bool end_object() override {
        Frame& frame = frames_[--depth_];
        Json object(Json::value_t::object);
        auto& map = object.get_ref<Json::object_t&>();
        map.reserve(frame.members.size());
        for (auto& [name, value] : frame.members) map.emplace_back(std::move(name), std::move(value));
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

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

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

    static Json withoutDuplicateKeys(Json object) {
        Json result = Json::object();
        for (auto& [name, value] : object.get_ref<Json::object_t&>()) result[name] = std::move(value);
        return result;
    }

    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    Json root_;
};

}  // namespace

std::optional<Json> parseJsonText(std::string_view text, bool* tooDeep) {
    Builder builder;
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (tooDeep) *tooDeep = builder.tooDeep();
    if (!parsed) return std::nullopt;
    return builder.take();
}

}  // namespace arvelo
