/*
 * Describes the shapes of the data passed through the API as named types, put together from text,
 * numbers, booleans, lists, maps, objects and fixed choices. Each function builds its type on the
 * first call, keeps it in a function-local static and returns that same value afterwards, so a
 * shape used in several places is declared once. Larger shapes call the functions of the smaller
 * ones, which declares the inner types before the outer one. Callers therefore need no set order,
 * but the calls must never form a circle: entering a static's initialiser again while it still
 * runs is undefined behaviour in C++.
 */
#include "api_shapes.hpp"

namespace arvelo::bindings::api {

// A figure's sign: how the page colours it.
TypeRef signType() {
    // The empty string is a choice of its own, so a sign field can be required and still say
    // neither negative nor positive.
    static const TypeRef type = declare("Sign", oneOf({literal("negative"), literal("positive"), literal("")}));
    return type;
}

// A closed choice of three words: a fourth severity has to be added here before a warning item
// that carries it fits its declared shape.
TypeRef severityType() {
    static const TypeRef type = declare("Severity", oneOf({literal("error"), literal("warning"), literal("notice")}));
    return type;
}

// The choices of an answer scale.
TypeRef scaleType() {
    // The type is the whole list of choices, not one choice. A field declared with scaleType()
    // therefore holds an array, and a map of scales is a map of arrays.
    static const TypeRef type = declare(
        "Scale", list(object({{"value", text()}, {"label", text()}, optional("color", text())})));
    return type;
}

// Shared by the time pair and the month view. A field added here appears in both, and one made
// required here must be present in both.
TypeRef entryType() {
    // Only id and date are required, so a bare {id, date} fits and readers must expect each other
    // field to be absent. pauseMinutes may be a number or a string: 30 and "30" both fit, so
    // convert it before doing arithmetic. Within dayBreak all five minute figures are required:
    // either the whole breakdown is there or none of it.
    static const TypeRef type = declare("Entry", openObject({
            {"id", text()},
            {"date", text()},
            optional("from", text()),
            optional("to", text()),
            optional("pauseMinutes", oneOf({number(), text()})),
            optional("activity", text()),
            optional("assignment", text()),
            optional("note", text()),
            optional("scheduleDerived", boolean()),
            optional("scheduleHours", number()),
            optional("grossMinutes", number()),
            optional("grossHours", number()),
            optional("hours", number()),
            optional("excludedFromAccounting", boolean()),
            optional("accountingExclusionReason", text()),
            optional("dayBreak", object({
                {"grossMinutes", number()},
                {"requiredBreakMinutes", number()},
                {"existingBreakMinutes", number()},
                {"automaticBreakMinutes", number()},
                {"timingBreakMinutes", number()}}))}));
    return type;
}

TypeRef monthRowType() {
    // All four fields are required. The month is given twice, as the string key and as a number,
    // and the shape does not tie the two together.
    static const TypeRef type = declare("MonthRow", object({
            {"key", text()},
            {"label", text()},
            {"month", number()},
            {"yearOffset", number()}}));
    return type;
}

TypeRef assignmentType() {
    // The ten flags are separate booleans rather than one kind, so an assignment may have several
    // set at once, such as absence together with workerSick. All are required: a new flag added
    // here must be filled for each assignment, the ones it does not apply to included.
    static const TypeRef type = declare("Assignment", object({
            {"name", text()},
            {"absence", boolean()},
            {"workerSick", boolean()},
            {"studentAbsence", boolean()},
            {"direct", boolean()},
            {"planReplacing", boolean()},
            {"timeRequired", boolean()},
            {"schoolRelated", boolean()},
            {"planExtending", boolean()},
            {"noAutomaticBreak", boolean()},
            {"classTrip", boolean()}}));
    return type;
}

// Calls entryType() inside its own initialiser, so Entry is declared by the time EntryTimePair is.
TypeRef entryTimePairType() {
    // The entry is required whatever the outcome says, and outcome is free text here: its possible
    // words are not listed in the type, so a new one needs no change in this place.
    static const TypeRef type = declare("EntryTimePair", object({{"outcome", text()}, {"entry", entryType()}}));
    return type;
}

// One line of a pause or duration cell; the strong line names the rule, a highlighted one what was deducted.
TypeRef cellLineType() {
    // Only the text is required. A missing strong or highlight has to be read as not set, which a
    // plain truth test in the page does.
    static const TypeRef type = declare("CellLine", object({
            {"text", text()},
            optional("strong", boolean()),
            optional("highlight", boolean())}));
    return type;
}

// Uses Sign, Entry and CellLine. Sign and CellLine are each asked for twice in this one
// initialiser; the statics in their functions make the second request return the type already
// declared.
TypeRef monthViewFiguresType() {
    // The display figures stand beside the entries in the cells map, not inside them, so Entry
    // keeps the same shape here as in EntryTimePair. The map's keys are plain strings and the type
    // does not say what they refer to; whoever changes the keys must change the reader with them.
    // Pause and duration are lists, so a cell may have several lines or none.
    static const TypeRef type = declare("MonthViewFigures", object({
            {"key", text()},
            {"label", text()},
            {"closed", boolean()},
            {"chainLocked", boolean()},
            {"readOnly", boolean()},
            {"closedAt", text()},
            {"versionNote", text()},
            {"paidPlusHours", number()},
            {"summary", list(object({
                {"label", text()},
                {"text", text()},
                {"sign", signType()}}))},
            {"warnings", list(object({
                {"text", text()},
                {"shown", text()},
                {"bv", boolean()},
                {"notice", boolean()},
                {"date", text()},
                {"bvVacation", boolean()},
                {"acknowledgementKey", text()}}))},
            {"days", list(object({
                {"date", text()},
                {"dateText", text()},
                {"weekday", text()},
                {"weekend", boolean()},
                {"holiday", boolean()},
                {"vacation", boolean()},
                {"planLabel", text()},
                {"actualText", text()},
                {"deviationText", text()},
                {"deviationSign", signType()},
                {"warned", boolean()},
                {"relevant", boolean()}}))},
            {"entries", list(entryType())},
            {"cells", map(object({
                {"hoursText", text()},
                {"pause", list(cellLineType())},
                {"duration", list(cellLineType())},
                {"pauseApplies", boolean()},
                {"scheduleBadge", boolean()}}))}}));
    return type;
}

// The figures of this sheet are text, ready to be shown, while the workbook shapes below carry
// hours as numbers. Warnings too are plain strings here, not the objects of the month view.
TypeRef monthSheetFiguresType() {
    // Each inner row is a tuple of exactly six strings, told apart by position alone. Since all
    // six have the same type, two swapped cells still fit the shape, so a change of column order
    // must be made on the filling and the reading side together.
    static const TypeRef type = declare("MonthSheetFigures", object({
            {"title", text()},
            {"coverTitle", text()},
            {"header", object({{"name", text()}, {"studentNames", text()}, {"monthName", text()}, {"year", text()},
                               {"contractHoursLabel", text()}, {"workDaysLabel", text()}})},
            {"days", list(object({{"date", text()}, {"dateText", text()}, {"weekday", text()}, {"weekend", boolean()},
                                  {"holiday", boolean()}, {"vacation", boolean()}, {"actualText", text()},
                                  {"deviationText", text()}, {"deviationSign", signType()},
                                  {"rows", list(tuple({text(), text(), text(), text(), text(), text()}))}}))},
            {"cover", list(object({{"label", text()}, {"value", text()}}))},
            {"account", list(object({{"label", text()}, {"value", text()}, {"sign", signType()}}))},
            {"absences", list(object({{"label", text()}, {"value", text()}}))},
            {"warnings", list(text())}}));
    return type;
}

// Also forms the months of the school-year workbook, so a change to this shape alters both
// exports.
TypeRef monthWorkbookFiguresType() {
    // In the rows, maybe() marks numbers that can be null, which keeps "no value" apart from 0; a
    // reader must test for null, as 0 is a real figure. In the figures, kind tells which field
    // counts: value and date are both present even though a "date" figure needs only the date. The
    // non-empty choices of total are spelled like the row fields planHours and actualHours, so
    // keep the names in step.
    static const TypeRef type = declare("MonthWorkbookFigures", object({
            {"sheetName", text()},
            {"title", text()},
            {"studentNames", text()},
            {"closed", boolean()},
            {"rows", list(object({{"date", text()}, {"weekday", text()}, {"assignment", text()}, {"from", text()},
                                  {"to", text()}, {"pauseMinutes", maybe(number())}, {"hours", maybe(number())},
                                  {"planHours", maybe(number())}, {"actualHours", maybe(number())},
                                  {"activity", text()}, {"note", text()}}))},
            {"figures", list(object({{"label", text()},
                                     {"kind", oneOf({literal("hours"), literal("days"), literal("date")})},
                                     {"value", number()},
                                     {"date", text()},
                                     {"total", oneOf({literal(""), literal("planHours"), literal("actualHours")})}}))}}));
    return type;
}

TypeRef schoolYearWorkbookFiguresType() {
    // The rows hold one line of totals each, the months the complete month workbooks. They are two
    // separate lists, and the shape does not promise that they have equal length or order; key is
    // found in the rows only, while a month workbook has sheetName and title.
    static const TypeRef type = declare("SchoolYearWorkbookFigures", object({
            {"rows", list(object({{"key", text()}, {"label", text()}, {"closed", boolean()},
                                  {"contractTargetHours", number()}, {"planHours", number()},
                                  {"actualHours", number()}, {"paidPlusHours", number()}, {"monthSaldo", number()},
                                  {"cumulativeSaldo", number()}, {"vacationDays", number()}, {"sickDays", number()},
                                  {"studentAbsenceDays", number()}, {"substitutionDays", number()},
                                  {"dbHours", number()}, {"travelHours", number()}, {"otherHours", number()}}))},
            {"months", list(monthWorkbookFiguresType())}}));
    return type;
}

// Used inside the dashboard figures, so a changed warning item changes what the dashboard receives
// as well.
TypeRef schoolYearWarningsType() {
    // The acknowledgements travel with the items, and acknowledgementsChanged tells the receiver
    // whether they differ, without a comparison of its own. The values in that map are any(), so
    // nothing about their content is checked by the type. severity is limited to the three words
    // of Severity, whereas targetView and areas are free text.
    static const TypeRef type = declare("SchoolYearWarnings", object({
            {"items", list(object({
                {"id", text()},
                {"monthKey", text()},
                {"monthLabel", text()},
                {"warning", text()},
                {"date", text()},
                {"dateText", text()},
                {"severity", severityType()},
                {"compact", text()},
                {"isBv", boolean()},
                {"acknowledgementKey", text()},
                {"targetView", text()},
                {"configuration", boolean()},
                {"areas", list(text())}}))},
            {"acknowledgements", map(any())},
            {"acknowledgementsChanged", boolean()}}));
    return type;
}

TypeRef dashboardFiguresType() {
    // The signs of tiles and rows are plain text here, not the Sign choice, so the type does not
    // limit them to its three values. Cells and signs are two maps per row: a column's text and
    // its sign are looked up separately, and a key may be in one and not in the other. The setup
    // map likewise leaves its keys open.
    static const TypeRef type = declare("DashboardFigures", object({
            {"tiles", list(object({
                {"id", text()},
                {"label", text()},
                {"text", text()},
                {"sign", text()}}))},
            {"yearSummary", text()},
            {"rows", list(object({
                {"key", text()},
                {"label", text()},
                {"closed", boolean()},
                {"future", boolean()},
                {"cells", map(text())},
                {"signs", map(text())}}))},
            {"yearPrintTiles", list(object({
                {"label", text()},
                {"value", text()}}))},
            {"bv", object({
                {"summary", text()},
                {"openAtFirst", boolean()},
                {"missingTotal", number()},
                {"figures", list(text())},
                {"tiles", list(object({
                    {"label", text()},
                    {"value", text()}}))},
                {"rules", list(object({
                    {"label", text()},
                    {"status", text()},
                    {"statusText", text()},
                    {"expected", text()},
                    {"actual", text()},
                    {"line", text()}}))}})},
            {"setup", map(boolean())},
            {"profile", object({
                {"vacationDays", text()},
                {"contractHours", text()},
                {"workDays", text()}})},
            {"warnings", schoolYearWarningsType()}}));
    return type;
}

TypeRef monthClosingType() {
    // One shape serves both results: accepted decides, refusal and errors are present in either
    // case, and settings may be null. Read accepted first and test settings before using it.
    static const TypeRef type = declare("MonthClosing", object({
            {"accepted", boolean()},
            {"refusal", text()},
            {"errors", list(text())},
            {"settings", maybe(map(any()))}}));
    return type;
}

TypeRef generatedEntriesType() {
    // Carries a whole state, not just the new entries. created and dates are independent fields:
    // the type does not tie the number to the length of the list.
    static const TypeRef type = declare("GeneratedEntries", object({{"state", state()}, {"created", number()}, {"dates", list(text())}}));
    return type;
}

// A child's even or odd week in the timetable editor.
TypeRef scheduleWeekType() {
    // Every row has both the times and their placeholders, so an inherited day can be told by its
    // flag and not by a missing field. pauseMinutes can be null, which is different from a pause
    // of 0 minutes.
    static const TypeRef type = declare("ScheduleWeek", object({
            {"hours", number()},
            {"hoursText", text()},
            {"rows", list(object({
                {"weekday", text()},
                {"from", text()},
                {"to", text()},
                {"inherited", boolean()},
                {"placeholderFrom", text()},
                {"placeholderTo", text()},
                {"pauseMinutes", maybe(number())},
                {"hours", number()},
                {"hoursText", text()},
                {"conflictNote", text()}}))}}));
    return type;
}

TypeRef scheduleEditorFiguresType() {
    // Even and odd week share one type, and both are required for each child. A conflict lists its
    // children twice, as childIds and as names; the shape does not pair the two lists, so matching
    // by position relies on the code that fills them.
    static const TypeRef type = declare("ScheduleEditorFigures", object({
            {"children", list(object({
                {"id", text()},
                {"name", text()},
                {"preLeadMinutes", number()},
                {"postLeadMinutes", number()},
                {"conflict", boolean()},
                {"evenWeek", scheduleWeekType()},
                {"oddWeek", scheduleWeekType()}}))},
            {"conflicts", list(object({
                {"week", text()},
                {"weekday", text()},
                {"from", text()},
                {"to", text()},
                {"childIds", list(text())},
                {"names", list(text())}}))}}));
    return type;
}

TypeRef observationWorkspaceFiguresType() {
    // latestId is null when there is no entry, while latestText is still a string. In summary and
    // answers every field is optional, so even {} fits: check for warning, then for lists or rows,
    // before drawing either.
    static const TypeRef type = declare("ObservationWorkspaceFigures", object({
            {"schoolYear", number()},
            {"schoolYearText", text()},
            {"options", list(object({{"id", text()}, {"label", text()}, {"inactive", boolean()}}))},
            {"personId", text()},
            {"personLabel", text()},
            {"types", list(object({{"key", text()}, {"title", text()}, {"periodLabel", text()}, {"cadence", text()},
                                   {"itemCountLabel", text()}, {"latestId", maybe(text())}, {"latestText", text()}}))},
            {"entries", list(object({
                {"id", text()}, {"type", text()}, {"known", boolean()}, {"canRender", boolean()}, {"title", text()},
                {"periodText", text()}, {"dateText", text()}, {"completionText", text()}, {"statusNote", text()},
                {"version", text()}, {"schoolYearText", text()}, {"answerCount", number()},
                {"summary", object({optional("warning", text()),
                                    optional("lists", list(object({{"heading", text()},
                                                                   {"rows", list(object({{"label", text()}, {"count", number()}}))}})))})},
                {"answers", object({optional("warning", text()),
                                    optional("rows", list(object({{"text", text()}, {"values", text()}, {"note", text()}})))})}}))}}));
    return type;
}

TypeRef selfReflectionWorkspaceFiguresType() {  // types[].latestId: null without an entry
    // Unlike the observation entries, the warnings here are required strings and bars and rows are
    // required lists, so "nothing to show" is an empty value and not a missing field. Each bar
    // segment brings its own width, position and colour, which spares the page that calculation.
    static const TypeRef type = declare("SelfReflectionWorkspaceFigures", object({
            {"types", list(object({
                {"key", text()},
                {"title", text()},
                {"subtitle", text()},
                {"cadence", text()},
                {"countText", text()},
                {"latestId", maybe(text())},
                {"latestText", text()}}))},
            {"entries", list(object({
                {"id", text()},
                {"type", text()},
                {"known", boolean()},
                {"canRender", boolean()},
                {"title", text()},
                {"dateText", text()},
                {"completionText", text()},
                {"listLine", text()},
                {"version", text()},
                {"note", text()},
                {"bars", list(object({
                    {"label", text()},
                    {"total", number()},
                    {"totalText", text()},
                    {"segments", list(object({
                        {"value", text()},
                        {"label", text()},
                        {"count", number()},
                        {"width", number()},
                        {"position", number()},
                        {"color", text()},
                        {"tooltip", text()}}))}}))},
                {"rows", list(object({
                    {"number", number()},
                    {"text", text()},
                    {"competence", text()},
                    {"importance", text()},
                    {"note", text()}}))},
                {"detailWarning", text()},
                {"printWarning", text()}}))},
            {"export", object({
                {"selection", text()},
                {"contextLine", text()},
                {"printSubtitle", text()},
                {"entryIds", list(text())}})}}));
    return type;
}

TypeRef observationQuestionnaireType() {
    // scales is an open map, so another scale needs no change here. A help value is one of two
    // objects or a bare string. All fields of both objects are optional, so one with only a title
    // fits either; anchors, or prompt and questions, tell them apart. Both are declared inside
    // this initialiser, which runs once, so their names are declared once too.
    static const TypeRef type = declare("ObservationQuestionnaire", object({
            {"type", text()},
            {"known", boolean()},
            {"title", text()},
            {"periodLabel", text()},
            {"cadence", text()},
            {"currentVersion", number()},
            {"version", any()},
            {"canRender", boolean()},
            {"itemCountLabel", text()},
            {"items", list(object({{"id", text()}, {"text", text()}, optional("cat", text()), optional("dim", text())}))},
            {"scales", map(scaleType())},
            {"help", map(oneOf({declare("AnchorHelp", object({optional("title", text()), optional("anchors", map(text()))})),
                                declare("PromptHelp", object({optional("title", text()), optional("prompt", text()),
                                                              optional("questions", list(text()))})),
                                text()}))}}));
    return type;
}

TypeRef selfReflectionQuestionnaireType() {
    // The two scales are fixed fields, not a map as for observations: a third one has to be added
    // here, and in the draft's answers as well. version is any() while currentVersion is a number,
    // so do not assume the two can be compared as numbers.
    static const TypeRef type = declare("SelfReflectionQuestionnaire", object({
            {"type", text()},
            {"known", boolean()},
            {"title", text()},
            {"subtitle", text()},
            {"cadence", text()},
            {"currentVersion", number()},
            {"version", any()},
            {"canRender", boolean()},
            {"items", list(object({{"id", text()}, {"text", text()}, {"example", text()}}))},
            {"scales", object({{"competence", scaleType()}, {"importance", scaleType()}})}}));
    return type;
}

TypeRef observationDraftType() {
    // Answers are nested two deep, with text at the bottom, as in {"a": {"b": "c"}}; neither level
    // fixes its keys. createdAt may be missing, so a reader cannot count on it.
    static const TypeRef type = declare("ObservationDraft", openObject({
            {"id", text()},
            {"type", text()},
            {"studentId", text()},
            {"studentNameSnapshot", text()},
            {"date", text()},
            {"period", text()},
            {"questionnaireVersion", any()},
            {"answers", map(map(text()))},
            optional("createdAt", text())}));
    return type;
}

TypeRef selfReflectionDraftType() {
    // Each answer is an object with three optional parts, so a half-filled draft such as {"a":
    // {"importance": "b"}} fits. The note beside the answers belongs to the whole draft and is
    // required, unlike the note within an answer.
    static const TypeRef type = declare("SelfReflectionDraft", openObject({
            {"id", text()},
            {"type", text()},
            {"date", text()},
            {"questionnaireVersion", any()},
            {"answers", map(object({optional("competence", text()), optional("importance", text()), optional("note", text())}))},
            {"note", text()}}));
    return type;
}

TypeRef vacationICalType() {
    // Each calendar spells out complete, missingGroups and groups itself rather than using
    // VacationCompleteness, so a change to those three fields has to be made in both places.
    // refusal is present on success too, next to lists and counts that are also required.
    static const TypeRef type = declare("VacationICal", object({
            {"dates", list(text())},
            {"schoolYears", list(number())},
            {"yearCalendars", list(object({
                {"year", number()},
                {"dates", list(text())},
                {"blocks", list(object({
                    {"start", text()},
                    {"end", text()}}))},
                {"complete", boolean()},
                {"missingGroups", list(text())},
                {"groups", map(boolean())}}))},
            {"eventCount", number()},
            {"vacationEventCount", number()},
            {"ignoredEventCount", number()},
            {"skippedEvents", list(object({
                {"year", number()},
                {"summary", text()},
                {"start", text()},
                {"end", text()},
                {"schoolDays", list(text())}}))},
            {"refusal", text()}}));
    return type;
}

TypeRef certificateDayType() {
    // Date and end time are separate strings, both required; the type says nothing about their
    // format.
    static const TypeRef type = declare("CertificateDay", object({
            {"id", text()},
            {"label", text()},
            {"date", text()},
            {"endTime", text()}}));
    return type;
}

TypeRef vacationCompletenessType() {
    // groups gives a boolean per group and missingGroups a list of names, so the same finding can
    // be read as a lookup or as a list; code that fills one must keep the other in agreement.
    static const TypeRef type = declare("VacationCompleteness", object({
            {"complete", boolean()},
            {"missingGroups", list(text())},
            {"groups", map(boolean())}}));
    return type;
}

TypeRef breakDetailsType() {
    // These three minute figures also occur in the dayBreak of Entry, which has its own inline
    // object with the gross and required minutes added. Renaming one here does not rename it
    // there.
    static const TypeRef type = declare("BreakDetails", object({
            {"existingBreakMinutes", number()},
            {"timingBreakMinutes", number()},
            {"automaticBreakMinutes", number()}}));
    return type;
}

}  // namespace arvelo::bindings::api
