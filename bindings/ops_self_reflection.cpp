// The self-reflection questionnaires and the rules over stored reflections. Stored records are taken as
// they come: repairing them is what the normal forms are for.

#include <string>

#include "arvelo/self_reflection.hpp"
#include "arvelo/self_reflection_view.hpp"
#include "operations.hpp"

namespace arvelo::bindings {

void registerSelfReflectionOperations(OperationTable& table) {
    table["selfReflectionTypes"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 0, 0, "selfReflectionTypes");
        return selfReflectionTypesToJson();
    };
    table["selfReflectionQuestionnaire"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "selfReflectionQuestionnaire");
        return selfReflectionQuestionnaire(keyArg(args, 0), arg(args, 1));
    };
    table["currentSelfReflectionVersion"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "currentSelfReflectionVersion");
        return currentSelfReflectionVersion(keyArg(args, 0));
    };
    table["selfReflectionItemsForType"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "selfReflectionItemsForType");
        return selfReflectionItemsForType(keyArg(args, 0), arg(args, 1));
    };
    table["selfReflectionCanRender"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "selfReflectionCanRender");
        return selfReflectionCanRender(keyArg(args, 0), arg(args, 1));
    };
    table["isValidSelfReflectionDate"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "isValidSelfReflectionDate");
        return isValidSelfReflectionDate(args[0]);
    };
    table["createEmptySelfReflectionState"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 0, 0, "createEmptySelfReflectionState");
        return createEmptySelfReflectionState();
    };
    table["normalizeSelfReflectionEntry"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 1, "normalizeSelfReflectionEntry");
        auto entry = normalizeSelfReflectionEntry(args[0], idsOf(context), context.now);
        return entry ? std::move(*entry) : json(nullptr);
    };
    table["normalizeSelfReflectionAnswers"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 3, "normalizeSelfReflectionAnswers");
        return normalizeSelfReflectionAnswers(keyArg(args, 0), args[1], arg(args, 2));
    };
    table["normalizeSelfReflectionState"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 1, "normalizeSelfReflectionState");
        return normalizeSelfReflectionState(args[0], idsOf(context), context.now);
    };
    table["compareSelfReflectionEntriesByDateDesc"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, "compareSelfReflectionEntriesByDateDesc");
        return compareSelfReflectionEntriesByDateDesc(args[0], args[1]);
    };
    table["selfReflectionCompletion"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "selfReflectionCompletion");
        return selfReflectionCompletion(args[0]);
    };
    table["summarizeSelfReflectionEntry"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "summarizeSelfReflectionEntry");
        return summarizeSelfReflectionEntry(args[0]);
    };
    table["latestSelfReflectionEntry"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "latestSelfReflectionEntry");
        return latestSelfReflectionEntry(args[0], keyArg(args, 1));
    };
    // The workspace: its figures and draft rules over the held record.
    table["selfReflectionWorkspaceFigures"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "selfReflectionWorkspaceFigures");
        std::string choice = keyArg(args, 1);
        return selfReflectionWorkspaceFigures(objectArg(args, 0, "selfReflectionWorkspaceFigures"), choice.empty() ? "all" : choice);
    };
    table["normalizedStateSelfReflection"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 1, "normalizedStateSelfReflection");
        return normalizedStateSelfReflection(objectArg(args, 0, "normalizedStateSelfReflection"), idsOf(context), context.now);
    };
    table["newSelfReflectionDraft"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 1, "newSelfReflectionDraft");
        return newSelfReflectionDraft(keyArg(args, 0), context.today, context.now);
    };
    table["saveSelfReflectionDraft"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "saveSelfReflectionDraft";
        expectArgs(args, 3, 3, op);
        return saveSelfReflectionDraft(objectArg(args, 0, op), objectArg(args, 1, op), keyArg(args, 2), idsOf(context),
                                       context.now);
    };
    table["selfReflectionHasContent"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "selfReflectionHasContent");
        return selfReflectionHasContent(args[0]);
    };
}

}  // namespace arvelo::bindings
