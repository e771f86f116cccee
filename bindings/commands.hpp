#pragma once

// Helpers for writing commands: reading the held record and recording what a command changes in it.

#include <optional>
#include <string>
#include <string_view>

#include "dispatch.hpp"

namespace arvelo::bindings {

// The value under `key` of an object, or null (a missing record part reads as absent).
const json& memberOf(const json& object, std::string_view key);

// The place of the list item whose "id" is `id`, if any.
std::optional<std::size_t> indexWithId(const json& list, std::string_view id);

// Whether both are objects with the same keys in the same order.
bool sameKeys(const json& a, const json& b);

// Records the changes that turn the record `before` into `after`, by top-level part; a map of lists by key
// (`entries`) changes key by key while its keys stay the same, so that one month's change sends one month.
void recordDifferences(const json& before, const json& after, Changes& changes);

}  // namespace arvelo::bindings
