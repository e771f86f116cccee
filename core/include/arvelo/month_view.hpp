#pragma once

// What the month view draws for one month, computed in one call: state of the month (open, chain-locked,
// closed), the summary figures, the visible warnings with their actions, one row of facts per calendar day
// and the display cells of every shown entry. The page lays it out and adds nothing but local time.

#include <string>
#include <string_view>
#include <vector>

#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// The ISO dates written in a text as D.M.YYYY (one or two digits for day and month, whole words), in order.
std::vector<std::string> datesFromText(std::string_view text);

// "{prefix}: nach Betriebsvereinbarung erwartet {list}." with more than four dates becomes
// "{prefix}: nach Betriebsvereinbarung erwartet {n} Tage: {first} - {last}."; any other text stays.
std::string compactWarning(std::string_view text);

// The view's facts for the month key of the state's school year; "today" as in computeMonth.
Json monthViewFigures(const RecordFacts& facts, std::string_view monthKey, std::string_view today);

}  // namespace arvelo
