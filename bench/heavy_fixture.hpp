#pragma once

// A heavy but realistic state record for the benchmarks: three children on two timetable periods, two
// contract periods, entries on every school day with absences, trips, substitutions and further work,
// closed months, and archived school years.

#include "arvelo/values.hpp"

namespace arvelo::bench {

Json heavyState();

}  // namespace arvelo::bench
