// The month's messages, their severities, and the acknowledgement store.

#include <string>
#include <vector>

#include "arvelo/months.hpp"
#include "arvelo/values.hpp"
#include "arvelo/warnings.hpp"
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

json overlapsToJson(const std::vector<WarningOverlap>& overlaps) {
    json list = json::array();
    for (const WarningOverlap& overlap : overlaps) {
        list.push_back({{"from", minutesToTime(overlap.start)},
                        {"to", minutesToTime(overlap.end)},
                        {"assignments", {overlap.leftAssignment, overlap.rightAssignment}}});
    }
    return list;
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
    table["warningSeverity"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "warningSeverity";
        expectArgs(args, 1, 1, op);
        return warningSeverity(stringArg(args, 0, op));
    };
    table["isAcknowledgableWarning"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "isAcknowledgableWarning";
        expectArgs(args, 1, 1, op);
        return isAcknowledgableWarning(stringArg(args, 0, op));
    };
    table["blockingMonthErrors"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "blockingMonthErrors";
        expectArgs(args, 0, 1, op);
        if (arg(args, 0).is_null()) return json::array();
        return blockingMonthErrors(textListArg(args, 0, op));
    };
    table["warningAcknowledgementKey"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "warningAcknowledgementKey";
        expectArgs(args, 3, 3, op);
        return warningAcknowledgementKey(intArg(args, 0, op), stringArg(args, 1, op), stringArg(args, 2, op));
    };
    table["filterAcknowledgedWarnings"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "filterAcknowledgedWarnings";
        expectArgs(args, 4, 4, op);
        // The store is stored data: a broken one simply acknowledges nothing.
        return filterAcknowledgedWarnings(intArg(args, 0, op), stringArg(args, 1, op), textListArg(args, 2, op),
                                          arg(args, 3));
    };
    table["pruneWarningAcknowledgements"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "pruneWarningAcknowledgements";
        expectArgs(args, 3, 3, op);
        return pruneWarningAcknowledgements(arg(args, 0), intArg(args, 1, op), arrayArg(args, 2, op));
    };

    // Named tests behind the message rows.
    table["invalidScheduleSlotWarnings"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "invalidScheduleSlotWarnings";
        expectArgs(args, 3, 3, op);
        return invalidScheduleSlotWarnings(objectArg(args, 0, op), stringArg(args, 1, op), stringArg(args, 2, op));
    };
    table["implicitPlanDirectOverlaps"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "implicitPlanDirectOverlaps";
        expectArgs(args, 3, 3, op);
        return overlapsToJson(
            implicitPlanDirectOverlaps(objectArg(args, 0, op), stringArg(args, 1, op), arrayArg(args, 2, op)));
    };
    table["overlappingActualEntries"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "overlappingActualEntries";
        expectArgs(args, 1, 1, op);
        return overlapsToJson(overlappingActualEntries(arrayArg(args, 0, op)));
    };
    table["isOutsideRegularBvFrame"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "isOutsideRegularBvFrame";
        expectArgs(args, 1, 1, op);
        return isOutsideRegularBvFrame(objectArg(args, 0, op));
    };
}

}  // namespace arvelo::bindings
