#pragma once

// What the dashboard, the warnings page and the year's printouts show, from one pass over the school year.
//
// schoolYearWarningItems: {items, acknowledgements, acknowledgementsChanged}
//   items: configuration items (periods without a start date), then every month's warnings that are not
//   acknowledged, in school-year and engine order. Each item:
//     {id, monthKey, monthLabel, warning, date, dateText, severity, compact, isBv, acknowledgementKey,
//      targetView, configuration, areas}
//   where areas lists "contract", "schedule", "calendar" as the item's text falls under them.
//   acknowledgements: the stored map pruned to the notices that still occur; acknowledgementsChanged tells
//   whether pruning removed anything.
//
// dashboardFigures: {tiles, yearSummary, rows, yearPrintTiles, bv, setup, profile, warnings}
//   tiles: [{id, label, text, sign}] for the month; rows: one per month, {key, label, closed, future, cells,
//   signs}, cells by column heading; bv: the vacation check as texts; setup: the five data items of the
//   setup strip as booleans; profile: the profile's figures the year printout shows; yearPrintTiles:
//   [{label, value}] the printout's balances (the end balance, marked as a forecast while the school year
//   runs, and then the balance up to today's month); warnings: as schoolYearWarningItems.

#include <string_view>

#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

Json schoolYearWarningItems(const RecordFacts& facts, std::string_view today);

Json dashboardFigures(const RecordFacts& facts, std::string_view monthKey, std::string_view today);

}  // namespace arvelo
