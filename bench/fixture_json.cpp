// Prints the heavy benchmark record as JSON, or with --ical the large vacation calendar, for the page tier.
#include <iostream>
#include <string_view>

#include "heavy_fixture.hpp"
#include "heavy_ical.hpp"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--ical") {
        std::cout << arvelo::bench::heavyVacationICal();
    } else {
        std::cout << arvelo::bench::heavyState().dump() << '\n';
    }
    return 0;
}
