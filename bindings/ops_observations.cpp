// The observation questionnaires and the rules over stored observations. Stored records are taken as they
// come: repairing them is what the normal forms are for.

#include <string>

#include "arvelo/dates.hpp"
#include "arvelo/observation_view.hpp"
#include "arvelo/observations.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// Registers the observation operations: a handler checks the argument count, converts what needs a
// definite type and passes the rest as raw JSON to the arvelo function of the same name. The
// questionnaire type goes through keyArg and the held state through objectArg, while dates, school
// years and entries are handed over as they come. The request context is used in three places: the
// default date, the normal form and a new draft. optionalCount turns a null count into nullopt and
// keeps zero as a number; optionalJson does the reverse for a result.
std::optional<long long> optionalCount(const json& args, std::size_t index, const std::string& op) {
    if (arg(args, index).is_null()) return std::nullopt;
    return intArg(args, index, op);
}

// The test is on whether a value is present, not on the value itself: 0 comes back as 0, and an
// empty optional becomes null.
json optionalJson(std::optional<int> value) { return value ? json(*value) : json(nullptr); }

}  // namespace

void registerObservationOperations(OperationTable& table) {
    table["observationQuestionnaire"] = [](const json& args, const RequestContext&) -> json {
        // The bounds mirror the signature below: one required type and one optional version. The
        // version is read with arg because it may be absent, and indexing a const JSON array past
        // its end is undefined. Plain args[i] is for positions that the count, or a null test, has
        // shown to exist.
        expectArgs(args, 1, 2, "observationQuestionnaire");
        return observationQuestionnaire(keyArg(args, 0), arg(args, 1));
    };
    table.sign("observationQuestionnaire", {{"type", api::text()}, api::opt("version", api::any())}, api::observationQuestionnaireType());
    table["currentQuestionnaireVersion"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "currentQuestionnaireVersion");
        return currentQuestionnaireVersion(keyArg(args, 0));
    };
    table.sign("currentQuestionnaireVersion", {{"type", api::text()}}, api::number());
    table["questionnaireCanRender"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "questionnaireCanRender");
        return questionnaireCanRender(keyArg(args, 0), arg(args, 1));
    };
    table.sign("questionnaireCanRender", {{"type", api::text()}, api::opt("version", api::any())}, api::boolean());
    table["observationItemCountLabel"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "observationItemCountLabel";
        expectArgs(args, 1, 2, op);
        // An omitted or null count arrives as nullopt and an explicit 0 as 0, so the label
        // function can tell "no count given" from a count of zero.
        return observationItemCountLabel(keyArg(args, 0), optionalCount(args, 1, op));
    };
    table.sign("observationItemCountLabel", {{"type", api::text()}, api::opt("count", api::number())}, api::text());
    table["observationHelpForItem"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, "observationHelpForItem");
        return observationHelpForItem(keyArg(args, 0), args[1]);
    };
    table.sign("observationHelpForItem", {{"type", api::text()}, {"itemId", api::any()}}, api::any());
    table["schoolYearForObservationDate"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "schoolYearForObservationDate");
        // A date for which the function yields no school year gives null, not 0 and not an error;
        // api::maybe in the signature announces this.
        return optionalJson(schoolYearForObservationDate(args[0]));
    };
    table.sign("schoolYearForObservationDate", {{"date", api::any()}}, api::maybe(api::number()));
    table["observationMonthKeyForDate"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 2, "observationMonthKeyForDate");
        return observationMonthKeyForDate(args[0], args[1]);
    };
    table.sign("observationMonthKeyForDate", {{"date", api::any()}, {"schoolYear", api::any()}}, api::text());
    // The current time defaults to the request's; an explicit instant is read in local time.
    table["defaultObservationDateForSchoolYear"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 2, "defaultObservationDateForSchoolYear");
        // args[1] is touched only after arg has shown that it is there and not null. The request's
        // today is already a date and is used unchanged, while an explicit instant has to be
        // converted first, since its calendar day depends on the zone: 2026-03-01T23:30Z is
        // already 2026-03-02 one hour east of UTC.
        std::string today = arg(args, 1).is_null() ? context.today : toLocalIsoDate(args[1]);
        return defaultObservationDateForSchoolYear(args[0], today);
    };
    table.sign("defaultObservationDateForSchoolYear", {{"schoolYear", api::any()}, api::opt("today", api::text())}, api::text());
    table["observationPeriodForSchoolYear"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 3, 4, "observationPeriodForSchoolYear");
        return observationPeriodForSchoolYear(keyArg(args, 0), args[1], args[2], arg(args, 3));
    };
    table.sign("observationPeriodForSchoolYear", {{"type", api::text()}, {"date", api::any()}, {"schoolYear", api::any()}, api::opt("period", api::any())}, api::text());
    table["normalizeObservationsState"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 1, 2, "normalizeObservationsState");
        // The one observation handler that needs an id source; it and the current time come from
        // the request. The observations skip objectArg, so a value of the wrong type reaches the
        // normal form instead of being refused here.
        return normalizeObservationsState(args[0], arg(args, 1), idsOf(context), context.now);
    };
    table.sign("normalizeObservationsState", {{"observations", api::any()}, api::opt("profile", api::any())}, api::any());
    table["observationCompletion"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "observationCompletion");
        return observationCompletion(args[0]);
    };
    table.sign("observationCompletion", {{"entry", api::any()}}, api::any());
    table["summarizeObservationEntry"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "summarizeObservationEntry");
        return summarizeObservationEntry(args[0]);
    };
    table.sign("summarizeObservationEntry", {{"entry", api::any()}}, api::any());
    table["latestObservation"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 3, "latestObservation");
        // Type and student id may both be left out, so this line relies on keyArg coping with an
        // index past the end: with one argument given, 1 and 2 are both beyond it. A stricter
        // keyArg would break the short form of the call.
        return latestObservation(args[0], keyArg(args, 1), keyArg(args, 2));
    };
    table.sign("latestObservation", {{"entries", api::any()}, api::opt("type", api::text()), api::opt("studentId", api::text())}, api::any());
    table["observationStudentOptions"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 2, 3, "observationStudentOptions");
        return observationStudentOptions(args[0], args[1], arg(args, 2));
    };
    table.sign("observationStudentOptions", {{"students", api::any()}, {"entries", api::any()}, api::opt("activeId", api::any())}, api::any());
    // The workspace: its figures and draft rules over the held record.
    table["observationWorkspaceFigures"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 2, "observationWorkspaceFigures");
        // The figures are drawn from the whole state, so argument 0 is read as an object, unlike
        // the bare entry lists that the handlers above accept.
        return observationWorkspaceFigures(objectArg(args, 0, "observationWorkspaceFigures"), arg(args, 1));
    };
    table.sign("observationWorkspaceFigures", {{"state", api::state()}, api::opt("studentId", api::text())}, api::observationWorkspaceFiguresType());
    table["newObservationDraft"] = [](const json& args, const RequestContext& context) -> json {
        expectArgs(args, 4, 4, "newObservationDraft");
        // Four arguments become five values, with the request's today added last. Type, student id
        // and month key are all read as texts, so the compiler would not notice if two of them
        // changed places.
        return newObservationDraft(objectArg(args, 0, "newObservationDraft"), keyArg(args, 1), keyArg(args, 2),
                                   keyArg(args, 3), context.today);
    };
    table.sign("newObservationDraft", {{"state", api::state()}, {"type", api::text()}, {"studentId", api::text()}, {"monthKey", api::text()}}, api::observationDraftType());
    table["observationPeriodAfterDateChange"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 4, 4, "observationPeriodAfterDateChange");
        // The period comes second here, before the date, whereas observationPeriodForSchoolYear
        // takes it last. Both are raw JSON, so a mixed-up order would compile and go wrong only at
        // run time.
        return observationPeriodAfterDateChange(keyArg(args, 0), args[1], args[2], args[3]);
    };
    table.sign("observationPeriodAfterDateChange", {{"type", api::text()}, {"period", api::any()}, {"date", api::any()}, {"schoolYear", api::any()}}, api::text());
    table["observationStudentLabel"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 3, 3, "observationStudentLabel");
        // Entries come before students here, the reverse of observationStudentOptions, and again
        // nothing but the order tells the two apart. The id goes through trimmedText, so the label
        // function does not get the raw argument.
        return observationStudentLabel(trimmedText(args[0]), args[1], args[2]);
    };
    table.sign("observationStudentLabel", {{"studentId", api::any()}, {"entries", api::any()}, {"students", api::any()}}, api::text());
}

}  // namespace arvelo::bindings
