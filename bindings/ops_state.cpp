// Operations on the whole state record: defaults, the normal form, and school-year switching. Each one
// that brings in or brings up a year answers with its closed months' snapshots repaired.

#include "arvelo/ids.hpp"
#include "arvelo/load.hpp"
#include "arvelo/state.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {

// Registers the operations that create, normalise, load, seed or switch a whole state record. Each
// handler passes on the request's id source, and those that normalise, load, empty or switch also
// pass its time. Two of them add a snapshot repair of their own to the record they have just
// received, and return it afterwards.
void registerStateOperations(OperationTable& table) {
    table["createDefaultState"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 0, 0, "createDefaultState");
        return createDefaultState(idsOf(context));
    };
    table.sign("createDefaultState", {}, api::state());
    // Any value is accepted: repairing stored data is the point of these.
    table["normalizeState"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "normalizeState");
        // The normal form comes first because the repair edits the record in place and should meet
        // it in its settled shape. Running both again on the result changes nothing, a property
        // the fuzz target checks.
        json state = normalizeState(args[0], idsOf(context), context.now);
        repairClosedMonthSnapshots(state);
        return state;
    };
    table.sign("normalizeState", {{"record", api::any()}}, api::state());
    table["loadStoredState"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "loadStoredState");
        return loadStoredState(args[0], idsOf(context), context.now);
    };
    table.sign("loadStoredState", {{"record", api::any()}}, api::state());
    table["seedOriginalLists"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 1, "seedOriginalLists");
        // Here the state must already be an object; it is not put through the normal form first.
        return seedOriginalLists(objectArg(args, 0, "seedOriginalLists"), idsOf(context));
    };
    table.sign("seedOriginalLists", {{"state", api::state()}}, api::state());
    table["createEmptyUserState"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 1, 2, "createEmptyUserState");
        return createEmptyUserState(args[0], arg(args, 1), idsOf(context), context.now);
    };
    table.sign("createEmptyUserState", {{"state", api::state()}, api::opt("year", api::any())}, api::state());
    table["switchSchoolYear"] = [](const json& args, const RequestContext& context) {
        expectArgs(args, 2, 2, "switchSchoolYear");
        json state = switchSchoolYear(objectArg(args, 0, "switchSchoolYear"), intArg(args, 1, "switchSchoolYear"),
                                      idsOf(context), context.now);
        // The repair has to follow the switch, since it works in place on the record that the
        // switch returned. It is a different function from the one used after normalizeState.
        repairRestoredYearSnapshots(state);
        return state;
    };
    table.sign("switchSchoolYear", {{"state", api::state()}, {"year", api::number()}}, api::state());
}

}  // namespace arvelo::bindings
