// arvelo: the desktop window, or with --serve the same page for a browser on loopback.

#include <cstdlib>
#include <iostream>
#include <string>

#include "desktop.hpp"
#include "identity.hpp"
#include "serve.hpp"
#include "arvelo/version.hpp"

namespace {

// The port and folder shown come from DEFAULT_SERVE_PORT and defaultDataDir(), so the text follows
// a change made there.
void printHelp() {
    std::cout << "Arvelo " << arvelo::APP_VERSION
              << " – Arbeitszeit · Pädagogische Erhebungen · Selbstreflexion\n\n"
                 "Aufruf: arvelo [Optionen]\n\n"
                 "  (ohne Optionen)   öffnet das Fenster\n"
                 "  --serve           stellt die Seite unter http://127.0.0.1 für einen Browser bereit\n"
                 "  --port N          Port für --serve (Standard "
              << arvelo::host::DEFAULT_SERVE_PORT
              << ", 0 wählt einen freien)\n"
                 "  --data-dir DIR    Datenordner des Fensters (Standard: "
              << arvelo::host::defaultDataDir()
              << ")\n"
                 "  --version         zeigt die Version\n"
                 "  --help            zeigt diese Hilfe\n";
}

// Accepts plain decimal digits, without sign or spaces. The limit of five characters keeps
// std::stoi in range, as the largest input is 99999. The port is written before the range check:
// "70000" stores 70000 and returns false, so the caller must not use it after a failure.
bool parsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port <= 65535;
}

}  // namespace

// Options take effect from left to right, and a repeated one replaces the earlier value. --version
// and --help end the program as soon as they are reached; a bad option or value ends it with
// status 2.
int main(int argc, char** argv) {
    bool serve = false;
    int port = arvelo::host::DEFAULT_SERVE_PORT;
    arvelo::host::DesktopOptions desktop;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Advances the loop's own index, so the value is not read as an option afterwards.
        // Whatever follows is taken: "--data-dir --serve" names a folder "--serve".
        auto value = [&](const char* option) -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "arvelo: " << option << " braucht einen Wert\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--version") {
            std::cout << arvelo::host::PRODUCT_NAME << ' ' << arvelo::APP_VERSION << '\n';
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        } else if (arg == "--serve") {
            serve = true;
        } else if (arg == "--port") {
            if (!parsePort(value("--port"), port)) {
                std::cerr << "arvelo: --port erwartet eine Zahl von 0 bis 65535\n";
                return 2;
            }
        } else if (arg == "--data-dir") {
            desktop.dataDir = value("--data-dir");
        } else {
            std::cerr << "arvelo: unbekannte Option " << arg << " (siehe --help)\n";
            return 2;
        }
    }

    // Just the port is passed on here; a --data-dir given along with --serve has no effect.
    if (serve) return arvelo::host::runServe({port});
    return arvelo::host::runDesktop(desktop);
}
