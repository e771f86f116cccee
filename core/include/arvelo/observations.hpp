#pragma once

// The `observations` sub-state: every saved observation of every school year and person, and the pure rules
// over it: normal forms, order, school year and month of a date, completion, counts per scale value, the
// latest entry, and the persons observations are filed under. It interprets nothing; its only figures are counts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arvelo/ids.hpp"
#include "arvelo/observation_catalogue.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// The answer fields of a type in stored order, each with its scale (none for the note).
std::vector<AnswerField> observationAnswerFields(std::string_view type);

// Catalogue lookups. A missing version (absent, null, "") means the type's current one.
int currentQuestionnaireVersion(std::string_view type);
Json observationItemsForType(std::string_view type, const Json& version = Json());
bool questionnaireCanRender(std::string_view type, const Json& version = Json());
Json observationItemsForEntry(const Json& entry);
// "{count} Beobachtungsfragen" (T1), "{count} Umweltfaktoren" (T3), else "{count} Fragen"; the count defaults
// to the item count of the type's current version.
std::string observationItemCountLabel(std::string_view type, std::optional<long long> count = std::nullopt);
// T1 and T2: the item's help record; T3: its dimension's text; null when there is none. The item is a
// catalogue record or an item id.
Json observationHelpForItem(std::string_view type, const Json& item);
// Everything the page draws a questionnaire from: the type, its items, scales and help for one version.
Json observationQuestionnaire(std::string_view type, const Json& version = Json());
Json observationTypesToJson();

// A real Gregorian day written YYYY-MM-DD (surrounding blanks allowed).
bool isValidObservationDate(const Json& date);
// A school year given as an integral number or a text reading as one; none and "" are not.
std::optional<int> integerLikeYear(const Json& value);

std::optional<int> schoolYearForObservationDate(const Json& date);
// The month key of the date within school year `schoolYearStart` ("august" .. "august2"), or "".
std::string observationMonthKeyForDate(const Json& date, const Json& schoolYearStart);
bool observationDateInSchoolYear(const Json& date, const Json& schoolYearStart);
// `today` (the local date) when it lies in the school year, else "".
std::string defaultObservationDateForSchoolYear(const Json& schoolYearStart, std::string_view today);
// T1: the date's month key (in the given school year, or in its own when none is given), else the fallback;
// other types: the fallback.
std::string observationPeriodForSchoolYear(std::string_view type, const Json& date, const Json& schoolYearStart,
                                           const Json& fallback);
// "missing", "invalid-date", "inconsistent" or "consistent", computed afresh.
std::string observationSchoolYearStatus(const Json& entry);

Json createEmptyObservationsState();
// `options` may hold `students` (the profile's list) and `schoolYearStart` (the current school year).
// `now` stamps entries stored without a creation time; `ids` gives missing and repeated ids new UUIDs.
std::optional<Json> normalizeObservationEntry(const Json& raw, const Json& options, IdSource& ids,
                                              const std::string& now);
Json normalizeObservationAnswers(std::string_view type, const Json& raw, const Json& version);
Json normalizeObservationsState(const Json& raw, const Json& options, IdSource& ids, const std::string& now);
// As normalizeObservationsState, and the active person is one of the person options (a master-data child
// without any entry included), else the first option.
Json normalizeObservationsForProfile(const Json& raw, const Json& students, const Json& schoolYearStart,
                                     IdSource& ids, const std::string& now);

int compareObservationEntriesByDateDesc(const Json& left, const Json& right);
// {answered, total}
Json observationCompletion(const Json& entry);
// Counts per scale value; {} when the entry's questionnaire cannot be rendered.
Json summarizeObservationEntry(const Json& entry);
// The newest validly dated entry of that type and person ("" matches any); null when there is none.
Json latestObservation(const Json& entries, std::string_view type, std::string_view personId);
bool observationHasContent(const Json& entry);
// The master-data children, then persons who left master data but have entries (of that school year when given).
Json observationStudentOptions(const Json& entries, const Json& students, const Json& schoolYearStart = Json());
std::string observationStudentLabel(std::string_view personId, const Json& entries, const Json& students);

}  // namespace arvelo
