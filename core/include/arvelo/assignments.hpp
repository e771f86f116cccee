#pragma once

// The fixed catalogue of assignments ("Zuordnung") and the category lists that steer every calculation.

#include <array>
#include <string_view>
#include <vector>

#include "arvelo/values.hpp"

namespace arvelo {

struct AssignmentInfo {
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
};

// clang-format off
inline constexpr std::array<AssignmentInfo, 23> ASSIGNMENTS = {{
    //  name                          A      K      SA     D      PR     T      SR     PE     NB     CT
    {"Schulassistenz",             false, false, false, false, false, true,  true,  false, false, false},
    {"Urlaub",                     true,  false, false, false, false, false, false, false, false, false},
    {"Urlaub flexibel",            true,  false, false, false, false, false, false, false, false, false},
    {"Regenerationstag",           true,  false, false, false, false, false, false, false, false, false},
    {"Sonderurlaub",               true,  false, false, false, false, false, false, false, false, false},
    {"Krank",                      false, true,  false, false, false, false, false, false, false, false},
    {"eigenes Kind krank",         false, true,  false, false, false, false, false, false, false, false},
    {"Kind krank",                 false, true,  false, false, false, false, false, false, false, false},
    {"Schüler krank",              false, false, true,  false, false, false, false, false, false, false},
    {"SbA",                        false, false, true,  false, false, false, false, false, false, false},
    {"Verfügungsstd./Transferz.",  false, false, false, true,  false, true,  false, false, false, false},
    {"Schulveranstaltung",         false, false, false, true,  false, true,  false, false, false, false},
    {"HPG",                        false, false, false, true,  false, true,  false, false, false, false},
    {"Fortbildung",                false, false, false, false, false, true,  false, false, false, false},
    {"DB",                         false, false, false, true,  false, true,  false, false, false, false},
    {"Fahrzeiten",                 false, false, false, true,  false, true,  false, false, false, false},
    {"Sonstiges",                  false, false, false, true,  false, true,  false, false, false, false},
    {"Vertretung",                 false, false, false, false, false, true,  true,  false, false, false},
    {"Abw. Schul-Schülerbedingt",  false, false, false, false, false, true,  true,  true,  false, false},
    {"Abweichung IA-bedingt",      false, false, false, false, true,  true,  false, false, false, false},
    {"Klassenfahrt",               false, false, false, false, true,  false, false, false, true,  true },
    {"Klassenfahrt Abreise",       false, false, false, false, true,  true,  false, false, true,  true },
    {"Übernachtung",               false, false, false, false, true,  false, false, false, true,  true },
}};
// clang-format on

inline constexpr std::string_view SCHOOL_ASSISTANCE = "Schulassistenz";

const AssignmentInfo* findAssignment(std::string_view name);
std::string_view assignmentOf(const Json& entry);  // "" when absent or not text

// The category lists by their names, in catalogue order.
std::vector<std::string_view> assignmentsWhere(bool AssignmentInfo::*flag);
#define ARVELO_CATEGORY(NAME, FLAG) \
    inline std::vector<std::string_view> NAME() { return assignmentsWhere(&AssignmentInfo::FLAG); }
ARVELO_CATEGORY(ABSENCE_ASSIGNMENTS, absence)
ARVELO_CATEGORY(STUDENT_ABSENCE_ASSIGNMENTS, studentAbsence)
ARVELO_CATEGORY(DIRECT_ASSIGNMENTS, direct)
ARVELO_CATEGORY(PLAN_REPLACING_ASSIGNMENTS, planReplacing)
ARVELO_CATEGORY(TIME_REQUIRED_ASSIGNMENTS, timeRequired)
ARVELO_CATEGORY(SCHOOL_RELATED_ASSIGNMENTS, schoolRelated)
ARVELO_CATEGORY(PLAN_EXTENDING_ASSIGNMENTS, planExtending)
ARVELO_CATEGORY(NO_AUTOMATIC_BREAK_ASSIGNMENTS, noAutomaticBreak)
#undef ARVELO_CATEGORY

bool isOwnChildSick(std::string_view assignment);
bool isClassTripAssignment(std::string_view assignment);
bool requiresActualTime(std::string_view assignment);
bool isStudentAbsence(std::string_view assignment);
// Vacation and the other absences credited with the daily contract hours.
bool isPaidAbsence(std::string_view assignment);
// "Klassenfahrt" and "Übernachtung": a date carrying one of them carries no "Schulassistenz".
bool isExclusiveTwelveHourAssignment(std::string_view assignment);

// Derived classes of an entry record.
bool hasValidTimeRange(const Json& entry);
bool entryProvidesWorkEvidence(const Json& entry);
bool isWorkerFullDayAbsence(const Json& entry);
// For a computed entry: reads its `excludedFromAccounting` flag.
bool isActualWorkEntry(const Json& computedEntry);
bool isAutomaticScheduleEntry(const Json& entry);

}  // namespace arvelo
