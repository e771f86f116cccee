#pragma once

#include <string>
#include <string_view>

namespace arvelo {

// Raised together with the page's APP_VERSION.
inline constexpr std::string_view APP_VERSION = "0.1.29";

std::string coreVersion();

}  // namespace arvelo
