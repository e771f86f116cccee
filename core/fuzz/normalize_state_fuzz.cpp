// Any JSON goes into the state normalisation: it must not crash, and normalising twice changes nothing.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "arvelo/state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    arvelo::Json input = arvelo::Json::parse(data, data + size, nullptr, false);
    if (input.is_discarded()) return 0;
    arvelo::SequentialIdSource ids;
    arvelo::Json once = arvelo::normalizeState(input, ids);
    arvelo::Json twice = arvelo::normalizeState(once, ids);
    if (once != twice) {
        std::fprintf(stderr, "normalizeState is not idempotent\nonce:  %s\ntwice: %s\n", once.dump().c_str(),
                     twice.dump().c_str());
        std::abort();
    }
    return 0;
}
