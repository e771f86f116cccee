#pragma once

// One window per data folder: the application identifier a start registers under on the session bus.

#include <string>
#include <string_view>

namespace arvelo::host {

// The default folder keeps the plain application identifier; any other folder gets one of its own, derived
// from its normalised path, so a second start on the same folder finds the first and one on another runs.
std::string applicationIdFor(std::string_view dataDir, std::string_view defaultDataDir);

}  // namespace arvelo::host
