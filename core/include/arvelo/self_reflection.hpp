#pragma once

// The `selfReflection` sub-state: the professional's private reflections, bound to no child and no school
// year, and the pure rules over them: normal forms, order, completion, counts per scale value, the latest
// entry. Its only figures are counts.

#include <string>
#include <string_view>

#include "arvelo/ids.hpp"
#include "arvelo/self_reflection_catalogue.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

int currentSelfReflectionVersion(std::string_view type);
// A missing version (absent, null, "") means the type's current one.
Json selfReflectionItemsForType(std::string_view type, const Json& version = Json());
bool selfReflectionCanRender(std::string_view type, const Json& version = Json());
// Everything the page draws a questionnaire from: the type, its statements and both scales for one version.
Json selfReflectionQuestionnaire(std::string_view type, const Json& version = Json());
Json selfReflectionTypesToJson();

// YYYY-MM-DD (surrounding blanks allowed), a real day, the year from 1900 to 9999.
bool isValidSelfReflectionDate(const Json& date);

Json createEmptySelfReflectionState();
// `now` stamps entries stored without a creation time; `ids` gives missing and repeated ids new UUIDs.
std::optional<Json> normalizeSelfReflectionEntry(const Json& raw, IdSource& ids, const std::string& now);
Json normalizeSelfReflectionAnswers(std::string_view type, const Json& raw, const Json& version);
Json normalizeSelfReflectionState(const Json& raw, IdSource& ids, const std::string& now);

int compareSelfReflectionEntriesByDateDesc(const Json& left, const Json& right);
// {answered (both answers), partial (one of them), total}
Json selfReflectionCompletion(const Json& entry);
// {competence, importance}, each a count per scale value; {} when the entry cannot be rendered.
Json summarizeSelfReflectionEntry(const Json& entry);
// The newest validly dated entry of the type ("" matches any); null when there is none.
Json latestSelfReflectionEntry(const Json& entries, std::string_view type);
bool selfReflectionHasContent(const Json& entry);

}  // namespace arvelo
