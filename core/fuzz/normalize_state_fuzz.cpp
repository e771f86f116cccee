// Any JSON goes into the state normalisation: as the whole record, and as the observation and self-reflection
// sub-records and their entry lists of a record with two children. It must not crash, normalising twice
// changes nothing, with or without the repair of closed months' snapshots that follows it on a load, and the
// engine's JSON writer writes the record as Json::dump does.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "arvelo/json_text.hpp"
#include "arvelo/load.hpp"
#include "arvelo/state.hpp"

namespace {

const std::string NOW = "2026-12-16T08:00:00.000Z";

void expectSame(const char* what, const arvelo::Json& input, const arvelo::Json& once, const arvelo::Json& twice) {
    if (once != twice) {
        std::fprintf(stderr, "%s is not idempotent\ninput: %s\nonce:  %s\ntwice: %s\n", what, input.dump().c_str(),
                     once.dump().c_str(), twice.dump().c_str());
        std::abort();
    }
}

arvelo::Json repairedNormalForm(const arvelo::Json& input, arvelo::IdSource& ids) {
    arvelo::Json state = arvelo::normalizeState(input, ids, NOW);
    arvelo::repairClosedMonthSnapshots(state);
    return state;
}

void expectIdempotent(const arvelo::Json& input) {
    arvelo::SequentialIdSource ids;
    const arvelo::Json once = arvelo::normalizeState(input, ids, NOW);
    expectSame("normalizeState", input, once, arvelo::normalizeState(once, ids, NOW));
    const arvelo::Json repaired = repairedNormalForm(input, ids);
    expectSame("normalizeState with the repair", input, repaired, repairedNormalForm(repaired, ids));
    if (arvelo::jsonText(repaired) != repaired.dump(-1, ' ', false, arvelo::Json::error_handler_t::replace)) {
        std::fprintf(stderr, "jsonText differs from Json::dump\n%s\n", repaired.dump().c_str());
        std::abort();
    }
}

arvelo::Json withChildren(arvelo::Json observations, arvelo::Json selfReflection) {
    arvelo::Json students = arvelo::Json::array({{{"id", "s1"}, {"name", "AB"}}, {{"id", "s2"}, {"name", ""}}});
    return {{"profile", {{"students", students}}},
            {"observations", std::move(observations)},
            {"selfReflection", std::move(selfReflection)}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    arvelo::Json input = arvelo::Json::parse(data, data + size, nullptr, false);
    if (input.is_discarded()) return 0;
    expectIdempotent(input);
    expectIdempotent(withChildren(input, input));
    arvelo::Json entries = input.is_array() ? input : arvelo::Json::array({input});
    expectIdempotent(withChildren({{"activeStudentId", "s1"}, {"entries", entries}}, {{"entries", entries}}));
    return 0;
}
