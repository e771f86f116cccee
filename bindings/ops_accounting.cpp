// Month and year accounting: month result, overview, snapshots, month settings, closing and reopening.
// "today" and "now" come with the request.

#include <string>

#include "arvelo/accounting.hpp"
#include "arvelo/values.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// Handlers of the shape (STATE, MONTH_KEY) answering a list of month keys.
template <typename Function>
Handler stateAndMonthKeys(std::string op, Function function) {
    // `op` and `function` are captured by value because the handler stays in the table after this
    // call returns. json(...) converts whatever the function answers, which lets isMonthReadOnly
    // use the same shape for its boolean.
    return [op, function](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, op);
        return json(function(objectArg(args, 0, op), stringArg(args, 1, op)));
    };
}

}  // namespace

// The two compute operations are written out because they need `context.today`, which
// stateAndMonthKeys does not pass on. An operation's name is given both to the table and to sign,
// and the spellings must agree: a differing one in sign would declare a second operation that has
// no handler.
void registerAccountingOperations(OperationTable& table) {
    table["computeMonth"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "computeMonth";
        expectArgs(args, 2, 2, op);
        // A state that is no object, or a month key that is no text, is refused before
        // computeMonth runs.
        return computeMonth(objectArg(args, 0, op), stringArg(args, 1, op), context.today);
    };
    table.sign("computeMonth", {{"state", api::state()}, {"monthKey", api::text()}}, api::any());
    table["computeOverview"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "computeOverview";
        expectArgs(args, 1, 1, op);
        return computeOverview(objectArg(args, 0, op), context.today);
    };
    table.sign("computeOverview", {{"state", api::state()}}, api::any());
    table["earlierOpenMonthKeys"] = stateAndMonthKeys("earlierOpenMonthKeys", [](const json& state, const std::string& key) {
        return earlierOpenMonthKeys(state, key);
    });
    table.sign("earlierOpenMonthKeys", {{"state", api::state()}, {"monthKey", api::text()}}, api::list(api::text()));
    table["isMonthReadOnly"] = stateAndMonthKeys("isMonthReadOnly", [](const json& state, const std::string& key) {
        return isMonthReadOnly(state, key);
    });
    table.sign("isMonthReadOnly", {{"state", api::state()}, {"monthKey", api::text()}}, api::boolean());
}

}  // namespace arvelo::bindings
