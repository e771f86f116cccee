// arvelo-engine: one JSON request on standard input, one JSON response on standard output.

#include <array>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <iomanip>

#include "../dispatch.hpp"

namespace {

// The day is taken in the machine's time zone, because near midnight the UTC date can be a day off
// from the user's calendar.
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
    // The remainder keeps only the part below one second: 1700000000042 gives 42. The padding
    // below turns it into "042"; unpadded, ".42" would read as 420 milliseconds.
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

// Standard input, read no further than past the size limit: the engine refuses such a request anyway, and an
// endless or huge input is then never held whole.
std::string readRequest() {
    // The limit is tested before each read, so the text may end up to one chunk of 65536 bytes
    // above it. That excess is what lets the engine see that the request is too large.
    std::string text;
    std::array<char, 1 << 16> chunk;
    while (text.size() <= arvelo::bindings::MAX_REQUEST_BYTES) {
        std::cin.read(chunk.data(), chunk.size());
        // The last read usually comes up short and fails the stream, so its bytes are appended
        // before the stream is tested. Testing first would lose the end of the request.
        text.append(chunk.data(), static_cast<std::size_t>(std::cin.gcount()));
        if (!std::cin) break;
    }
    return text;
}

void printUsage() {
    std::cout << "Aufruf: arvelo-engine [--list | --api-ts [DATEI] | --help]\n"
                 "Liest eine JSON-Anfrage {\"op\": NAME, \"args\": [...], \"today\": \"YYYY-MM-DD\", \"now\": ISO}\n"
                 "von der Standardeingabe und schreibt {\"ok\": true, \"result\": ...} oder\n"
                 "{\"ok\": false, \"error\": TEXT} (Exit-Status 2).\n"
                 "--list nennt die Operationen, --api-ts schreibt die typisierte Schnittstelle der Seite (TypeScript).\n";
}

}  // namespace

// The exit status is 0 for success, 1 when the API file could not be opened for writing, and 2 for
// an unknown option or a refused request.
int main(int argc, char** argv) {
    if (argc > 1) {
        std::string option = argv[1];
        if (option == "--list") {
            for (const auto& name : arvelo::bindings::operationNames()) std::cout << name << '\n';
            return 0;
        }
        if (option == "--api-ts") {
            const std::string api = arvelo::bindings::apiTypeScript();
            if (argc < 3) {
                std::cout << api;
                return 0;
            }
            // Written only when it changed, so that a build without engine changes compiles no page anew.
            std::ifstream current(argv[2], std::ios::binary);
            std::ostringstream held;
            held << current.rdbuf();
            // A file that does not exist yet leaves `current` failed, so it counts as changed. The
            // comparison must come before the output stream is opened, since trunc empties the
            // file.
            if (current && held.str() == api) return 0;
            std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
            out << api;
            return out ? 0 : 1;
        }
        if (option == "--help" || option == "-h") {
            printUsage();
            return 0;
        }
        std::cerr << "arvelo-engine: unbekannte Option " << option << '\n';
        printUsage();
        return 2;
    }

    auto response = arvelo::bindings::handleRequest(readRequest(), {localToday(), utcNow()});
    // A failed request is answered on standard output too, so a caller can read the JSON whatever
    // the exit status.
    std::cout << response.text << '\n';
    return response.ok ? 0 : 2;
}
