// The one normal form on the heavy record: what every unlock, import and reset pays.
#include <benchmark/benchmark.h>

#include "arvelo/ids.hpp"
#include "arvelo/observations.hpp"
#include "arvelo/self_reflection.hpp"
#include "arvelo/state.hpp"
#include "heavy_fixture.hpp"

namespace {

void BM_NormalizeState(benchmark::State& state) {
    const auto& record = arvelo::bench::heavyState();
    arvelo::SequentialIdSource ids;
    for (auto _ : state) benchmark::DoNotOptimize(arvelo::normalizeState(record, ids, "2027-03-15T08:00:00.000Z"));
}
BENCHMARK(BM_NormalizeState)->Unit(benchmark::kMillisecond);

// Its share for the questionnaires: five years of observations and reflections.
void BM_NormalizeQuestionnaireRecords(benchmark::State& state) {
    const auto& record = arvelo::bench::heavyState();
    arvelo::Json options = {{"students", record["profile"]["students"]}, {"schoolYearStart", 2026}};
    arvelo::SequentialIdSource ids;
    for (auto _ : state) {
        benchmark::DoNotOptimize(arvelo::normalizeObservationsState(record["observations"], options, ids, "2027-03-15T08:00:00.000Z"));
        benchmark::DoNotOptimize(arvelo::normalizeSelfReflectionState(record["selfReflection"], ids, "2027-03-15T08:00:00.000Z"));
    }
}
BENCHMARK(BM_NormalizeQuestionnaireRecords)->Unit(benchmark::kMillisecond);

}  // namespace
