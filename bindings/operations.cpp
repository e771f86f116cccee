/*
 * Turns a request's JSON argument array into C++ values for the handlers and stores each
 * operation's declaration. A handler settles the count with expectArgs, then reads through the
 * typed readers; these end in refuse when a shape is wrong, so the ArgumentError leaves the
 * handler before the domain function runs. The object and array readers return references into
 * `args`, which must outlive them.
 */
#include "operations.hpp"

#include <cmath>

#include "arvelo/ids.hpp"
#include "arvelo/numbers.hpp"
#include "arvelo/values.hpp"

namespace arvelo::bindings {
namespace {

// `index` counts from 0 but the message from 1, so index 0 reads as Argument 1. [[noreturn]] lets
// intArg end in this call without returning a value.
[[noreturn]] void refuse(const std::string& op, std::size_t index, const char* expected) {
    throw ArgumentError(op + ": Argument " + std::to_string(index + 1) + " muss " + expected + " sein");
}

}  // namespace

std::optional<int> intervalMinute(double value) {
    auto minute = toInteger<int>(value);
    // The limits themselves still count: 10080 passes, 10081 gives nullopt.
    if (!minute || *minute < -MAX_INTERVAL_MINUTE || *minute > MAX_INTERVAL_MINUTE) return std::nullopt;
    return minute;
}

IdSource& idsOf(const RequestContext& context) { return context.ids ? *context.ids : systemIdSource(); }

const json& arg(const json& args, std::size_t index) {
    // One shared null outlives the call, so the reference returned for a left-out argument stays
    // valid.
    static const json none;
    return index < args.size() ? args[index] : none;
}

void expectArgs(const json& args, std::size_t min, std::size_t max, const std::string& op) {
    if (args.size() < min || args.size() > max) {
        std::string expected = min == max ? std::to_string(min) : std::to_string(min) + " bis " + std::to_string(max);
        throw ArgumentError(op + " erwartet " + expected + " Argument(e), erhalten " + std::to_string(args.size()));
    }
}

int intArg(const json& args, std::size_t index, const std::string& op) {
    const json& value = arg(args, index);
    if (value.is_number() || value.is_string()) {
        auto number = toNumber(value);
        // 2.5 fails the floor test, and a magnitude below 1e9 fits an int, so the cast is defined.
        if (number && !isNotSet(value) && *number == std::floor(*number) && std::fabs(*number) < 1e9) {
            return static_cast<int>(*number);
        }
    }
    refuse(op, index, "eine ganze Zahl");
}

std::string stringArg(const json& args, std::size_t index, const std::string& op) {
    const json& value = arg(args, index);
    if (!value.is_string()) refuse(op, index, "ein Text");
    return value.get<std::string>();
}

const json& objectArg(const json& args, std::size_t index, const std::string& op) {
    const json& value = arg(args, index);
    if (!value.is_object()) refuse(op, index, "ein Objekt");
    return value;
}

const json& arrayArg(const json& args, std::size_t index, const std::string& op) {
    const json& value = arg(args, index);
    if (!value.is_array()) refuse(op, index, "eine Liste");
    return value;
}

std::string keyArg(const json& args, std::size_t index) { return textOrEmpty(arg(args, index)); }

void OperationTable::sign(const std::string& name, std::vector<api::Param> params, api::TypeRef result) {
    // Creates the entry if it is missing and leaves a registered handler in place, so signing may
    // come before or after the handler.
    Operation& operation = operations_[name];
    operation.signature = {std::move(params), std::move(result)};
    operation.declared = true;
}

}  // namespace arvelo::bindings
