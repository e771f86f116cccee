#pragma once

// What the observation workspace, its export card and its printout draw, and the workspace's draft rules:
// the scope (one person, the selected school year), the texts of an entry, a new draft, the period after a
// date change, and turning a draft into a stored entry.

#include <string>
#include <string_view>

#include "arvelo/ids.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// The person options of the school year, the current person (the stored active one when it is an option,
// else the first), the type cards and the scope's entries with every text they show. `personId` names another
// person (the export card); null means the current one.
Json observationWorkspaceFigures(const Json& state, const Json& personId = Json());

// The record's observations in the workspace's normal form, or null when they are in it already.
Json normalizedStateObservations(const Json& state, IdSource& ids, const std::string& now);

// A new draft of the type for the person; dated today when today lies in the school year, its period by the
// type's default (T1 without a date: the month selected in the month view).
Json newObservationDraft(const Json& state, std::string_view type, std::string_view personId, std::string_view activeMonth,
                         std::string_view today);

// The draft's period after its date changed.
std::string observationPeriodAfterDateChange(std::string_view type, const Json& period, const Json& date,
                                             const Json& schoolYearStart);

// Saving a draft: {ok: true, observations, entryId} with the new sub-state, or {ok: false, error} (an empty
// error when the draft simply holds no answer or no person).
Json saveObservationDraft(const Json& state, const Json& draft, std::string_view editedId, std::string_view personId,
                          IdSource& ids, const std::string& now);

}  // namespace arvelo
