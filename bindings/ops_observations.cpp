// The observation questionnaires and the rules over stored observations. Stored records are taken as they
// come: repairing them is what the normal forms are for.

#include <string>

#include "arvelo/dates.hpp"
#include "arvelo/observation_view.hpp"
#include "arvelo/observations.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

std::optional<long long> optionalCount(const json& args, std::size_t index, const std::string& op) {
    if (arg(args, index).is_null()) return std::nullopt;
    return intArg(args, index, op);
}

json optionalJson(std::optional<int> value) { return value ? json(*value) : json(nullptr); }

}  // namespace

void registerObservationOperations(OperationTable& table) {
    table["observationTypes"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 0, 0, "observationTypes");
        return observationTypesToJson();
    };
    table["observationQuestionnaire"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "observationQuestionnaire");
        return observationQuestionnaire(keyArg(args, 0), arg(args, 1));
    };
    table["currentQuestionnaireVersion"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "currentQuestionnaireVersion");
        return currentQuestionnaireVersion(keyArg(args, 0));
    };
    table["observationItemsForType"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "observationItemsForType");
        return observationItemsForType(keyArg(args, 0), arg(args, 1));
    };
    table["questionnaireCanRender"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "questionnaireCanRender");
        return questionnaireCanRender(keyArg(args, 0), arg(args, 1));
    };
    table["observationItemsForEntry"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "observationItemsForEntry");
        return observationItemsForEntry(args[0]);
    };
    table["observationItemCountLabel"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "observationItemCountLabel";
        expectArgs(args, 1, 2, op);
        return observationItemCountLabel(keyArg(args, 0), optionalCount(args, 1, op));
    };
    table["observationHelpForItem"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, "observationHelpForItem");
        return observationHelpForItem(keyArg(args, 0), args[1]);
    };
    table["schoolYearForObservationDate"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "schoolYearForObservationDate");
        return optionalJson(schoolYearForObservationDate(args[0]));
    };
    table["observationMonthKeyForDate"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, "observationMonthKeyForDate");
        return observationMonthKeyForDate(args[0], args[1]);
    };
    table["observationDateInSchoolYear"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, "observationDateInSchoolYear");
        return observationDateInSchoolYear(args[0], args[1]);
    };
    // The current time defaults to the request's; an explicit instant is read in local time.
    table["defaultObservationDateForSchoolYear"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 2, "defaultObservationDateForSchoolYear");
        std::string today = arg(args, 1).is_null() ? context.today : toLocalIsoDate(args[1]);
        return defaultObservationDateForSchoolYear(args[0], today);
    };
    table["observationPeriodForSchoolYear"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 3, 4, "observationPeriodForSchoolYear");
        return observationPeriodForSchoolYear(keyArg(args, 0), args[1], args[2], arg(args, 3));
    };
    table["observationSchoolYearStatus"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "observationSchoolYearStatus");
        return observationSchoolYearStatus(args[0]);
    };
    table["createEmptyObservationsState"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 0, 0, "createEmptyObservationsState");
        return createEmptyObservationsState();
    };
    table["normalizeObservationEntry"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 2, "normalizeObservationEntry");
        auto entry = normalizeObservationEntry(args[0], arg(args, 1), idsOf(context), context.now);
        return entry ? std::move(*entry) : json(nullptr);
    };
    table["normalizeObservationAnswers"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 3, "normalizeObservationAnswers");
        return normalizeObservationAnswers(keyArg(args, 0), args[1], arg(args, 2));
    };
    table["normalizeObservationsState"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 2, "normalizeObservationsState");
        return normalizeObservationsState(args[0], arg(args, 1), idsOf(context), context.now);
    };
    table["normalizeObservationsForProfile"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 3, 3, "normalizeObservationsForProfile");
        return normalizeObservationsForProfile(args[0], args[1], args[2], idsOf(context), context.now);
    };
    table["compareObservationEntriesByDateDesc"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, "compareObservationEntriesByDateDesc");
        return compareObservationEntriesByDateDesc(args[0], args[1]);
    };
    table["observationCompletion"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "observationCompletion");
        return observationCompletion(args[0]);
    };
    table["summarizeObservationEntry"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "summarizeObservationEntry");
        return summarizeObservationEntry(args[0]);
    };
    table["latestObservation"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 3, "latestObservation");
        return latestObservation(args[0], keyArg(args, 1), keyArg(args, 2));
    };
    table["observationHasContent"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "observationHasContent");
        return observationHasContent(args[0]);
    };
    table["observationStudentOptions"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 3, "observationStudentOptions");
        return observationStudentOptions(args[0], args[1], arg(args, 2));
    };
    // The workspace: its figures and draft rules over the held record.
    table["observationWorkspaceFigures"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "observationWorkspaceFigures");
        return observationWorkspaceFigures(objectArg(args, 0, "observationWorkspaceFigures"), arg(args, 1));
    };
    table["normalizedStateObservations"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 1, "normalizedStateObservations");
        return normalizedStateObservations(objectArg(args, 0, "normalizedStateObservations"), idsOf(context), context.now);
    };
    table["newObservationDraft"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 4, 4, "newObservationDraft");
        return newObservationDraft(objectArg(args, 0, "newObservationDraft"), keyArg(args, 1), keyArg(args, 2),
                                   keyArg(args, 3), context.today);
    };
    table["observationPeriodAfterDateChange"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 4, 4, "observationPeriodAfterDateChange");
        return observationPeriodAfterDateChange(keyArg(args, 0), args[1], args[2], args[3]);
    };
    table["saveObservationDraft"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "saveObservationDraft";
        expectArgs(args, 4, 4, op);
        return saveObservationDraft(objectArg(args, 0, op), objectArg(args, 1, op), keyArg(args, 2), keyArg(args, 3),
                                    idsOf(context), context.now);
    };
    table["observationStudentLabel"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 3, 3, "observationStudentLabel");
        return observationStudentLabel(trimmedText(args[0]), args[1], args[2]);
    };
}

}  // namespace arvelo::bindings
