#pragma once

// Helpers for writing handlers, and the registration function of each area.
// A handler takes the JSON argument array in the domain function's own order.

#include <optional>
#include <string>

#include "dispatch.hpp"

namespace arvelo {
class IdSource;
}

namespace arvelo::bindings {

class OperationTable {
public:
    Operation& operator[](const std::string& name) { return operations_[name]; }
    // Registers a command on the held record (see CommandHandler).
    void command(const std::string& name, CommandHandler handler) { operations_[name].command = std::move(handler); }
    // Declares an operation's parameters and answer; every operation is declared where it is registered.
    void sign(const std::string& name, std::vector<api::Param> params, api::TypeRef result);
    std::map<std::string, Operation> take() { return std::move(operations_); }

private:
    std::map<std::string, Operation> operations_;
};

// The argument at `index`, or null when the caller left it out (optional arguments).
const json& arg(const json& args, std::size_t index);
// Refuses a call with fewer than `min` or more than `max` arguments.
void expectArgs(const json& args, std::size_t min, std::size_t max, const std::string& op);
// Typed reads that refuse a value of the wrong shape (ArgumentError names the operation and position).
int intArg(const json& args, std::size_t index, const std::string& op);
std::string stringArg(const json& args, std::size_t index, const std::string& op);
const json& objectArg(const json& args, std::size_t index, const std::string& op);
const json& arrayArg(const json& args, std::size_t index, const std::string& op);
// A type key, person id or filter: the text as given; anything else (a left-out filter too) reads as "".
std::string keyArg(const json& args, std::size_t index);

// A minute of an interval argument: clock minutes with a week's room on either side. Beyond that a value
// is no minute, so no length or sum of intervals can leave an int. Fractions are cut off.
inline constexpr int MAX_INTERVAL_MINUTE = 7 * 24 * 60;
std::optional<int> intervalMinute(double value);

// The request's id source, or the system's random one.
IdSource& idsOf(const RequestContext& context);

void registerCoreOperations(OperationTable& table);      // version, values, dates, months, assignments, entries
void registerCalendarOperations(OperationTable& table);  // built-in school calendar
void registerContractOperations(OperationTable& table);  // contract periods and accounting frame
void registerScheduleOperations(OperationTable& table);  // timetable model
void registerStateOperations(OperationTable& table);     // the state record, its normal form, school-year switching
void registerCreditOperations(OperationTable& table);    // entry and day credit
void registerVacationOperations(OperationTable& table);  // vacation rules and suggested entries
void registerWarningOperations(OperationTable& table);   // month warnings and their acknowledgement
void registerAccountingOperations(OperationTable& table);  // month and year accounting, closing
void registerMonthViewOperations(OperationTable& table);   // what the month view and its sheet draw
void registerObservationOperations(OperationTable& table);     // observation questionnaires and records
void registerSelfReflectionOperations(OperationTable& table);  // self-reflection questionnaires and records
void registerMonthCommands(OperationTable& table);             // the month's entries, settings, closing, fill-in
void registerSettingsCommands(OperationTable& table);          // profile, children, contracts, school years, idle lock
void registerNotesCommands(OperationTable& table);             // observations, reflections, stale acknowledgements
void registerScheduleCommands(OperationTable& table);          // the timetable editor's slots, periods, certificate time

}  // namespace arvelo::bindings
