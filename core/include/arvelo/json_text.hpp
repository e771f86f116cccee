#pragma once

// Reading JSON text into the insertion-ordered records of the engine, fast enough for a whole state record
// on every unlock. Same result as Json::parse: keys keep their order, and of duplicate keys the last value
// wins at the first key's place (as the page's JSON.parse does).

#include <cstddef>
#include <optional>
#include <string_view>

#include "arvelo/values.hpp"

namespace arvelo {

// Records nest far less deep; deeper text is refused, since copying or writing such a value recurses once
// per level and would exhaust the stack.
inline constexpr std::size_t MAX_JSON_DEPTH = 256;

// Nothing when the text is not one valid JSON value, or nests deeper than MAX_JSON_DEPTH (then `tooDeep`,
// when given, is set).
std::optional<Json> parseJsonText(std::string_view text, bool* tooDeep = nullptr);

}  // namespace arvelo
