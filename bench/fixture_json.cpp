// Prints the heavy benchmark record as JSON, for the page tier of the benchmarks.
#include <iostream>

#include "heavy_fixture.hpp"

int main() {
    std::cout << arvelo::bench::heavyState().dump() << '\n';
    return 0;
}
