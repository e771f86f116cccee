// Vacation by the works agreement: the status, the planned days and the two generators.

#include "arvelo/ids.hpp"
#include "arvelo/vacation.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

}  // namespace

// Registers three vacation operations that all read the state as an object. The rule status and
// the default dates need nothing else, while the generator also takes options and the request's id
// source, and its result passes through toJson to become the answer.
void registerVacationOperations(OperationTable& table) {
    table["computeVacationRuleStatus"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "computeVacationRuleStatus";
        expectArgs(args, 1, 1, op);
        return computeVacationRuleStatus(objectArg(args, 0, op));
    };
    table.sign("computeVacationRuleStatus", {{"state", api::state()}}, api::any());
    table["computeDefaultVacationDates"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "computeDefaultVacationDates";
        expectArgs(args, 1, 1, op);
        return json(computeDefaultVacationDates(objectArg(args, 0, op)));
    };
    table.sign("computeDefaultVacationDates", {{"state", api::state()}}, api::list(api::text()));
    // Options may be left out; each option defaults to true.
    table["generateSuggestedEntries"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "generateSuggestedEntries";
        expectArgs(args, 1, 2, op);
        const json& options = arg(args, 1);
        // Omitted and null options both give the defaults of SuggestOptions. The null test has to
        // come before objectArg, which is meant for a value that is there, so that leaving the
        // options out is not treated as passing a wrong type.
        SuggestOptions read = options.is_null() ? SuggestOptions{} : suggestOptionsFromJson(objectArg(args, 1, op));
        return toJson(generateSuggestedEntries(objectArg(args, 0, op), read, idsOf(context)));
    };
    table.sign("generateSuggestedEntries", {{"state", api::state()}, api::opt("options", api::any())}, api::generatedEntriesType());
}

}  // namespace arvelo::bindings
