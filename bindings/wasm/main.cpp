// The page's entry into the engine: the same request protocol as arvelo-engine, as text, and the state
// record the page works on, kept here between requests so it crosses once.
// Texts cross as UTF-8 bytes in the module's memory, which the page encodes and decodes with the browser's
// own TextEncoder and TextDecoder: embind's string conversions walk every character in script, for a large
// answer as long as the engine took to compute it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// Where the page writes its next text: room for `size` bytes. It keeps its largest size, so a record's
// upload is not followed by a new allocation for every request.
std::string& input() {
    static std::string text;
    return text;
}

// The page asks for three bytes per character, so a text above the engine's size limit would first cost
// three times the limit here. The room stops four bytes past the limit instead: the page's encoder writes
// whole characters of at most four bytes, so a longer text still fills more than the limit, and the entry
// that reads it refuses it.
emscripten::val inputBuffer(std::size_t size) {
    size = std::min(size, arvelo::bindings::MAX_REQUEST_BYTES + 4);
    if (input().size() < size) input().resize(size);
    return emscripten::val(emscripten::typed_memory_view(size, reinterpret_cast<std::uint8_t*>(input().data())));
}

// The first `length` bytes the page wrote.
std::string_view written(std::size_t length) { return std::string_view(input()).substr(0, length); }

emscripten::val request(std::size_t length) { return answer(held().handle(written(length), fallbackClock).text); }

emscripten::val loadState(std::size_t length) { return answer(held().load(written(length)).text); }

emscripten::val updateState(std::size_t length) { return answer(held().update(written(length)).text); }

emscripten::val heldState() { return answer(held().text()); }

void clearState() { held().clear(); }

emscripten::val listOperations() { return answer(nlohmann::json(arvelo::bindings::operationNames()).dump()); }

}  // namespace

EMSCRIPTEN_BINDINGS(arvelo_engine) {
    emscripten::function("inputBuffer", &inputBuffer);
    emscripten::function("request", &request);
    emscripten::function("loadState", &loadState);
    emscripten::function("updateState", &updateState);
    emscripten::function("heldState", &heldState);
    emscripten::function("clearState", &clearState);
    emscripten::function("listOperations", &listOperations);
}
