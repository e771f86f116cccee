// The page's entry into the engine: the same request protocol as arvelo-engine, as text, and the state
// record the page works on, kept here between requests so it crosses once.
// Answers cross as UTF-8 bytes in the module's memory, which the page decodes with the browser's own
// TextDecoder: embind's string return walks every byte in script twice, as long as the engine took to compute.

#include <cstdint>
#include <string>
#include <utility>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "../dispatch.hpp"

namespace {

arvelo::bindings::HeldState& held() {
    static arvelo::bindings::HeldState state;
    return state;
}

// The page always sends today and now; the fallback only keeps a malformed request answerable.
const arvelo::bindings::RequestContext fallbackClock{"1970-01-01", "1970-01-01T00:00:00.000Z"};

// The last answer: the page's view points into it until the next call.
emscripten::val answer(std::string text) {
    static std::string kept;
    kept = std::move(text);
    return emscripten::val(emscripten::typed_memory_view(kept.size(), reinterpret_cast<const std::uint8_t*>(kept.data())));
}

emscripten::val request(const std::string& text) { return answer(held().handle(text, fallbackClock).text); }

emscripten::val loadState(const std::string& text) { return answer(held().load(text).text); }

emscripten::val updateState(const std::string& text) { return answer(held().update(text).text); }

emscripten::val heldState() { return answer(held().text()); }

void clearState() { held().clear(); }

emscripten::val listOperations() { return answer(nlohmann::json(arvelo::bindings::operationNames()).dump()); }

}  // namespace

EMSCRIPTEN_BINDINGS(arvelo_engine) {
    emscripten::function("request", &request);
    emscripten::function("loadState", &loadState);
    emscripten::function("updateState", &updateState);
    emscripten::function("heldState", &heldState);
    emscripten::function("clearState", &clearState);
    emscripten::function("listOperations", &listOperations);
}
