// arvelo-engine: one JSON request on standard input, one JSON response on standard output.

#include <chrono>
#include <ctime>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <iomanip>

#include "../dispatch.hpp"

namespace {

std::string localToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string utcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::ostringstream out;
    out << text << '.' << std::setw(3) << std::setfill('0') << millis << 'Z';
    return out.str();
}

void printUsage() {
    std::cout << "Aufruf: arvelo-engine [--list | --help]\n"
                 "Liest eine JSON-Anfrage {\"op\": NAME, \"args\": [...], \"today\": \"YYYY-MM-DD\", \"now\": ISO}\n"
                 "von der Standardeingabe und schreibt {\"ok\": true, \"result\": ...} oder\n"
                 "{\"ok\": false, \"error\": TEXT} (Exit-Status 2).\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::string option = argv[1];
        if (option == "--list") {
            for (const auto& name : arvelo::bindings::operationNames()) std::cout << name << '\n';
            return 0;
        }
        if (option == "--help" || option == "-h") {
            printUsage();
            return 0;
        }
        std::cerr << "arvelo-engine: unbekannte Option " << option << '\n';
        printUsage();
        return 2;
    }

    std::string request{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    auto response = arvelo::bindings::handleRequest(request, {localToday(), utcNow()});
    std::cout << response.text << '\n';
    return response.ok ? 0 : 2;
}
