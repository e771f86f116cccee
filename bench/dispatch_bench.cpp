// What the page pays per call through the dispatch table, natively: the same requests the page sends to the
// module holding the heavy record, so the page tier can set its figures beside these.
#include <benchmark/benchmark.h>

#include "arvelo/json_text.hpp"
#include "dispatch.hpp"
#include "heavy_fixture.hpp"
#include "heavy_ical.hpp"

namespace {

using arvelo::bindings::HeldState;

// Every request in this file carries this fixed day, so the figures don't shift with the date of
// the run. 15 March 2027 falls in the school year 2026 that the fixture ends on.
const arvelo::bindings::RequestContext clock{"2027-03-15", "2027-03-15T08:00:00.000Z"};

// Dumps the record on the first call and keeps the text, so the parse and upload benchmarks read
// the same bytes.
const std::string& heavyText() {
    static const std::string text = arvelo::bench::heavyState().dump();
    return text;
}

// One loaded HeldState shared by the computing benchmarks. BM_HeldEditAndComputeMonth writes into
// it, so benchmarks that run afterwards see its last note in October.
HeldState& heldHeavy() {
    static HeldState held = [] {
        HeldState state;
        state.load(heavyText());
        return state;
    }();
    return held;
}

// Sends no record and no arguments, which leaves little besides the request handling itself: a
// floor for the other figures.
void BM_CoreVersionRequest(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(arvelo::bindings::handleRequest(R"({"op":"coreVersion","args":[]})", clock));
}
BENCHMARK(BM_CoreVersionRequest);

void BM_ParseRecordOrderedJson(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(arvelo::Json::parse(heavyText()));
}
BENCHMARK(BM_ParseRecordOrderedJson)->Unit(benchmark::kMillisecond);

// The page tier's lines, natively.
void BM_HeldUpload(benchmark::State& state) {
    // Has its own HeldState, because each round loads over the one before; the shared one keeps
    // its record.
    HeldState held;
    for (auto _ : state) benchmark::DoNotOptimize(held.load(heavyText()));
}
BENCHMARK(BM_HeldUpload)->Unit(benchmark::kMillisecond);

void BM_HeldEditAndComputeMonth(benchmark::State& state) {
    auto& held = heldHeavy();
    int round = 0;
    for (auto _ : state) {
        // The counter makes the note differ from round to round, so an update within a run never
        // writes the value already there. The text holds no quotes, so it can be spliced into the
        // JSON unescaped.
        std::string note = "Notiz " + std::to_string(++round);
        // Round 1 sends the value "Notiz 1" for the fourth October entry (index 3), which
        // therefore has to exist in the fixture.
        held.update(R"([{"path":["entries","oktober",3,"note"],"value":")" + note + "\"}]");
        benchmark::DoNotOptimize(held.handle(R"({"op":"computeMonth","withState":true,"args":["oktober"]})", clock));
    }
}
BENCHMARK(BM_HeldEditAndComputeMonth)->Unit(benchmark::kMillisecond);

// The same request as in the benchmark above without the edit; the gap between the two is what an
// edit costs.
void BM_HeldComputeMonth(benchmark::State& state) {
    auto& held = heldHeavy();
    for (auto _ : state) {
        benchmark::DoNotOptimize(held.handle(R"({"op":"computeMonth","withState":true,"args":["oktober"]})", clock));
    }
}
BENCHMARK(BM_HeldComputeMonth)->Unit(benchmark::kMillisecond);

// An unlock's normal form of the record the module holds, answered with the whole record.
void BM_HeldNormalizeState(benchmark::State& state) {
    // Kept apart from heldHeavy(), so whatever the adopting request does to the record can't reach
    // the other benchmarks. Loading happens before the timed loop.
    HeldState held;
    held.load(heavyText());
    for (auto _ : state) {
        benchmark::DoNotOptimize(held.handle(R"({"op":"normalizeState","withState":true,"adopt":true})", clock));
    }
}
BENCHMARK(BM_HeldNormalizeState)->Unit(benchmark::kMillisecond);

// What one draw of the month view asks for.
void BM_HeldMonthViewFigures(benchmark::State& state) {
    auto& held = heldHeavy();
    for (auto _ : state) {
        benchmark::DoNotOptimize(held.handle(R"({"op":"monthViewFigures","withState":true,"args":["oktober"]})", clock));
    }
}
BENCHMARK(BM_HeldMonthViewFigures)->Unit(benchmark::kMillisecond);

void BM_HeldMonthSheetFigures(benchmark::State& state) {
    auto& held = heldHeavy();
    for (auto _ : state) {
        benchmark::DoNotOptimize(held.handle(R"({"op":"monthSheetFigures","withState":true,"args":["oktober"]})", clock));
    }
}
BENCHMARK(BM_HeldMonthSheetFigures)->Unit(benchmark::kMillisecond);

void BM_HeldComputeOverview(benchmark::State& state) {
    auto& held = heldHeavy();
    for (auto _ : state) {
        benchmark::DoNotOptimize(held.handle(R"({"op":"computeOverview","withState":true,"args":[]})", clock));
    }
}
BENCHMARK(BM_HeldComputeOverview)->Unit(benchmark::kMillisecond);

void BM_HeldThirteenMonths(benchmark::State& state) {
    auto& held = heldHeavy();
    std::string calls;
    for (const char* month : {"august", "september", "oktober", "november", "dezember", "januar", "februar", "maerz",
                              "april", "mai", "juni", "juli", "august2"}) {
        // The comma goes in front of each call but the first, giving {"calls":[{...},{...}]} with
        // thirteen computeMonth calls answered by a single handle().
        calls += std::string(calls.empty() ? "" : ",") + R"({"op":"computeMonth","withState":true,"args":[")" + month +
                 "\"]}";
    }
    const std::string request = "{\"calls\":[" + calls + "]}";
    for (auto _ : state) benchmark::DoNotOptimize(held.handle(request, clock));
}
BENCHMARK(BM_HeldThirteenMonths)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_ParseVacationICal(benchmark::State& state) {
    // Static, because the library may run this function several times while it settles the number
    // of rounds; the calendar is then built and escaped once, outside the timed loop.
    static const std::string request =
        arvelo::Json{{"op", "parseVacationICal"}, {"args", {arvelo::bench::heavyVacationICal()}}}.dump();
    for (auto _ : state) benchmark::DoNotOptimize(arvelo::bindings::handleRequest(request, clock));
}
BENCHMARK(BM_ParseVacationICal)->Unit(benchmark::kMillisecond);

}  // namespace
