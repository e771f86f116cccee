/*
 * Checks two tests a backup must pass before import, each of which answers with an empty string to
 * accept or with a German refusal text. Both tests feed hand-written state records through a table
 * of cases and compare the whole text, so a change in wording fails here too.
 */
#include "arvelo/backup.hpp"

#include <string>

#include <gtest/gtest.h>

namespace arvelo {
namespace {

// A year counts as a number or as numeric text; 2026.5 and plain words are reported as
// "unbekannt". The refusal lists the enabled years in ascending order, so {2030, 2026} is printed
// with 2026/2027 first.
TEST(BackupChecks, SchoolYearMustBeAnEnabledConfigurableYear) {
    const struct {
        Json state;
        std::string refusal;
    } cases[] = {
        {{{"schoolYearStart", 2026}, {"enabledSchoolYears", {2026, 2027}}}, ""},
        {{{"schoolYearStart", 2028}}, ""},  // the year itself counts as enabled
        {{{"schoolYearStart", "2027"}, {"enabledSchoolYears", {2027}}}, ""},
        {{{"schoolYearStart", 2025}},
         "Schuljahr 2025/2026 wird noch nicht unterstützt. Unterstützt sind 2026/2027."},
        {{{"schoolYearStart", 2041}, {"enabledSchoolYears", {2030, 2026}}},
         "Schuljahr 2041/2042 wird noch nicht unterstützt. Unterstützt sind 2026/2027, 2030/2031."},
        {{{"schoolYearStart", "irgendwann"}},
         "Schuljahr unbekannt wird noch nicht unterstützt. Unterstützt sind 2026/2027."},
        {{{"schoolYearStart", 2026.5}},
         "Schuljahr unbekannt wird noch nicht unterstützt. Unterstützt sind 2026/2027."},
    };
    for (const auto& c : cases) EXPECT_EQ(unsupportedBackupSchoolYear(c.state), c.refusal) << c.state.dump();
}

TEST(BackupChecks, DuplicateStudentIdsAreRefusedOnlyWhenReferenced) {
    // The ids "s1" and " s1 " collide because surrounding blanks are ignored, while the two empty
    // ids never count as duplicates.
    const Json twins = {{"students", {{{"id", "s1"}, {"name", "A"}}, {{"id", " s1 "}, {"name", "B"}}, {{"id", ""}}, {{"id", ""}}}}};
    const std::string refusal =
        "Das Backup enthält widersprüchliche interne Kennungen und kann nicht sicher importiert werden.";
    const Json child = {{"children", {{{"id", "k1"}, {"studentId", "s1"}}}}};
    const struct {
        const char* label;
        // In the "archived year" row the top-level student list is empty, so both the duplicate
        // and its reference must be found inside the 2025 record.
        Json state;
        std::string refusal;
    } cases[] = {
        {"unreferenced", {{"profile", twins}}, ""},
        {"timetable child", {{"profile", twins}, {"schedulePeriods", {child}}}, refusal},
        {"archived timetable", {{"profile", twins}, {"scheduleHistory", {{"2025", {child}}}}}, refusal},
        {"active student", {{"profile", twins}, {"observations", {{"activeStudentId", "s1"}}}}, refusal},
        {"observation entry", {{"profile", twins}, {"observations", {{"entries", {{{"studentId", "s1 "}}}}}}}, refusal},
        {"archived year", {{"profile", {{"students", Json::array()}}}, {"schoolYearData", {{"2025", {{"profile", twins}, {"schedulePeriods", {child}}}}}}}, refusal},
        {"empty ids only", {{"profile", {{"students", {{{"id", ""}}, {{"id", ""}}}}}}, {"schedulePeriods", {{{"children", {{{"studentId", ""}}}}}}}}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(unsafeReferencedDuplicateIds(c.state), c.refusal) << c.label;
}

}  // namespace
}  // namespace arvelo
