#pragma once

// What the vacation rules derive for the record's facts. RecordFacts calls this once and keeps the
// result; every other caller asks the facts.

#include <memory>

#include "arvelo/facts.hpp"

namespace arvelo {

std::shared_ptr<const VacationStatus> deriveVacationStatus(const RecordFacts& facts);

}  // namespace arvelo
