/*
 * Hands out the APP_VERSION constant as a newly built string.
 */
#include "arvelo/version.hpp"

namespace arvelo {

std::string coreVersion() { return std::string(APP_VERSION); }

}  // namespace arvelo
