// Vacation by the works agreement: the status, the planned days and the two generators.

#include "arvelo/ids.hpp"
#include "arvelo/vacation.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

}  // namespace

void registerVacationOperations(OperationTable& table) {
    table["BV_RULE_SOURCE"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 0, 0, "BV_RULE_SOURCE");
        return toJson(BV_RULE_SOURCE);
    };
    table["computeVacationRuleStatus"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "computeVacationRuleStatus";
        expectArgs(args, 1, 1, op);
        return computeVacationRuleStatus(objectArg(args, 0, op));
    };
    table["computeDefaultVacationDates"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "computeDefaultVacationDates";
        expectArgs(args, 1, 1, op);
        return json(computeDefaultVacationDates(objectArg(args, 0, op)));
    };
    table["effectiveVacationUsage"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "effectiveVacationUsage";
        expectArgs(args, 1, 1, op);
        return toJson(effectiveVacationUsage(objectArg(args, 0, op)));
    };
    table["applyMissingBvVacationEntries"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "applyMissingBvVacationEntries";
        expectArgs(args, 1, 1, op);
        return toJson(applyMissingBvVacationEntries(objectArg(args, 0, op), idsOf(context)));
    };
    // Options may be left out; each option defaults to true.
    table["generateSuggestedEntries"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "generateSuggestedEntries";
        expectArgs(args, 1, 2, op);
        const json& options = arg(args, 1);
        SuggestOptions read = options.is_null() ? SuggestOptions{} : suggestOptionsFromJson(objectArg(args, 1, op));
        return toJson(generateSuggestedEntries(objectArg(args, 0, op), read, idsOf(context)));
    };
    table["dayBlocksAutomaticSchoolAssistance"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "dayBlocksAutomaticSchoolAssistance";
        expectArgs(args, 1, 1, op);
        return dayBlocksAutomaticSchoolAssistance(arrayArg(args, 0, op));
    };
    table["shouldReplaceAutomaticScheduleEntry"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "shouldReplaceAutomaticScheduleEntry";
        expectArgs(args, 2, 2, op);
        return shouldReplaceAutomaticScheduleEntry(objectArg(args, 0, op), arg(args, 1));
    };
}

}  // namespace arvelo::bindings
