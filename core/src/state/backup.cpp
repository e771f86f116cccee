/*
 * Tests a stored state for two things that stop it from being imported: a school year outside the
 * supported list, and student ids that occur twice while other data points at them. The two checks
 * are independent, only read the state, and each return a German message, or an empty string when
 * they find nothing. The id check treats the current record and each archived year separately, so
 * the same id in two different years is no conflict.
 */
#include "arvelo/backup.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "arvelo/calendar.hpp"
#include "arvelo/numbers.hpp"

namespace arvelo {
namespace {

// 2025 gives "2025/2026". The sum is done in long long because adding 1 to the largest int would
// overflow.
std::string yearText(int year) { return std::to_string(year) + "/" + std::to_string(static_cast<long long>(year) + 1); }

std::string trimmedId(const Json& value) { return value.is_string() ? trim(value.get<std::string>()) : std::string(); }

void addReference(std::set<std::string>& references, const Json& value) {
    std::string id = trimmedId(value);
    if (!id.empty()) references.insert(std::move(id));
}

void addChildReferences(std::set<std::string>& references, const Json& periods) {
    for (const auto& period : listOf(periods)) {
        for (const auto& child : listOf(member(period, "children"))) addReference(references, member(child, "studentId"));
    }
}

// A repeated id only counts when something refers to it, because the reference then no longer
// tells which student is meant. Ids are compared trimmed, so "a" and "a " are the same, and empty
// or non-text ids are ignored.
bool referencesDuplicate(const Json& record) {
    std::map<std::string, int> counts;
    for (const auto& student : listOf(member(member(record, "profile"), "students"))) {
        std::string id = trimmedId(member(student, "id"));
        if (!id.empty()) counts[id] += 1;
    }
    std::set<std::string> duplicated;
    for (const auto& [id, count] : counts) {
        if (count > 1) duplicated.insert(id);
    }
    if (duplicated.empty()) return false;

    std::set<std::string> references;
    const Json& observations = member(record, "observations");
    addReference(references, member(observations, "activeStudentId"));
    for (const auto& entry : listOf(member(observations, "entries"))) addReference(references, member(entry, "studentId"));
    addChildReferences(references, member(record, "schedulePeriods"));
    const Json& history = member(record, "scheduleHistory");
    if (history.is_object()) {
        for (const auto& [year, periods] : history.items()) addChildReferences(references, periods);
    }
    return std::any_of(duplicated.begin(), duplicated.end(), [&](const std::string& id) { return references.count(id) > 0; });
}

}  // namespace

std::string unsupportedBackupSchoolYear(const Json& state) {
    const Json& start = member(state, "schoolYearStart");
    const auto number = toNumber(start);
    // A whole number no int holds is no year either.
    const auto year = number && std::floor(*number) == *number ? toInteger<int>(*number) : std::nullopt;
    Json candidates = listOf(member(state, "enabledSchoolYears"));
    // The year joins the candidates so that normalizeEnabledSchoolYears judges it even when the
    // backup does not list it as enabled.
    if (year) candidates.push_back(*year);
    const std::vector<int> supported = normalizeEnabledSchoolYears(candidates);
    if (year && std::find(supported.begin(), supported.end(), *year) != supported.end()) return "";
    std::string list;
    for (int each : supported) list += (list.empty() ? "" : ", ") + yearText(each);
    return "Schuljahr " + (year ? yearText(*year) : std::string("unbekannt")) +
           " wird noch nicht unterstützt. Unterstützt sind " + list + ".";
}

std::string unsafeReferencedDuplicateIds(const Json& state) {
    bool unsafe = referencesDuplicate(state);
    const Json& archive = member(state, "schoolYearData");
    if (archive.is_object()) {
        for (const auto& [year, payload] : archive.items()) unsafe = unsafe || referencesDuplicate(payload);
    }
    return unsafe ? "Das Backup enthält widersprüchliche interne Kennungen und kann nicht sicher importiert werden." : "";
}

}  // namespace arvelo
