/*
 * Functions returning type descriptions that operation tables place in their signatures, as
 * registerNotesCommands does with the draft shapes; apiTypeScript then writes those signatures out
 * as the page's parameter and result types.
 */
#pragma once

// The named shapes of the engine's answers: the interfaces of the page's generated API.

#include "api_types.hpp"

namespace arvelo::bindings::api {

TypeRef signType();
TypeRef severityType();
TypeRef scaleType();
TypeRef entryType();
TypeRef monthRowType();
TypeRef assignmentType();
TypeRef entryTimePairType();
TypeRef cellLineType();
TypeRef monthViewFiguresType();
TypeRef monthSheetFiguresType();
TypeRef monthWorkbookFiguresType();
TypeRef schoolYearWorkbookFiguresType();
TypeRef schoolYearWarningsType();
TypeRef dashboardFiguresType();
TypeRef monthClosingType();
TypeRef generatedEntriesType();
TypeRef scheduleWeekType();
TypeRef scheduleEditorFiguresType();
TypeRef observationWorkspaceFiguresType();
TypeRef selfReflectionWorkspaceFiguresType();
TypeRef observationQuestionnaireType();
TypeRef selfReflectionQuestionnaireType();
// First argument of saveObservation, which reads it with objectArg, so the shape has to stay an
// object.
TypeRef observationDraftType();
TypeRef selfReflectionDraftType();
TypeRef vacationICalType();
TypeRef certificateDayType();
TypeRef vacationCompletenessType();
TypeRef breakDetailsType();

}  // namespace arvelo::bindings::api
