// The page's entry into the engine: the same request protocol as arvelo-engine, as text.

#include <emscripten/bind.h>

#include "../dispatch.hpp"

namespace {

std::string request(const std::string& text) {
    // The page always sends today and now; the fallback only keeps a malformed request answerable.
    return arvelo::bindings::handleRequest(text, {"1970-01-01", "1970-01-01T00:00:00.000Z"}).text;
}

std::string listOperations() {
    return nlohmann::json(arvelo::bindings::operationNames()).dump();
}

}  // namespace

EMSCRIPTEN_BINDINGS(arvelo_engine) {
    emscripten::function("request", &request);
    emscripten::function("listOperations", &listOperations);
}
