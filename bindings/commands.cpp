/*
 * Reads parts of the record that may be absent and turns two versions of a record into a list of
 * changes. The lookups answer null or nothing instead of throwing, so they can be chained over
 * missing parts. recordDifferences builds on memberOf and sameKeys and compares at most two levels
 * deep.
 */
#include "commands.hpp"

namespace arvelo::bindings {

const json& memberOf(const json& object, std::string_view key) {
    // A static null gives the returned reference something lasting to point to; otherwise it
    // points into `object`, which must outlive it.
    static const json none;
    if (!object.is_object()) return none;
    auto found = object.find(key);
    return found == object.end() ? none : *found;
}

std::optional<std::size_t> indexWithId(const json& list, std::string_view id) {
    if (!list.is_array() || id.empty()) return std::nullopt;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& item = memberOf(list[i], "id");
        if (item.is_string() && item.get_ref<const std::string&>() == id) return i;
    }
    return std::nullopt;
}

bool sameKeys(const json& a, const json& b) {
    if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
    auto left = a.begin();
    for (auto right = b.begin(); right != b.end(); ++left, ++right) {
        if (left.key() != right.key()) return false;
    }
    return true;
}

// If only the list for "2024-04" differs, the path is ["entries", "2024-04"]. If a month is added
// or dropped, the keys differ and the whole "entries" part is sent.
void recordDifferences(const json& before, const json& after, Changes& changes) {
    for (auto part = after.begin(); part != after.end(); ++part) {
        const json& old = memberOf(before, part.key());
        if (old == part.value()) continue;
        // Same keys in the same order: only the changed ones cross, and the page's key order stays the engine's.
        if (sameKeys(old, part.value())) {
            for (auto item = part.value().begin(); item != part.value().end(); ++item) {
                if (old[item.key()] != item.value()) changes.set(json::array({part.key(), item.key()}), item.value());
            }
        } else {
            changes.set(json::array({part.key()}), part.value());
        }
    }
    for (auto part = before.begin(); part != before.end(); ++part) {
        if (!after.contains(part.key())) changes.remove(json::array({part.key()}));
    }
}

}  // namespace arvelo::bindings
