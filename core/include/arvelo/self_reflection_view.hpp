#pragma once

// What the self-reflection workspace, its export card and its printout draw, and its draft rules: the type
// cards with the latest validly dated reflection, every entry with its texts, summary bars and statement rows,
// a new draft, and turning a draft into a stored reflection.

#include <string>
#include <string_view>

#include "arvelo/ids.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// `exportType` is the export card's choice ("all" or a type key; anything else reads as "all").
Json selfReflectionWorkspaceFigures(const Json& state, std::string_view exportType = "all");

// The record's reflections in normal form, or null when they are in it already.
Json normalizedStateSelfReflection(const Json& state, IdSource& ids, const std::string& now);

// A new reflection of the type (an unknown key gives "fachkraefte"), dated `today`.
Json newSelfReflectionDraft(std::string_view type, std::string_view today, const std::string& now);

// Saving a draft: {ok: true, selfReflection, entryId} with the new sub-state, or {ok: false, error}.
Json saveSelfReflectionDraft(const Json& state, const Json& draft, std::string_view editedId, IdSource& ids,
                             const std::string& now);

}  // namespace arvelo
