/*
 * Looks up rows of the assignment catalogue and flattens a JSON entry into an EntryRecord, so that
 * the rules read fields instead of searching JSON. Names are found by a linear search and ids by
 * direct indexing, which a compile-time check on the catalogue's order backs. readEntryRecord
 * resolves assignment, minutes, range and the automatic mark in one go. The work and absence
 * predicates that take JSON build such a record and pass it to their EntryRecord overload, so both
 * forms share one rule.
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

// The id is used as the array index without a search or a bounds check, which holds only while row
// i carries id i.
const AssignmentInfo& infoOf(Assignment assignment) { return ASSIGNMENTS[static_cast<std::size_t>(assignment)]; }

std::optional<Assignment> assignmentIdOf(const Json& entry) {
    const AssignmentInfo* info = findAssignment(assignmentOf(entry));
    return info ? std::optional<Assignment>(info->id) : std::nullopt;
}

// The names are unique, so one comparison answers without a catalogue search.
bool hasAssignment(const Json& entry, Assignment assignment) { return assignmentOf(entry) == infoOf(assignment).name; }

// An unknown or empty name has no row to read, so whichever flag is asked for, the answer is
// false.
bool hasFlag(std::string_view name, bool AssignmentInfo::*flag) {
    const AssignmentInfo* info = findAssignment(name);
    return info && info->*flag;
}

// The view points into the string stored in the entry, so it must not outlive the entry or a
// change to that field.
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
// A row inserted in the wrong place would make infoOf return another assignment's flags; this
// turns that mistake into a build error.
constexpr bool catalogueInIdOrder() {
    for (std::size_t i = 0; i < ASSIGNMENTS.size(); ++i) {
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
// An empty optional equals neither id, so an unknown assignment is not a vacation day.
bool isVacationDay(std::optional<Assignment> a) {
    return a == Assignment::Vacation || a == Assignment::FlexibleVacation;
}
bool isDirectOrTraining(std::string_view a) {
    const AssignmentInfo* info = findAssignment(a);
    return info && (info->direct || info->training);
}

bool hasValidTimeRange(const Json& entry) { return timeRangeOf(entry).has_value(); }

// The record keeps a pointer to the entry, so the entry must stay alive and in place while the
// record is used. An entry that is no object yields a record with nothing but that pointer set.
EntryRecord readEntryRecord(const Json& entry) {
    EntryRecord record;
    record.source = &entry;
    if (!entry.is_object()) return record;
    // A shared null value takes the place of absent times, so the minute conversions below need no
    // null pointer checks.
    static const Json none;
    const Json* from = &none;
    const Json* to = &none;
    bool derived = false;
    // One pass over the fields: they are found by name, one comparison per stored key (the length picks it).
    for (const auto& [name, value] : entry.get_ref<const Json::object_t&>()) {
        const std::string_view key = name;
        // A new field belongs under the case equal to its key's length; under another number its
        // comparison can never succeed.
        switch (key.size()) {
            case 4:
                if (key == "date") {
                    if (value.is_string()) record.date = value.get_ref<const std::string&>();
                } else if (key == "from") {
                    from = &value;
                }
                break;
            case 10:
                if (key == "assignment" && value.is_string()) record.assignmentName = value.get_ref<const std::string&>();
                break;
            case 2:
                if (key == "to") to = &value;
                break;
            case 15:
                // Just the JSON boolean true counts; a number 1 or the text "true" leaves the mark
                // off.
                if (key == "scheduleDerived") derived = value == Json(true);
                break;
            case 13:
                if (key == "scheduleHours" && value.is_number() && std::isfinite(value.get<double>())) {
                    record.scheduleHours = value.get<double>();
                }
                break;
            case 22:
                if (key == "excludedFromAccounting") record.excluded = value == Json(true);
                break;
            case 25:
                if (key == "accountingExclusionReason" && value.is_string()) {
                    record.exclusionReason = value.get_ref<const std::string&>();
                }
                break;
            case 5:
                if (key == "hours") record.hours = finiteNumber(value);
                break;
            default: break;
        }
    }
    // Derived values wait until the loop is over, because the fields may be stored in any order.
    if (const AssignmentInfo* info = findAssignment(record.assignmentName)) record.assignment = info->id;
    record.fromMinutes = timeToMinutes(*from);
    record.toMinutes = timeToMinutes(*to);
    record.range = timeRange(record.fromMinutes, record.toMinutes);
    record.timesUnset = isNotSet(*from) && isNotSet(*to);
    // The presence of scheduleHours is tested, not its size, so a stored 0 still makes a school
    // assistance entry automatic.
    record.automatic = record.assignment == Assignment::SchoolAssistance && (derived || record.scheduleHours);
    return record;
}

std::vector<EntryRecord> readEntryRecords(const Json& list) {
    std::vector<EntryRecord> records;
    if (!list.is_array()) return records;
    records.reserve(list.size());
    // Records point at the elements of the list, so the list must not be resized or freed before
    // them.
    for (const Json& entry : list) records.push_back(readEntryRecord(entry));
    return records;
}

bool entryProvidesWorkEvidence(const EntryRecord& entry) {
    if (entry.has(&AssignmentInfo::timeRequired)) return entry.range.has_value();
    // A class trip counts with no times at all or with a usable range. One with a time set but no
    // range does not.
    if (entry.assignment == Assignment::ClassTrip) return entry.timesUnset || entry.range;
    return entry.assignment == Assignment::Overnight;
}
bool entryProvidesWorkEvidence(const Json& entry) { return entryProvidesWorkEvidence(readEntryRecord(entry)); }

bool isWorkerFullDayAbsence(const EntryRecord& entry) {
    return entry.has(&AssignmentInfo::absence) || entry.has(&AssignmentInfo::workerSick);
}
bool isWorkerFullDayAbsence(const Json& entry) { return isWorkerFullDayAbsence(readEntryRecord(entry)); }

bool isActualWorkEntry(const EntryRecord& entry) {
    // Exclusion and absences are ruled out first, since an absence entry may carry times that
    // would otherwise pass as evidence.
    if (entry.assignmentName.empty() || entry.excluded) return false;
    if (isWorkerFullDayAbsence(entry) || entry.has(&AssignmentInfo::studentAbsence)) return false;
    return entryProvidesWorkEvidence(entry);
}
bool isActualWorkEntry(const Json& computedEntry) { return isActualWorkEntry(readEntryRecord(computedEntry)); }

bool isAutomaticScheduleEntry(const Json& entry) { return readEntryRecord(entry).automatic; }

}  // namespace arvelo
