#pragma once

// Reading JSON text into the insertion-ordered records of the engine, fast enough for a whole state record
// on every unlock. Same result as Json::parse: keys keep their order, and of duplicate keys the last value
// wins at the first key's place (as the page's JSON.parse does).

#include <optional>
#include <string_view>

#include "arvelo/values.hpp"

namespace arvelo {

// Nothing when the text is not one valid JSON value.
std::optional<Json> parseJsonText(std::string_view text);

}  // namespace arvelo
