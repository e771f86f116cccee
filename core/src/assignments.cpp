#include "arvelo/assignments.hpp"

#include <cmath>

#include "arvelo/dates.hpp"

namespace arvelo {

const AssignmentInfo* findAssignment(std::string_view name) {
    for (const auto& info : ASSIGNMENTS) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

std::string_view assignmentOf(const Json& entry) {
    const Json& value = member(entry, "assignment");
    return value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : std::string_view();
}

std::vector<std::string_view> assignmentsWhere(bool AssignmentInfo::*flag) {
    std::vector<std::string_view> names;
    for (const auto& info : ASSIGNMENTS) {
        if (info.*flag) names.push_back(info.name);
    }
    return names;
}

namespace {
bool has(std::string_view name, bool AssignmentInfo::*flag) {
    const AssignmentInfo* info = findAssignment(name);
    return info && info->*flag;
}
}  // namespace

bool isOwnChildSick(std::string_view a) { return a == "eigenes Kind krank" || a == "Kind krank"; }
bool isClassTripAssignment(std::string_view a) { return has(a, &AssignmentInfo::classTrip); }
bool requiresActualTime(std::string_view a) { return has(a, &AssignmentInfo::timeRequired); }
bool isStudentAbsence(std::string_view a) { return has(a, &AssignmentInfo::studentAbsence); }
bool isPaidAbsence(std::string_view a) { return has(a, &AssignmentInfo::absence); }
bool isExclusiveTwelveHourAssignment(std::string_view a) { return a == "Klassenfahrt" || a == "Übernachtung"; }

bool hasValidTimeRange(const Json& entry) { return timeRangeOf(entry).has_value(); }

bool entryProvidesWorkEvidence(const Json& entry) {
    std::string_view assignment = assignmentOf(entry);
    if (requiresActualTime(assignment)) return hasValidTimeRange(entry);
    if (assignment == "Klassenfahrt") {
        return (isNotSet(member(entry, "from")) && isNotSet(member(entry, "to"))) || hasValidTimeRange(entry);
    }
    return assignment == "Übernachtung";
}

bool isWorkerFullDayAbsence(const Json& entry) {
    std::string_view assignment = assignmentOf(entry);
    return has(assignment, &AssignmentInfo::absence) || has(assignment, &AssignmentInfo::workerSick);
}

bool isActualWorkEntry(const Json& computedEntry) {
    std::string_view assignment = assignmentOf(computedEntry);
    if (assignment.empty()) return false;
    if (member(computedEntry, "excludedFromAccounting") == Json(true)) return false;
    if (isWorkerFullDayAbsence(computedEntry) || isStudentAbsence(assignment)) return false;
    return entryProvidesWorkEvidence(computedEntry);
}

bool isAutomaticScheduleEntry(const Json& entry) {
    if (assignmentOf(entry) != SCHOOL_ASSISTANCE) return false;
    if (member(entry, "scheduleDerived") == Json(true)) return true;
    const Json& hours = member(entry, "scheduleHours");
    return hours.is_number() && std::isfinite(hours.get<double>());
}

}  // namespace arvelo
