// The figures a redraw needs, on the heavy fixture: one month, and the whole year's overview; and the plan
// hours of every date of the school year, asked with one set of facts or with the bare record each time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "arvelo/accounting.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/months.hpp"
#include "arvelo/schedule.hpp"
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

std::vector<std::string> schoolYearDates(const arvelo::Json& record) {
    const int year = arvelo::schoolYearStartOf(record);
    std::vector<std::string> dates;
    for (std::string date = arvelo::isoDate(year, 8, 1); date <= arvelo::isoDate(year + 1, 8, 31);
         date = arvelo::addDays(date, 1)) {
        dates.push_back(date);
    }
    return dates;
}

void BM_PlanHoursOfTheYear_OneFacts(benchmark::State& state) {
    const auto& record = arvelo::bench::heavyState();
    const auto dates = schoolYearDates(record);
    for (auto _ : state) {
        const arvelo::RecordFacts facts(record);
        double sum = 0;
        for (const auto& date : dates) sum += arvelo::scheduleHoursForDate(facts, date);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlanHoursOfTheYear_OneFacts)->Unit(benchmark::kMillisecond);

void BM_PlanHoursOfTheYear_BareRecord(benchmark::State& state) {
    const auto& record = arvelo::bench::heavyState();
    const auto dates = schoolYearDates(record);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& date : dates) sum += arvelo::scheduleHoursForDate(record, date);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlanHoursOfTheYear_BareRecord)->Unit(benchmark::kMillisecond);

}  // namespace
