#pragma once

// One table "operation name -> handler" shared by the command-line tool and the
// WebAssembly module, so both speak exactly the same request protocol.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace arvelo {
class IdSource;
}

namespace arvelo::bindings {

using json = nlohmann::ordered_json;

// What a request carries besides its arguments: the engine never reads the clock itself.
struct RequestContext {
    std::string today;           // YYYY-MM-DD
    std::string now;             // ISO 8601 UTC with milliseconds
    IdSource* ids = nullptr;     // new UUIDs; the system's random source when null
};

using Handler = std::function<json(const json& args, const RequestContext& context)>;

// Thrown by handlers when the arguments do not have the operation's shape.
struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const std::map<std::string, Handler>& operations();
std::vector<std::string> operationNames();

struct Response {
    bool ok = false;
    std::string text;  // the whole JSON response
};

// Parses one request text and answers it. `fallback` supplies today/now when the request omits them.
Response handleRequest(const std::string& requestText, const RequestContext& fallback);

}  // namespace arvelo::bindings
