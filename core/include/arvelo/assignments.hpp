#pragma once

// The fixed catalogue of assignments ("Zuordnung") and the category lists that steer every calculation.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "arvelo/dates.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// The catalogue's assignments. Rules compare these, never names; the name is read once per entry.
enum class Assignment : unsigned char {
    SchoolAssistance,      // "Schulassistenz"
    Vacation,              // "Urlaub"
    FlexibleVacation,      // "Urlaub flexibel"
    RegenerationDay,       // "Regenerationstag"
    SpecialLeave,          // "Sonderurlaub"
    Sick,                  // "Krank"
    OwnChildSick,          // "eigenes Kind krank"
    ChildSick,             // "Kind krank"
    StudentSick,           // "Schüler krank"
    StudentAbsent,         // "SbA"
    AvailableHours,        // "Verfügungsstd./Transferz."
    SchoolEvent,           // "Schulveranstaltung"
    Hpg,                   // "HPG"
    Training,              // "Fortbildung"
    ServiceMeeting,        // "DB"
    TravelTime,            // "Fahrzeiten"
    Other,                 // "Sonstiges"
    Substitution,          // "Vertretung"
    SchoolDeviation,       // "Abw. Schul-Schülerbedingt"
    AssistantDeviation,    // "Abweichung IA-bedingt"
    ClassTrip,             // "Klassenfahrt"
    ClassTripDeparture,    // "Klassenfahrt Abreise"
    Overnight,             // "Übernachtung"
};

struct AssignmentInfo {
    Assignment id;
    std::string_view name;
    bool absence;           // paid absence credited with the daily contract hours
    bool workerSick;        // the worker or the worker's own child is sick
    bool studentAbsence;    // the supervised child is absent
    bool direct;            // further work credited on top of the plan
    bool planReplacing;     // actual time replaces the plan
    bool timeRequired;      // needs a complete valid time pair
    bool schoolRelated;     // work with the child or in its place
    bool planExtending;     // actual time that stretches the planned school day
    bool noAutomaticBreak;  // never receives an automatic break
    bool classTrip;         // exempt from the 06:00-19:00 frame
    bool training;          // further work credited on its own line, beside the direct work
    bool twelveHourDay;     // a whole day of up to 12 hours: the date carries no "Schulassistenz"
    bool clearsTime;        // choosing it clears the entry's time pair
    bool clearsSchoolTime;  // choosing it instead of "Schulassistenz" clears the time pair
};

// clang-format off
inline constexpr std::array<AssignmentInfo, 23> ASSIGNMENTS = {{
    //  id                              name                          A      K      SA     D      PR     T      SR     PE     NB     CT     TR     12     CL     CS
    {Assignment::SchoolAssistance,   "Schulassistenz",             false, false, false, false, false, true,  true,  false, false, false, false, false, false, false},
    {Assignment::Vacation,           "Urlaub",                     true,  false, false, false, false, false, false, false, false, false, false, false, true,  false},
    {Assignment::FlexibleVacation,   "Urlaub flexibel",            true,  false, false, false, false, false, false, false, false, false, false, false, true,  false},
    {Assignment::RegenerationDay,    "Regenerationstag",           true,  false, false, false, false, false, false, false, false, false, false, false, true,  false},
    {Assignment::SpecialLeave,       "Sonderurlaub",               true,  false, false, false, false, false, false, false, false, false, false, false, true,  false},
    {Assignment::Sick,               "Krank",                      false, true,  false, false, false, false, false, false, false, false, false, false, true,  false},
    {Assignment::OwnChildSick,       "eigenes Kind krank",         false, true,  false, false, false, false, false, false, false, false, false, false, true,  false},
    {Assignment::ChildSick,          "Kind krank",                 false, true,  false, false, false, false, false, false, false, false, false, false, true,  false},
    {Assignment::StudentSick,        "Schüler krank",              false, false, true,  false, false, false, false, false, false, false, false, false, true,  false},
    {Assignment::StudentAbsent,      "SbA",                        false, false, true,  false, false, false, false, false, false, false, false, false, true,  false},
    {Assignment::AvailableHours,     "Verfügungsstd./Transferz.",  false, false, false, true,  false, true,  false, false, false, false, false, false, false, true },
    {Assignment::SchoolEvent,        "Schulveranstaltung",         false, false, false, true,  false, true,  false, false, false, false, false, false, false, true },
    {Assignment::Hpg,                "HPG",                        false, false, false, true,  false, true,  false, false, false, false, false, false, false, true },
    {Assignment::Training,           "Fortbildung",                false, false, false, false, false, true,  false, false, false, false, true,  false, false, true },
    {Assignment::ServiceMeeting,     "DB",                         false, false, false, true,  false, true,  false, false, false, false, false, false, false, true },
    {Assignment::TravelTime,         "Fahrzeiten",                 false, false, false, true,  false, true,  false, false, false, false, false, false, false, true },
    {Assignment::Other,              "Sonstiges",                  false, false, false, true,  false, true,  false, false, false, false, false, false, false, true },
    {Assignment::Substitution,       "Vertretung",                 false, false, false, false, false, true,  true,  false, false, false, false, false, false, false},
    {Assignment::SchoolDeviation,    "Abw. Schul-Schülerbedingt",  false, false, false, false, false, true,  true,  true,  false, false, false, false, false, false},
    {Assignment::AssistantDeviation, "Abweichung IA-bedingt",      false, false, false, false, true,  true,  false, false, false, false, false, false, false, true },
    {Assignment::ClassTrip,          "Klassenfahrt",               false, false, false, false, true,  false, false, false, true,  true,  false, true,  true,  false},
    {Assignment::ClassTripDeparture, "Klassenfahrt Abreise",       false, false, false, false, true,  true,  false, false, true,  true,  false, false, false, true },
    {Assignment::Overnight,          "Übernachtung",               false, false, false, false, true,  false, false, false, true,  true,  false, true,  true,  false},
}};
// clang-format on

inline constexpr std::string_view SCHOOL_ASSISTANCE = "Schulassistenz";

const AssignmentInfo* findAssignment(std::string_view name);
const AssignmentInfo& infoOf(Assignment assignment);
std::string_view assignmentOf(const Json& entry);  // "" when absent or not text
// The catalogue's assignment of an entry; nothing for none, an unknown name or no text.
std::optional<Assignment> assignmentIdOf(const Json& entry);
// Whether the entry's assignment is `assignment`.
bool hasAssignment(const Json& entry, Assignment assignment);
// The catalogue's flag of a name; an unknown name has none.
bool hasFlag(std::string_view name, bool AssignmentInfo::*flag);

// The category lists by their names, in catalogue order.
std::vector<std::string_view> assignmentsWhere(bool AssignmentInfo::*flag);
inline std::vector<std::string_view> ABSENCE_ASSIGNMENTS() { return assignmentsWhere(&AssignmentInfo::absence); }
inline std::vector<std::string_view> STUDENT_ABSENCE_ASSIGNMENTS() {
    return assignmentsWhere(&AssignmentInfo::studentAbsence);
}
inline std::vector<std::string_view> DIRECT_ASSIGNMENTS() { return assignmentsWhere(&AssignmentInfo::direct); }
inline std::vector<std::string_view> PLAN_REPLACING_ASSIGNMENTS() {
    return assignmentsWhere(&AssignmentInfo::planReplacing);
}
inline std::vector<std::string_view> TIME_REQUIRED_ASSIGNMENTS() {
    return assignmentsWhere(&AssignmentInfo::timeRequired);
}
inline std::vector<std::string_view> SCHOOL_RELATED_ASSIGNMENTS() {
    return assignmentsWhere(&AssignmentInfo::schoolRelated);
}
inline std::vector<std::string_view> PLAN_EXTENDING_ASSIGNMENTS() {
    return assignmentsWhere(&AssignmentInfo::planExtending);
}

bool isOwnChildSick(std::string_view assignment);
bool isClassTripAssignment(std::string_view assignment);
bool requiresActualTime(std::string_view assignment);
bool isStudentAbsence(std::string_view assignment);
// Vacation and the other absences credited with the daily contract hours.
bool isPaidAbsence(std::string_view assignment);
// "Klassenfahrt" and "Übernachtung": a date carrying one of them carries no "Schulassistenz".
bool isExclusiveTwelveHourAssignment(std::string_view assignment);
// "Urlaub" and "Urlaub flexibel": a vacation day, given back when the same date also carries "Krank".
bool isVacationDay(std::optional<Assignment> assignment);
// An entry as the rules read it: its fields read once from the record, which it points into and which must
// outlive it and stay unchanged. `excluded` and `hours` are those of a computed entry.
struct EntryRecord {
    const Json* source = nullptr;
    std::string_view date;                 // "" when absent or not text
    std::string_view assignmentName;       // "" when absent or not text
    std::optional<Assignment> assignment;  // nothing for none or an unknown name
    std::optional<int> fromMinutes;        // `from` as a valid "HH:MM"
    std::optional<int> toMinutes;          // `to` as a valid "HH:MM"
    std::optional<Interval> range;         // a valid time pair
    bool timesUnset = true;                // neither `from` nor `to` is set
    bool automatic = false;                // a "Schulassistenz" entry bound to the timetable
    std::optional<double> scheduleHours;   // the plan hours it was bound with, when a finite number
    bool excluded = false;
    std::string_view exclusionReason;  // `accountingExclusionReason`; "" when absent or not text
    double hours = 0;

    bool has(bool AssignmentInfo::*flag) const { return assignment && infoOf(*assignment).*flag; }
    int grossMinutes() const { return range ? range->end - range->start : 0; }
};
EntryRecord readEntryRecord(const Json& entry);
// The records of a list's entries, in its order; none for a non-list.
std::vector<EntryRecord> readEntryRecords(const Json& list);
inline bool hasAssignment(const EntryRecord& entry, Assignment assignment) { return entry.assignment == assignment; }

// Whether any of the day's entries is "Krank".
template <typename Entries>
bool hasSickEntry(const Entries& dayEntries) {
    for (const auto& entry : dayEntries) {
        if (hasAssignment(entry, Assignment::Sick)) return true;
    }
    return false;
}
// Direct work or "Fortbildung": further work beside the plan.
bool isDirectOrTraining(std::string_view assignment);

// Derived classes of an entry record.
bool hasValidTimeRange(const Json& entry);
bool entryProvidesWorkEvidence(const EntryRecord& entry);
bool entryProvidesWorkEvidence(const Json& entry);
bool isWorkerFullDayAbsence(const EntryRecord& entry);
bool isWorkerFullDayAbsence(const Json& entry);
// For a computed entry: reads its `excludedFromAccounting` flag.
bool isActualWorkEntry(const EntryRecord& computedEntry);
bool isActualWorkEntry(const Json& computedEntry);
bool isAutomaticScheduleEntry(const Json& entry);

}  // namespace arvelo
