/*
 * Answers questions about an entry's assignment by finding its name in the ASSIGNMENTS catalogue
 * and reading the flags or id stored there. A name that is missing, not a string or not in the
 * catalogue matches no record, so the flag checks answer false. The entry checks at the end build
 * on these lookups to decide whether an entry is evidence of work, an absence or part of the
 * automatic schedule.
 */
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

// Uses the enum value as an array index without a search, which holds only while the catalogue
// order matches the ids; the static_assert below enforces that.
const AssignmentInfo& infoOf(Assignment assignment) { return ASSIGNMENTS[static_cast<std::size_t>(assignment)]; }

std::optional<Assignment> assignmentIdOf(const Json& entry) {
    const AssignmentInfo* info = findAssignment(assignmentOf(entry));
    return info ? std::optional<Assignment>(info->id) : std::nullopt;
}

// The names are unique, so one comparison answers without a catalogue search.
bool hasAssignment(const Json& entry, Assignment assignment) { return assignmentOf(entry) == infoOf(assignment).name; }

// The member pointer selects which flag to read, so one lookup serves all the predicates built on
// it.
bool hasFlag(std::string_view name, bool AssignmentInfo::*flag) {
    const AssignmentInfo* info = findAssignment(name);
    return info && info->*flag;
}

// The returned view points into the entry's own string, so it must not be kept after the entry is
// changed or destroyed.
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
constexpr bool catalogueInIdOrder() {
    for (std::size_t i = 0; i < ASSIGNMENTS.size(); ++i) {
        // Swapping the first two records would put id 1 at index 0 and stop the build.
        if (static_cast<std::size_t>(ASSIGNMENTS[i].id) != i) return false;
    }
    return true;
}
static_assert(catalogueInIdOrder(), "the catalogue is indexed by its ids");
}  // namespace

bool isOwnChildSick(std::string_view a) {
    const AssignmentInfo* info = findAssignment(a);
    return info && (info->id == Assignment::OwnChildSick || info->id == Assignment::ChildSick);
}
bool isClassTripAssignment(std::string_view a) { return hasFlag(a, &AssignmentInfo::classTrip); }
bool requiresActualTime(std::string_view a) { return hasFlag(a, &AssignmentInfo::timeRequired); }
bool isStudentAbsence(std::string_view a) { return hasFlag(a, &AssignmentInfo::studentAbsence); }
bool isPaidAbsence(std::string_view a) { return hasFlag(a, &AssignmentInfo::absence); }
bool isExclusiveTwelveHourAssignment(std::string_view a) { return hasFlag(a, &AssignmentInfo::twelveHourDay); }
// An empty optional equals neither value, so an unknown assignment is no vacation day.
bool isVacationDay(std::optional<Assignment> a) {
    return a == Assignment::Vacation || a == Assignment::FlexibleVacation;
}
bool isDirectOrTraining(std::string_view a) {
    const AssignmentInfo* info = findAssignment(a);
    return info && (info->direct || info->training);
}

bool hasValidTimeRange(const Json& entry) { return timeRangeOf(entry).has_value(); }

bool entryProvidesWorkEvidence(const Json& entry) {
    std::string_view assignment = assignmentOf(entry);
    if (requiresActualTime(assignment)) return hasValidTimeRange(entry);
    const AssignmentInfo* info = findAssignment(assignment);
    if (!info) return false;
    if (info->id == Assignment::ClassTrip) {
        // A class trip counts with both times unset or with a valid range; a start without an end
        // matches neither case.
        return (isNotSet(member(entry, "from")) && isNotSet(member(entry, "to"))) || hasValidTimeRange(entry);
    }
    return info->id == Assignment::Overnight;
}

bool isWorkerFullDayAbsence(const Json& entry) {
    std::string_view assignment = assignmentOf(entry);
    return hasFlag(assignment, &AssignmentInfo::absence) || hasFlag(assignment, &AssignmentInfo::workerSick);
}

bool isActualWorkEntry(const Json& computedEntry) {
    std::string_view assignment = assignmentOf(computedEntry);
    if (assignment.empty()) return false;
    // Only a JSON boolean true excludes the entry; the number 1 or the text "true" does not.
    if (member(computedEntry, "excludedFromAccounting") == Json(true)) return false;
    if (isWorkerFullDayAbsence(computedEntry) || isStudentAbsence(assignment)) return false;
    return entryProvidesWorkEvidence(computedEntry);
}

bool isAutomaticScheduleEntry(const Json& entry) {
    if (assignmentOf(entry) != SCHOOL_ASSISTANCE) return false;
    if (member(entry, "scheduleDerived") == Json(true)) return true;
    const Json& hours = member(entry, "scheduleHours");
    // Zero hours still mark the entry as automatic, since the test is for a finite number, not a
    // positive one.
    return hours.is_number() && std::isfinite(hours.get<double>());
}

}  // namespace arvelo
