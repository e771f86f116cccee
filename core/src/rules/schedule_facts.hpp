#pragma once

// What the timetable derives for the record's facts. RecordFacts calls these once and keeps the result;
// every other caller asks the facts.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "arvelo/dates.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

Json buildCertificateDays(const RecordFacts& facts);
std::vector<TimetableTerm> buildTimetableTerms(const Json& state);
// Nothing when the date has no slot whatever the timetable says (not plannable, no period).
std::optional<SlotShape> scheduleSlotShape(const RecordFacts& facts, std::string_view date, Days day);
// Nothing when no lesson of the date keeps a valid time.
std::shared_ptr<const PlanSlot> buildPlanSlot(const RecordFacts& facts, const SlotShape& shape, std::string_view date);

}  // namespace arvelo
