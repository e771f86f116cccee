// The figures a redraw needs, on the heavy fixture: one month, and the whole year's overview.
#include <benchmark/benchmark.h>

#include "arvelo/accounting.hpp"
#include "heavy_fixture.hpp"

namespace {

void BM_ComputeMonth(benchmark::State& state) {
    const auto& record = arvelo::bench::heavyState();
    for (auto _ : state) benchmark::DoNotOptimize(arvelo::computeMonth(record, "oktober", "2027-03-15"));
}
BENCHMARK(BM_ComputeMonth)->Unit(benchmark::kMillisecond);

void BM_ComputeOverview(benchmark::State& state) {
    const auto& record = arvelo::bench::heavyState();
    for (auto _ : state) benchmark::DoNotOptimize(arvelo::computeOverview(record, "2027-03-15"));
}
BENCHMARK(BM_ComputeOverview)->Unit(benchmark::kMillisecond);

}  // namespace
