#include "serve.hpp"

#include <httplib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <iostream>
#include <memory>
#include <thread>

#include "assets.hpp"

namespace arvelo::host {

namespace {

// Written by the signal handler, read by the waiter thread: stopping the server is then ordinary code.
// A handler (not a blocked mask) is used because libraries may start threads before main runs.
int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = write(stopPipe[1], &byte, 1);
}

}  // namespace

int runServe(const ServeOptions& options) {
    if (pipe2(stopPipe, O_CLOEXEC) != 0) {
        std::cerr << "error while running Arvelo: " << std::strerror(errno) << '\n';
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    httplib::Server server;
    server.set_payload_max_length(0);
    // Stalled clients give up their worker soon, and there are enough workers for a browser meanwhile.
    server.set_read_timeout(3, 0);
    server.set_write_timeout(10, 0);
    server.set_keep_alive_timeout(3);
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };

    int port = options.port;
    server.set_pre_routing_handler([&port](const httplib::Request& request, httplib::Response& response) {
        // Whole files only: many ranges in one small request would build an answer many times a file's size.
        const_cast<httplib::Request&>(request).ranges.clear();
        // Only the address being served: a page under another name that resolves to loopback (DNS
        // rebinding) must not read the application's files.
        const std::string host = request.get_header_value("Host");
        const std::string suffix = ":" + std::to_string(port);
        if (host == "127.0.0.1" + suffix || host == "localhost" + suffix) return httplib::Server::HandlerResponse::Unhandled;
        response.status = 421;
        for (const auto& [name, value] : securityHeaders()) response.set_header(name, value);
        response.set_content("Falscher Host\n", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
    // HEAD answers with the same headers as GET; the server leaves the body out.
    server.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
        const auto encoding = acceptsBrotli(request.get_header_value("Accept-Encoding")) ? AssetEncoding::Brotli
                                                                                          : AssetEncoding::Identity;
        AssetResponse asset = serveAsset(request.path, encoding);
        response.status = asset.status;
        for (const auto& [name, value] : asset.headers) response.set_header(name, value);
        if (asset.status != 200 || asset.body.empty()) {
            response.set_content(std::move(asset.body), asset.contentType);
            return;
        }
        // A file goes out as the bytes given: a body set as content would be compressed again for every
        // request (at brotli's slowest level, a third of a second for the page's script bundle).
        auto body = std::make_shared<const std::string>(std::move(asset.body));
        response.set_content_provider(body->size(), asset.contentType,
                                      [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          return sink.write(body->data() + offset, length);
                                      });
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Keep our own 404 body; only give other errors a short text. Errors carry the same headers as files.
        if (!response.has_header("Content-Security-Policy")) {
            for (const auto& [name, value] : securityHeaders()) response.set_header(name, value);
        }
        if (response.body.empty()) response.set_content("Fehler\n", "text/plain; charset=utf-8");
    });

    const char* host = "127.0.0.1";
    if (port == 0) {
        port = server.bind_to_any_port(host);
    } else if (!server.bind_to_port(host, port)) {
        port = -1;
    }
    if (port < 0) {
        std::cerr << "error while running Arvelo: Adresse 127.0.0.1:" << options.port
                  << " kann nicht geöffnet werden (Port belegt?)\n";
        return 1;
    }

    std::cout << "http://" << host << ':' << port << "/" << std::endl;
    std::cerr << "Arvelo läuft. Adresse im Browser öffnen; beenden mit Strg+C." << std::endl;

    std::thread waiter([&server] {
        char byte = 0;
        while (read(stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        server.stop();
    });
    bool ok = server.listen_after_bind();
    onStopSignal(0);  // wakes the waiter when listening ended by itself
    waiter.join();
    return ok ? 0 : 1;
}

}  // namespace arvelo::host
