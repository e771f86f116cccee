// What the month view, its month sheet, the dashboard and the warnings page draw, each in one call. "today" comes with the request.

#include <string>

#include "arvelo/backup.hpp"
#include "arvelo/month_sheet.hpp"
#include "arvelo/month_view.hpp"
#include "arvelo/workbook.hpp"
#include "arvelo/year_view.hpp"
#include "api_shapes.hpp"
#include "operations.hpp"

namespace arvelo::bindings {

// Registers the read-only operations behind the month, sheet, workbook, warnings and dashboard
// pages, plus two checks on a backup record. Each handler checks the argument count, reads its
// arguments by position and passes them to one domain function, whose result becomes the answer.
// The figures handlers take the record at position 0, where a call with "withState": true puts the
// held one, and the date from the request context.
void registerMonthViewOperations(OperationTable& table) {
    table["monthViewFigures"] = [](const json& args, const RequestContext& context) -> json {
        // Names the operation in argument errors, so it has to match the table key.
        const std::string op = "monthViewFigures";
        // The count is exact: a caller that also sends today as a third argument is refused.
        expectArgs(args, 2, 2, op);
        // C++ leaves the evaluation order of these reads open, so if both arguments have the wrong
        // shape, either one may be reported.
        return monthViewFigures(objectArg(args, 0, op), stringArg(args, 1, op), context.today);
    };
    // Parameters are listed in the order the handler reads them: state at 0, monthKey at 1.
    table.sign("monthViewFigures", {{"state", api::state()}, {"monthKey", api::text()}}, api::monthViewFiguresType());
    table["monthSheetFigures"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "monthSheetFigures";
        expectArgs(args, 2, 2, op);
        return monthSheetFigures(objectArg(args, 0, op), stringArg(args, 1, op), context.today);
    };
    table.sign("monthSheetFigures", {{"state", api::state()}, {"monthKey", api::text()}}, api::monthSheetFiguresType());
    table["monthWorkbookFigures"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "monthWorkbookFigures";
        expectArgs(args, 2, 2, op);
        return monthWorkbookFigures(objectArg(args, 0, op), stringArg(args, 1, op), context.today);
    };
    table.sign("monthWorkbookFigures", {{"state", api::state()}, {"monthKey", api::text()}},
               api::monthWorkbookFiguresType());
    table["schoolYearWorkbookFigures"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "schoolYearWorkbookFigures";
        // No month here: a call that adds a month key has two arguments and is refused.
        expectArgs(args, 1, 1, op);
        return schoolYearWorkbookFigures(objectArg(args, 0, op), context.today);
    };
    table.sign("schoolYearWorkbookFigures", {{"state", api::state()}}, api::schoolYearWorkbookFiguresType());
    table["schoolYearWarningItems"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "schoolYearWarningItems";
        expectArgs(args, 1, 1, op);
        return schoolYearWarningItems(objectArg(args, 0, op), context.today);
    };
    table.sign("schoolYearWarningItems", {{"state", api::state()}}, api::schoolYearWarningsType());
    table["dashboardFigures"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "dashboardFigures";
        expectArgs(args, 2, 2, op);
        return dashboardFigures(objectArg(args, 0, op), stringArg(args, 1, op), context.today);
    };
    table.sign("dashboardFigures", {{"state", api::state()}, {"monthKey", api::text()}}, api::dashboardFiguresType());
    // Backup checks: the refusal text, or null when the record passes.
    table["assertSupportedBackupSchoolYear"] = [](const json& args, const RequestContext&) -> json {
        // Must run before args[0], because operator[] on a const json array does no bounds check.
        expectArgs(args, 1, 1, "assertSupportedBackupSchoolYear");
        // Passed on without objectArg, so a record that is not an object reaches the check instead
        // of raising ArgumentError.
        std::string refusal = unsupportedBackupSchoolYear(args[0]);
        // A refusal is a normal answer, not a thrown error; an empty text becomes null, which the
        // declared maybe(text) allows.
        return refusal.empty() ? json(nullptr) : json(refusal);
    };
    table.sign("assertSupportedBackupSchoolYear", {{"record", api::any()}}, api::maybe(api::text()));
    table["assertNoUnsafeReferencedDuplicateIds"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "assertNoUnsafeReferencedDuplicateIds");
        std::string refusal = unsafeReferencedDuplicateIds(args[0]);
        // Same convention as the school-year check: null means passed, text is the reason.
        return refusal.empty() ? json(nullptr) : json(refusal);
    };
    table.sign("assertNoUnsafeReferencedDuplicateIds", {{"record", api::any()}}, api::maybe(api::text()));
}

}  // namespace arvelo::bindings
