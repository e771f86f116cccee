#pragma once

// The month sheet ("Monatsblatt"): every text of the printed time sheet of one month, ready to lay out.
//
// Shape of the result:
//   title      the framed title line: "Stundennachweis" and the person's name (the snapshot's for a closed month)
//   coverTitle the heading of the "Deckblatt" table, with the same name
//   header     {name, studentNames, monthName, year, contractHoursLabel, workDaysLabel}
//   days       per date of the month, ascending:
//              {date, dateText, weekday, weekend, holiday, vacation, actualText, deviationText, deviationSign,
//               rows}, where rows holds at least six rows of six texts
//              (von, bis, Pause, Dauer, Tätigkeit, Zuordnung): the plan row, one row per entry, empty rows
//   cover      [{label, value}]        "Deckblatt" table
//   account    [{label, value, sign}]  "Monatsrechnung" table; sign "negative", "positive" or ""
//   absences   [{label, value}]        "Abwesenheiten und Prüfwerte" table
//   warnings   every warning of the month, acknowledged ones included, compacted (for the printout)
// Signs are "negative", "positive" or "" (no styling). Nothing here throws on bad data.

#include <string>
#include <string_view>

#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// The sheet's title ("Stundennachweis" and the name) and its students ("-" when none) for a month result.
struct MonthSheetHeading {
    std::string title;
    std::string studentNames;
};
MonthSheetHeading monthSheetHeading(const RecordFacts& facts, const Json& month);

// Computes the month itself (a closed month with a complete snapshot reads the snapshot).
Json monthSheetFigures(const RecordFacts& facts, std::string_view monthKey, std::string_view today);

}  // namespace arvelo
