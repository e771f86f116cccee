#pragma once

// Checks a backup's state record must pass before it may replace the current data. Each answers its German
// refusal, or "" when the record passes.

#include <string>

#include "arvelo/values.hpp"

namespace arvelo {

// The record's school year must be one of its enabled years (with itself) within the configurable range.
std::string unsupportedBackupSchoolYear(const Json& state);

// Students sharing an id are refused when anything refers to that id (the active observation student, a
// timetable child, an observation entry), in the record and in each archived school year.
std::string unsafeReferencedDuplicateIds(const Json& state);

}  // namespace arvelo
