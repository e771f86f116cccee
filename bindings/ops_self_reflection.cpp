// The self-reflection questionnaires and the rules over stored reflections. Stored records are taken as
// they come: repairing them is what the normal forms are for.

#include <string>

#include "arvelo/self_reflection.hpp"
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
    table["selfReflectionHasContent"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "selfReflectionHasContent");
        return selfReflectionHasContent(args[0]);
    };
}

}  // namespace arvelo::bindings
