#pragma once

#include <functional>
#include <string>

namespace arvelo::host {

struct ServeOptions {
    int port = 0;  // 0 picks a free port
};

// Serves the embedded page on 127.0.0.1 until SIGINT or SIGTERM. Prints the address as the first line.
// A request's headers must arrive within a few seconds in all, so slow clients cannot hold up the browser.
// Returns the process exit status.
int runServe(const ServeOptions& options);

}  // namespace arvelo::host
