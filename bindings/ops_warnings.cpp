// The month's messages, their severities, and the acknowledgement store.

#include <string>
#include <vector>

#include "arvelo/months.hpp"
#include "arvelo/values.hpp"
#include "arvelo/warnings.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// A list of texts (messages, dates); anything else in it is a caller's mistake, not data to repair.
std::vector<std::string> textListArg(const json& args, std::size_t index, const std::string& op) {
    std::vector<std::string> messages;
    for (const json& message : arrayArg(args, index, op)) {
        if (!message.is_string()) {
            throw ArgumentError(op + ": Argument " + std::to_string(index + 1) + " muss eine Liste von Texten sein");
        }
        messages.push_back(message.get<std::string>());
    }
    return messages;
}

}  // namespace

void registerWarningOperations(OperationTable& table) {
    // (STATE, MONTH_ROW, DATES, COMPUTED_ENTRIES); "today" comes with the request.
    table["buildWarnings"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "buildWarnings";
        expectArgs(args, 4, 4, op);
        const json& state = objectArg(args, 0, op);
        MonthMeta row = monthMetaFromJson(objectArg(args, 1, op));
        std::vector<std::string> dates = textListArg(args, 2, op);
        return buildWarnings(state, row, dates, arrayArg(args, 3, op), context.today);
    };
    table.sign("buildWarnings", {{"state", api::state()}, {"month", api::any()}, {"dates", api::list(api::text())}, {"computedEntries", api::list(api::any())}}, api::any());
    table["filterAcknowledgedWarnings"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "filterAcknowledgedWarnings";
        expectArgs(args, 4, 4, op);
        // The store is stored data: a broken one simply acknowledges nothing.
        return filterAcknowledgedWarnings(intArg(args, 0, op), stringArg(args, 1, op), textListArg(args, 2, op),
                                          arg(args, 3));
    };
    table.sign("filterAcknowledgedWarnings", {{"schoolYear", api::number()}, {"monthKey", api::text()}, {"warnings", api::list(api::text())}, {"acknowledgements", api::any()}}, api::list(api::text()));
    table["pruneWarningAcknowledgements"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "pruneWarningAcknowledgements";
        expectArgs(args, 3, 3, op);
        return pruneWarningAcknowledgements(arg(args, 0), intArg(args, 1, op), arrayArg(args, 2, op));
    };
    table.sign("pruneWarningAcknowledgements", {{"acknowledgements", api::any()}, {"schoolYear", api::number()}, {"groups", api::list(api::any())}}, api::map(api::any()));

    // Named tests behind the message rows.
}

}  // namespace arvelo::bindings
