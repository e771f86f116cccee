// The self-reflection questionnaires and the rules over stored reflections. Stored records are taken as
// they come: repairing them is what the normal forms are for.

#include <string>

#include "arvelo/self_reflection.hpp"
#include "arvelo/self_reflection_view.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {

// Registers the self-reflection operations in the same pattern throughout: check the count, read
// the arguments, call the arvelo function of the same name, then sign the operation with its
// parameter and result types. Stored entries, dates and versions pass through as raw JSON, the
// type is read as a key, and the workspace requires the state as an object. Two handlers draw on
// the request context, the normal form for ids and the time, and the new draft for the date and
// the time.
void registerSelfReflectionOperations(OperationTable& table) {
    table["selfReflectionQuestionnaire"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "selfReflectionQuestionnaire");
        return selfReflectionQuestionnaire(keyArg(args, 0), arg(args, 1));
    };
    table.sign("selfReflectionQuestionnaire", {{"type", api::text()}, api::opt("version", api::any())}, api::selfReflectionQuestionnaireType());
    table["selfReflectionCanRender"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "selfReflectionCanRender");
        return selfReflectionCanRender(keyArg(args, 0), arg(args, 1));
    };
    table.sign("selfReflectionCanRender", {{"type", api::text()}, api::opt("version", api::any())}, api::boolean());
    table["isValidSelfReflectionDate"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "isValidSelfReflectionDate");
        // The raw value goes in, so a number or null is judged by the date test itself and is not
        // refused beforehand as a wrong argument.
        return isValidSelfReflectionDate(args[0]);
    };
    table.sign("isValidSelfReflectionDate", {{"date", api::any()}}, api::boolean());
    table["normalizeSelfReflectionState"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 1, "normalizeSelfReflectionState");
        return normalizeSelfReflectionState(args[0], idsOf(context), context.now);
    };
    table.sign("normalizeSelfReflectionState", {{"selfReflection", api::any()}}, api::any());
    table["selfReflectionCompletion"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "selfReflectionCompletion");
        return selfReflectionCompletion(args[0]);
    };
    table.sign("selfReflectionCompletion", {{"entry", api::any()}}, api::any());
    table["summarizeSelfReflectionEntry"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "summarizeSelfReflectionEntry");
        return summarizeSelfReflectionEntry(args[0]);
    };
    table.sign("summarizeSelfReflectionEntry", {{"entry", api::any()}}, api::any());
    table["latestSelfReflectionEntry"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "latestSelfReflectionEntry");
        // The type is optional, so keyArg may be asked for index 1 of a one-element array and has
        // to cope with that.
        return latestSelfReflectionEntry(args[0], keyArg(args, 1));
    };
    table.sign("latestSelfReflectionEntry", {{"entries", api::any()}, api::opt("type", api::text())}, api::any());
    // The workspace: its figures and draft rules over the held record.
    table["selfReflectionWorkspaceFigures"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "selfReflectionWorkspaceFigures");
        std::string choice = keyArg(args, 1);
        // An omitted choice reads as an empty key, and an empty key becomes "all", so the figures
        // function is not handed an empty choice. The state is still required to be an object,
        // whatever the choice.
        return selfReflectionWorkspaceFigures(objectArg(args, 0, "selfReflectionWorkspaceFigures"), choice.empty() ? "all" : choice);
    };
    table.sign("selfReflectionWorkspaceFigures", {{"state", api::state()}, api::opt("choice", api::text())}, api::selfReflectionWorkspaceFiguresType());
    table["newSelfReflectionDraft"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 1, "newSelfReflectionDraft");
        // The type is the only argument, since the draft is made without looking at the state.
        // Both the day and the instant come from the request, whereas a new observation draft gets
        // the day alone.
        return newSelfReflectionDraft(keyArg(args, 0), context.today, context.now);
    };
    table.sign("newSelfReflectionDraft", {{"type", api::text()}}, api::selfReflectionDraftType());
}

}  // namespace arvelo::bindings
