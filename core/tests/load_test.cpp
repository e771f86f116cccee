/*
 * Checks at which point a damaged snapshot of a closed month is made whole again. One builder
 * damages September 2026 in the current year, a second moves that year into the archive under
 * 2027. The tests then send these records through normalising, loading and switching years, first
 * as direct calls and then as engine requests, and look at the snapshot afterwards. Normalising
 * and switching alone must leave the damage; loading, or a repair after the switch, must remove
 * it.
 */
#include "arvelo/load.hpp"

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "arvelo/accounting.hpp"
#include "arvelo/ids.hpp"
#include "arvelo/state.hpp"
#include "dispatch.hpp"
#include "fixtures.hpp"

namespace arvelo {
namespace {

constexpr const char* TODAY = "2026-10-05";

// 2026/2027 with August and September closed, September's snapshot then damaged: no day credits (so it is
// incomplete) and no header.
Json damagedYear() {
    SequentialIdSource ids;
    Json state = normalizeState(
        {{"schoolYearStart", 2026},
         {"enabledSchoolYears", {2026, 2027}},
         {"profile", {{"workWeekdays", {1, 2, 3, 4, 5}}, {"firstName", "Anna"}}},
         {"contractPeriods",
          {{{"validFrom", "2026-08-01"}, {"validTo", ""}, {"hoursPerWeek", 27}, {"workWeekdays", {1, 2, 3, 4, 5}}}}}},
        ids, fixtures::NOW);
    fixtures::closeMonthsInOrder(state, {"august", "september"}, TODAY, "2026-10-05T08:00:00.000Z");
    // The snapshot is damaged only after normalising and closing, so nothing in this builder can
    // fill the gaps again.
    Json& snapshot = state["monthSettings"]["september"]["closedSnapshot"];
    snapshot.erase("dailyCredits");
    snapshot.erase("headerSnapshot");
    return state;
}

// The same year archived under a current 2027.
Json damagedArchive() {
    Json state = damagedYear();
    SequentialIdSource ids;
    // The year is remembered while schoolYearStart still says 2026; only then does the record move
    // on to 2027.
    state = rememberSchoolYear(std::move(state), ids);
    state["schoolYearStart"] = 2027;
    return restoreSchoolYear(std::move(state), 2026, ids, fixtures::NOW);
}

// Takes a whole state or one archived year, since both keep monthSettings at the same path. The
// result is a reference, so the argument has to outlive its use.
const Json& september(const Json& yearBound) {
    return member(member(member(yearBound, "monthSettings"), "september"), "closedSnapshot");
}

const Json& archived2026(const Json& state) { return member(member(state, "schoolYearData"), "2026"); }

// Both parts of the damage must be undone; a false result therefore means that at least one is
// still missing.
bool repaired(const Json& snapshot) { return closedSnapshotIsComplete(snapshot) && snapshot.contains("headerSnapshot"); }

TEST(Load, TheNormalFormComputesNoMonthAndTheRepairFollowsIt) {
    using Step = std::function<Json(Json)>;
    const Step normalize = [](Json state) {
        SequentialIdSource ids;
        return normalizeState(std::move(state), ids, fixtures::NOW);
    };
    const Step load = [](Json state) {
        SequentialIdSource ids;
        return loadStoredState(state, ids, fixtures::NOW);
    };
    const Step switchBack = [](Json state) {
        SequentialIdSource ids;
        return switchSchoolYear(std::move(state), 2026, ids, fixtures::NOW);
    };
    // The repair changes the state in place and has to follow the switch, which brings 2026 back
    // as the current year.
    const Step switchBackRepaired = [&](Json state) {
        state = switchBack(std::move(state));
        repairRestoredYearSnapshots(state);
        return state;
    };
    // Where the damaged September lies after the step: in the current year or in the archived 2026.
    const auto current = [](const Json& state) -> const Json& { return september(state); };
    // The spelled-out return type matters: without it the lambda would return a copy, and the
    // std::function would hand out a reference to a dead temporary.
    const auto archived = [](const Json& state) -> const Json& { return september(archived2026(state)); };
    struct Case {
        const char* label;
        Json record;
        Step step;
        std::function<const Json&(const Json&)> snapshot;
        bool expected;
    } cases[] = {
        {"normal form, current year", damagedYear(), normalize, current, false},
        {"load, current year", damagedYear(), load, current, true},
        {"normal form, archived year", damagedArchive(), normalize, archived, false},
        {"load, archived year", damagedArchive(), load, archived, true},
        {"switch back, without the repair", damagedArchive(), switchBack, current, false},
        {"switch back and repair, the year brought up", damagedArchive(), switchBackRepaired, current, true},
        {"switch back and repair, its archived copy", damagedArchive(), switchBackRepaired, archived, true},
    };
    for (const Case& c : cases) {
        // Makes sure the snapshot does not count as repaired beforehand, or an expected true would
        // prove nothing.
        ASSERT_FALSE(repaired(c.snapshot(c.record))) << c.label;
        const Json after = c.step(c.record);
        EXPECT_EQ(repaired(c.snapshot(after)), c.expected) << c.label;
    }
}

TEST(Load, AnArchivedYearIsRepairedAsItsOwnYear) {
    SequentialIdSource ids;
    const Json loaded = loadStoredState(damagedArchive(), ids, fixtures::NOW);
    const Json& snapshot = september(archived2026(loaded));
    // Repaired as part of the current 2027, this September would be labelled a year later.
    EXPECT_EQ(snapshot["label"], "September 2026");
    EXPECT_EQ(snapshot["headerSnapshot"]["firstName"], "Anna");
    // Repaired as the year it is, not as the current 2027: the same figures as the year's own load.
    SequentialIdSource sameIds;
    // A fresh id source starts the same sequence again, so ids cannot make the two loads differ.
    const Json own = loadStoredState(damagedYear(), sameIds, fixtures::NOW);
    EXPECT_EQ(snapshot, september(own));
    // A loaded record loads unchanged.
    EXPECT_EQ(loadStoredState(loaded, ids, fixtures::NOW), loaded);
}

TEST(Load, TheEngineAnswersItsStateOperationsWithTheRepair) {
    SequentialIdSource ids;
    bindings::RequestContext clock{TODAY, "2026-10-05T08:00:00.000Z", &ids};
    auto answer = [&](const std::string& op, const Json& args) {
        // Arguments travel as a positional array inside a JSON request, and the answer is parsed
        // back from text. The lambda returns a value, so the result outlives the parsed temporary.
        const auto response = bindings::handleRequest(Json{{"op", op}, {"args", args}}.dump(), clock);
        EXPECT_TRUE(response.ok) << response.text;
        return Json::parse(response.text)["result"];
    };
    const Json year = damagedYear();
    const Json archive = damagedArchive();
    // The engine's normalizeState repairs the snapshot, although the direct call of that name
    // leaves it damaged in the table above.
    EXPECT_TRUE(repaired(september(answer("normalizeState", Json::array({year})))));
    EXPECT_TRUE(repaired(september(answer("loadStoredState", Json::array({year})))));
    EXPECT_TRUE(repaired(september(archived2026(answer("normalizeState", Json::array({archive}))))));
    EXPECT_TRUE(repaired(september(answer("switchSchoolYear", Json::array({archive, 2026})))));
}

}  // namespace
}  // namespace arvelo
