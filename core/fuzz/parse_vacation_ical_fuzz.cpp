// Any text goes into the iCal reader: it must not crash or hang, its counts must add up, and the imports it
// leads to must be in normal form.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "arvelo/ical.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    arvelo::VacationICalResult result = arvelo::parseVacationICal(text);
    if (result.ignoredEventCount < 0 || result.yearCalendars.size() > 15 ||
        result.schoolYears.size() > result.yearCalendars.size()) {
        std::fprintf(stderr, "parseVacationICal: counts do not add up\n");
        std::abort();
    }
    arvelo::Json imports = arvelo::Json::object();
    for (const auto& calendar : result.yearCalendars) {
        arvelo::Json blocks = arvelo::Json::array();
        for (const auto& block : calendar.blocks) blocks.push_back({{"start", block.start}, {"end", block.end}});
        imports[std::to_string(calendar.year)] = {{"blocks", blocks}, {"dates", calendar.dates}};
    }
    arvelo::Json once = arvelo::normalizeVacationCalendarImports(imports);
    if (arvelo::normalizeVacationCalendarImports(once) != once) {
        std::fprintf(stderr, "normalizeVacationCalendarImports is not idempotent: %s\n", once.dump().c_str());
        std::abort();
    }
    return 0;
}
