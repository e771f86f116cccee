// The page's entry into the engine: the same request protocol as arvelo-engine, as text, and the state
// record the page works on, kept here between requests so it crosses once.

#include <emscripten/bind.h>

#include "../dispatch.hpp"

namespace {

arvelo::bindings::HeldState& held() {
    static arvelo::bindings::HeldState state;
    return state;
}

// The page always sends today and now; the fallback only keeps a malformed request answerable.
const arvelo::bindings::RequestContext fallbackClock{"1970-01-01", "1970-01-01T00:00:00.000Z"};

std::string request(const std::string& text) { return held().handle(text, fallbackClock).text; }

std::string loadState(const std::string& text) { return held().load(text).text; }

std::string updateState(const std::string& text) { return held().update(text).text; }

std::string heldState() { return held().text(); }

void clearState() { held().clear(); }

std::string listOperations() { return nlohmann::json(arvelo::bindings::operationNames()).dump(); }

}  // namespace

EMSCRIPTEN_BINDINGS(arvelo_engine) {
    emscripten::function("request", &request);
    emscripten::function("loadState", &loadState);
    emscripten::function("updateState", &updateState);
    emscripten::function("heldState", &heldState);
    emscripten::function("clearState", &clearState);
    emscripten::function("listOperations", &listOperations);
}
