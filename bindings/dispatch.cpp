#include "dispatch.hpp"

#include "operations.hpp"

namespace arvelo::bindings {
namespace {

std::map<std::string, Handler> buildTable() {
    OperationTable table;
    registerCoreOperations(table);
    registerCalendarOperations(table);
    registerContractOperations(table);
    registerScheduleOperations(table);
    registerStateOperations(table);
    registerCreditOperations(table);
    registerVacationOperations(table);
    registerWarningOperations(table);
    registerAccountingOperations(table);
    return table;
}

std::string errorResponse(const std::string& message) {
    return std::string("{\"ok\":false,\"error\":") + json(message).dump(-1, ' ', false, json::error_handler_t::replace) +
           "}";
}

}  // namespace

const std::map<std::string, Handler>& operations() {
    static const std::map<std::string, Handler> table = buildTable();
    return table;
}

std::vector<std::string> operationNames() {
    std::vector<std::string> names;
    for (const auto& [name, handler] : operations()) names.push_back(name);
    return names;
}

Response handleRequest(const std::string& requestText, const RequestContext& fallback) {
    json request = json::parse(requestText, nullptr, false);
    if (request.is_discarded()) return {false, errorResponse("Anfrage ist kein gültiges JSON")};
    if (!request.is_object()) return {false, errorResponse("Anfrage muss ein JSON-Objekt sein")};

    auto op = request.find("op");
    if (op == request.end() || !op->is_string()) return {false, errorResponse("Anfrage ohne Operation (\"op\")")};
    const auto& table = operations();
    auto handler = table.find(op->get<std::string>());
    if (handler == table.end()) {
        return {false, errorResponse("Unbekannte Operation: " + op->get<std::string>())};
    }

    json args = json::array();
    if (auto found = request.find("args"); found != request.end()) {
        if (!found->is_array()) return {false, errorResponse("\"args\" muss eine Liste sein")};
        args = *found;
    }

    RequestContext context = fallback;
    for (auto [key, target] : {std::pair{"today", &context.today}, std::pair{"now", &context.now}}) {
        if (auto found = request.find(key); found != request.end()) {
            if (!found->is_string()) return {false, errorResponse(std::string("\"") + key + "\" muss ein Text sein")};
            *target = found->get<std::string>();
        }
    }

    try {
        json result = handler->second(args, context);
        return {true, "{\"ok\":true,\"result\":" + result.dump(-1, ' ', false, json::error_handler_t::replace) + "}"};
    } catch (const ArgumentError& error) {
        return {false, errorResponse(error.what())};
    } catch (const json::exception& error) {
        // A value of the wrong type where a handler reads its arguments.
        return {false, errorResponse(std::string("Argumente passen nicht zur Operation: ") + error.what())};
    }
}

}  // namespace arvelo::bindings
