// What the month view, its month sheet, the dashboard and the warnings page draw, each in one call. "today" comes with the request.

#include <string>

#include "arvelo/backup.hpp"
#include "arvelo/month_sheet.hpp"
#include "arvelo/month_view.hpp"
#include "arvelo/year_view.hpp"
#include "operations.hpp"

namespace arvelo::bindings {

void registerMonthViewOperations(OperationTable& table) {
    table["monthViewFigures"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "monthViewFigures";
        expectArgs(args, 2, 2, op);
        return monthViewFigures(objectArg(args, 0, op), stringArg(args, 1, op), context.today);
    };
    table["monthSheetFigures"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "monthSheetFigures";
        expectArgs(args, 2, 2, op);
        return monthSheetFigures(objectArg(args, 0, op), stringArg(args, 1, op), context.today);
    };
    table["schoolYearWarningItems"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "schoolYearWarningItems";
        expectArgs(args, 1, 1, op);
        return schoolYearWarningItems(objectArg(args, 0, op), context.today);
    };
    table["dashboardFigures"] = [](const json& args, const RequestContext& context) -> json {
        const std::string op = "dashboardFigures";
        expectArgs(args, 2, 2, op);
        return dashboardFigures(objectArg(args, 0, op), stringArg(args, 1, op), context.today);
    };
    // Backup checks: the refusal text, or null when the record passes.
    table["assertSupportedBackupSchoolYear"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "assertSupportedBackupSchoolYear");
        std::string refusal = unsupportedBackupSchoolYear(args[0]);
        return refusal.empty() ? json(nullptr) : json(refusal);
    };
    table["assertNoUnsafeReferencedDuplicateIds"] = [](const json& args, const RequestContext&) -> json {
        expectArgs(args, 1, 1, "assertNoUnsafeReferencedDuplicateIds");
        std::string refusal = unsafeReferencedDuplicateIds(args[0]);
        return refusal.empty() ? json(nullptr) : json(refusal);
    };
    table["compactWarning"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "compactWarning";
        expectArgs(args, 1, 1, op);
        return compactWarning(stringArg(args, 0, op));
    };
    table["datesFromText"] = [](const json& args, const RequestContext&) -> json {
        const std::string op = "datesFromText";
        expectArgs(args, 1, 1, op);
        return json(datesFromText(stringArg(args, 0, op)));
    };
}

}  // namespace arvelo::bindings
