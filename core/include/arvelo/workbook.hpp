#pragma once

// The figures of the spreadsheet export: the month and the school year as typed numbers, dates and times for
// a workbook, from the same month results the printed sheet and the year printout read.
//
// A month sheet:
//   sheetName    the month's label ("September 2026")
//   title        "Stundennachweis" and the person's name (the snapshot's for a closed month)
//   studentNames the students' names or pseudonyms; "-" when none
//   closed       whether the month is written from its closing snapshot
//   rows         one row per entry in date order; a date without entries that has plan or credited hours
//                gets one row of its own. {date, weekday, assignment, from, to, pauseMinutes, hours,
//                planHours, actualHours, activity, note}: times "HH:MM" or "", numbers null where the cell
//                stays empty. planHours and actualHours (the day's credited hours, unrounded) stand on the
//                first row of their date only, so their columns sum to the month's figures.
//   figures      the month's figures as the sheet's footer lists them: {label, kind, value, date, total};
//                kind "hours", "days" or "date" (then `date` holds it); `total` names the column whose sum
//                the figure is ("hours", "planHours", "actualHours"), "" when it is no sum of rows.
// The school year:
//   rows         per month of the year: {key, label, closed, and the year printout's figures as numbers}
//   months       the month sheets of the year, in the same order
// Nothing here throws on bad data.

#include <string_view>

#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

Json monthWorkbookFigures(const RecordFacts& facts, std::string_view monthKey, std::string_view today);
Json schoolYearWorkbookFigures(const RecordFacts& facts, std::string_view today);

}  // namespace arvelo
