#pragma once

// Reading JSON text into the insertion-ordered records of the engine and writing it back, fast enough for a
// whole state record on every unlock and every answer. Same result as Json::parse: keys keep their order, and
// of duplicate keys the last value wins at the first key's place (as the page's JSON.parse does).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "arvelo/values.hpp"

namespace arvelo {

// Records nest far less deep; deeper text is refused, since copying or writing such a value recurses once
// per level and would exhaust the stack.
inline constexpr std::size_t MAX_JSON_DEPTH = 256;

// Nothing when the text is not one valid JSON value, or nests deeper than MAX_JSON_DEPTH (then `tooDeep`,
// when given, is set).
std::optional<Json> parseJsonText(std::string_view text, bool* tooDeep = nullptr);

// The value as compact JSON text appended to `out`: the same bytes as Json::dump without indentation, with
// non-ASCII text kept as it is and ill-formed UTF-8 replaced by U+FFFD.
void appendJsonText(std::string& out, const Json& value);
std::string jsonText(const Json& value);

}  // namespace arvelo
