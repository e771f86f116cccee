// Cost of one request through the dispatch table, as the page pays it on every call.
#include <benchmark/benchmark.h>

#include "dispatch.hpp"

static void BM_CoreVersionRequest(benchmark::State& state) {
    const arvelo::bindings::RequestContext clock{"2026-10-05", "2026-10-05T08:00:00.000Z"};
    for (auto _ : state) {
        auto response = arvelo::bindings::handleRequest(R"({"op":"coreVersion","args":[]})", clock);
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(BM_CoreVersionRequest);
