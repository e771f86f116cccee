#pragma once

// One table "operation name -> handler" shared by the command-line tool and the
// WebAssembly module, so both speak exactly the same request protocol.

#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_types.hpp"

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

// What a command changes in the held record. Collected while it runs and applied only when it succeeds, so a
// refused command leaves the record as it was; the page mirrors the same list instead of receiving the record.
class Changes {
public:
    // Sets `value` at `path` (object keys and list indices; missing objects on the way are created).
    void set(json path, json value);
    void remove(json path);
    const json& list() const { return list_; }
    bool empty() const { return list_.empty(); }

private:
    json list_ = json::array();
};

// A user's intent carried out on the held record (read-only here): it checks its rules, records its changes
// and answers its own outcome. The page gets {"changes": [...], "result": outcome}.
using CommandHandler =
    std::function<json(const json& state, const json& args, const RequestContext& context, Changes& changes)>;

// Thrown by handlers when the arguments do not have the operation's shape.
struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An operation: its handler and its declaration (the parameters and the answer the page's API is made from).
struct Operation {
    Handler handler;
    CommandHandler command;  // set instead of `handler` for an operation that changes the held record
    api::Signature signature;
    bool declared = false;

    Operation& operator=(Handler function) {
        handler = std::move(function);
        return *this;
    }
};

const std::map<std::string, Operation>& operations();
std::vector<std::string> operationNames();
// The page's API: the declared types and one typed call per operation, as a TypeScript module.
std::string apiTypeScript();

struct Response {
    bool ok = false;
    std::string text;  // the whole JSON response
};

// The longest text handleRequest and HeldState take, in bytes: far above a five-year record (about 5 MB), far
// below what parsing would need to exhaust the engine's memory. A longer text is refused before it is parsed.
inline constexpr std::size_t MAX_REQUEST_BYTES = 32 * 1024 * 1024;

// Parses one request text and answers it. `fallback` supplies today/now when the request omits them.
// A request is {"op", "args", "today"?, "now"?} or a batch {"calls": [{"op", "args"}, ...], "today"?, "now"?},
// answered by one response whose result lists each call's own response in order.
Response handleRequest(std::string_view requestText, const RequestContext& fallback);

// The state record a front end keeps between requests, so that the whole record crosses once and later
// requests send only what changed. A call may add, besides "op" and "args":
//   "withState": true  the held record is passed as the first argument (it is not copied); a number instead
//                      of true names its place among the arguments (hasVacationCalendarForSchoolYear takes it second);
//   "adopt": true      the result, a state record, replaces the held one (and is answered as usual).
// A command (an operation registered with OperationTable::command) always works on the held record, which
// it is not passed as an argument; its changes are applied to the record and answered with its outcome.
class HeldState {
public:
    // Replaces the held record by the record in `text`; refuses text that is not a JSON object.
    Response load(std::string_view text);
    // Applies a list of changes in order: {"path": [key or index, ...], "value": V} sets V at the path
    // (missing objects on the way are created), {"path": [...], "remove": true} removes it. A refused list
    // leaves the record as it was.
    Response update(std::string_view changesText);
    Response handle(std::string_view requestText, const RequestContext& fallback);
    // The held record as JSON text; "null" when none is held.
    std::string text() const;
    void clear() { state_.reset(); }

private:
    std::optional<json> state_;
};

}  // namespace arvelo::bindings
