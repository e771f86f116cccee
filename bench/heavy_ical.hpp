#pragma once

// A large vacation calendar shaped like the ones publishers offer: all fifteen configurable school years,
// each vacation an all-day event with stamp, id and description, and many other school dates in between.

#include <string>

namespace arvelo::bench {

std::string heavyVacationICal();

}  // namespace arvelo::bench
