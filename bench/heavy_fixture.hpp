#pragma once

// A heavy but realistic state record for the benchmarks: three children on two timetable periods, two
// contract periods, entries on every school day with absences, trips, substitutions and further work,
// closed months, archived school years, and observations and self-reflections in every month of five years.

#include "arvelo/values.hpp"

namespace arvelo::bench {

// Built once per program and kept.
const Json& heavyState();

}  // namespace arvelo::bench
