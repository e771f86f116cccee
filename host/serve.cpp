#include "serve.hpp"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets.hpp"

namespace arvelo::host {

namespace {

using Clock = std::chrono::steady_clock;

// A request's headers must be complete this long after its connection opened or its previous answer went out,
// in all, whatever the pace at which they come: a trickling client is dropped then.
constexpr auto HEADER_DEADLINE = std::chrono::seconds(5);
// A client has this long to take an answer; on loopback a browser takes the largest file in milliseconds.
constexpr auto ANSWER_DEADLINE = std::chrono::seconds(10);
// Headers longer than this are handed on as they are, and refused.
constexpr std::size_t MAX_HEADER_BYTES = 64 * 1024;
// Workers only answer requests already received, so a few are enough.
constexpr std::size_t WORKERS = 16;
constexpr std::size_t MAX_REQUESTS_PER_CONNECTION = 100;
// Open connections, at most; fewer when the process may open fewer files (some are kept for other uses).
constexpr std::size_t MAX_CONNECTIONS = 1024;
constexpr std::size_t SPARE_FILES = 32;

// Written by the signal handler, read by the event loop: stopping the server is then ordinary code.
// A handler (not a blocked mask) is used because libraries may start threads before main runs.
int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = write(stopPipe[1], &byte, 1);
}

int millisecondsUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

bool headersComplete(std::string_view received, std::size_t searchFrom) {
    return received.find("\r\n\r\n", searchFrom > 3 ? searchFrom - 3 : 0) != std::string_view::npos;
}

struct Connection {
    int fd = -1;
    std::string received;  // bytes from the client not yet read as a request
    std::size_t answered = 0;
    Clock::time_point deadline;
};

// A request whose headers have all arrived, read from memory, its answer written to the socket. Reading ends
// where the received bytes end: a request handed on never waits for its client.
class ReceivedStream final : public httplib::Stream {
public:
    ReceivedStream(const Connection& connection, Clock::time_point deadline, int stopFd)
        : fd_(connection.fd), received_(connection.received), deadline_(deadline), stopFd_(stopFd) {}

    bool is_readable() const override { return read_ < received_.size(); }
    // Waits for room to write until the deadline, or until a stop signal: nothing reads the stop pipe, so it
    // stays readable once signalled.
    bool is_writable() const override {
        if (Clock::now() >= deadline_) return false;
        pollfd wait[] = {{fd_, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
        int ready = 0;
        while ((ready = poll(wait, 2, millisecondsUntil(deadline_))) < 0 && errno == EINTR) {
        }
        return ready > 0 && wait[1].revents == 0 && (wait[0].revents & POLLOUT) != 0;
    }
    ssize_t read(char* data, size_t size) override {
        size = std::min(size, received_.size() - read_);
        std::memcpy(data, received_.data() + read_, size);
        read_ += size;
        return static_cast<ssize_t>(size);
    }
    ssize_t write(const char* data, size_t size) override {
        if (!is_writable()) return -1;
        const ssize_t sent = send(fd_, data, size, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        return sent;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(getsockname, ip, port); }
    socket_t socket() const override { return fd_; }

    std::size_t bytesRead() const { return read_; }

private:
    void addressOf(int (*lookUp)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        char text[INET_ADDRSTRLEN] = "";
        if (lookUp(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
            inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) != nullptr) {
            ip = text;
            port = ntohs(address.sin_port);
        }
    }

    int fd_;
    std::string_view received_;
    std::size_t read_ = 0;
    Clock::time_point deadline_;
    int stopFd_;
};

// cpp-httplib parses and answers a request from any stream; the event loop below gives it only requests whose
// headers are complete, so none of its workers waits on a slow client.
class Answerer : public httplib::Server {
public:
    // cpp-httplib writes a file only while its listening socket is there; here that socket is the loop's.
    explicit Answerer(int listener) { svr_sock_ = listener; }
    ~Answerer() override { svr_sock_ = INVALID_SOCKET; }

    // Answers under way stop writing.
    void stopAnswering() { svr_sock_ = INVALID_SOCKET; }

    // Answers the request at the start of `stream`. False when nothing could be written.
    bool answer(httplib::Stream& stream, bool closeAfter, bool& clientCloses) {
        return process_request(stream, closeAfter, clientCloses, [](httplib::Request& request) {
            // Whole files only: many ranges in one small request would build an answer many times a file's size.
            request.ranges.clear();
        });
    }
};

// One thread waits on every connection at once and reads what arrives; a request goes to a worker once its
// headers are complete. Connections waiting for headers are kept in order of their deadlines, which are all
// the same span after they started waiting, so the oldest is always first: the one the deadline ends next,
// and the one dropped when a new connection needs room.
class EventLoop {
public:
    EventLoop(int listener, int stopFd, Answerer& answerer)
        : listener_(listener), stopFd_(stopFd), answerer_(answerer), pool_(WORKERS) {
        rlimit files{};
        std::size_t openable = MAX_CONNECTIONS + SPARE_FILES;
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
            openable = std::min<std::size_t>(openable, files.rlim_cur);
        }
        maxConnections_ = std::max<std::size_t>(openable > SPARE_FILES ? openable - SPARE_FILES : 0, 8);
    }

    ~EventLoop() {
        if (epoll_ >= 0) close(epoll_);
        if (wake_ >= 0) close(wake_);
    }

    // Runs until a stop signal. False (and the reason told) when waiting for events fails.
    bool run() {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (epoll_ < 0 || wake_ < 0 || !watch(listener_) || !watch(stopFd_) || !watch(wake_)) {
            std::cerr << "error while running Arvelo: " << std::strerror(errno) << '\n';
            stop();
            return false;
        }
        std::array<epoll_event, 64> events{};
        for (;;) {
            const int timeout = waiting_.empty() ? -1 : millisecondsUntil(waiting_.front().deadline);
            const int count = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
            if (count < 0 && errno != EINTR) {
                std::cerr << "error while running Arvelo: " << std::strerror(errno) << '\n';
                stop();
                return false;
            }
            bool stopping = false;
            for (int i = 0; i < count; ++i) {
                const int fd = events[i].data.fd;
                if (fd == stopFd_) {
                    stopping = true;
                } else if (fd == listener_) {
                    acceptAll();
                } else if (fd == wake_) {
                    takeBack();
                } else {
                    receive(fd);
                }
            }
            if (stopping) break;
            dropExpired();
        }
        stop();
        return true;
    }

private:
    bool watch(int fd) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        return epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0;
    }

    std::size_t openConnections() const { return waiting_.size() + busy_; }

    void acceptAll() {
        // A bounded number at a time, so that a flood of connections does not starve the reading.
        for (int i = 0; i < 64; ++i) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == ECONNABORTED || errno == EINTR) continue;
                if (errno != EMFILE && errno != ENFILE) return;
                if (waiting_.empty()) {
                    pauseAccepting();
                    return;
                }
                drop(waiting_.begin());
                continue;
            }
            if (openConnections() >= maxConnections_) {
                if (waiting_.empty()) {
                    // Every connection is being answered: this one must try again.
                    close(fd);
                    continue;
                }
                drop(waiting_.begin());
            }
            // An answer goes out as headers and body in two writes: the body must not wait for the client's
            // delayed acknowledgement of the headers.
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            admit(Connection{fd, {}, 0, {}});
        }
    }

    // No file is left for a new connection and none can be dropped: the listener is not watched until one ends.
    void pauseAccepting() {
        epoll_event event{};
        event.data.fd = listener_;
        epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_, &event);
        acceptPaused_ = true;
    }

    void resumeAccepting() {
        if (!acceptPaused_) return;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = listener_;
        epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_, &event);
        acceptPaused_ = false;
    }

    // A connection starts waiting for a request's headers; those already received go on at once.
    void admit(Connection connection) {
        connection.deadline = Clock::now() + HEADER_DEADLINE;
        const int fd = connection.fd;
        const bool complete = headersComplete(connection.received, 0);
        waiting_.push_back(std::move(connection));
        byFd_[fd] = std::prev(waiting_.end());
        if (complete) {
            handOn(std::prev(waiting_.end()), true);
        } else if (!watch(fd)) {
            drop(std::prev(waiting_.end()));
        }
    }

    void receive(int fd) {
        const auto found = byFd_.find(fd);
        if (found == byFd_.end()) return;
        Connection& connection = *found->second;
        std::array<char, 16 * 1024> chunk;
        const ssize_t size = recv(fd, chunk.data(), chunk.size(), 0);
        if (size < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (size <= 0) {
            drop(found->second);
            return;
        }
        const std::size_t before = connection.received.size();
        connection.received.append(chunk.data(), static_cast<std::size_t>(size));
        if (headersComplete(connection.received, before)) {
            handOn(found->second, true);
        } else if (connection.received.size() > MAX_HEADER_BYTES) {
            handOn(found->second, false);
        }
    }

    void dropExpired() {
        const auto now = Clock::now();
        while (!waiting_.empty() && waiting_.front().deadline <= now) drop(waiting_.begin());
    }

    void drop(std::list<Connection>::iterator connection) {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, connection->fd, nullptr);
        close(connection->fd);
        byFd_.erase(connection->fd);
        waiting_.erase(connection);
        resumeAccepting();
    }

    // `complete`: the headers ended within the limit; otherwise cpp-httplib reads what is there and refuses it.
    void handOn(std::list<Connection>::iterator waiting, bool complete) {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, waiting->fd, nullptr);
        byFd_.erase(waiting->fd);
        auto connection = std::make_shared<Connection>(std::move(*waiting));
        waiting_.erase(waiting);
        ++busy_;
        pool_.enqueue([this, connection, complete] { answer(*connection, complete); });
    }

    // On a worker: answers one request and gives the connection back to wait for the next one, or closes it.
    void answer(Connection& connection, bool complete) {
        bool keep = false;
        if (!stopping_) {
            ++connection.answered;
            const bool closeAfter = !complete || connection.answered >= MAX_REQUESTS_PER_CONNECTION;
            ReceivedStream stream(connection, Clock::now() + ANSWER_DEADLINE, stopFd_);
            bool clientCloses = false;
            const bool written = answerer_.answer(stream, closeAfter, clientCloses);
            connection.received.erase(0, stream.bytesRead());
            keep = written && !closeAfter && !clientCloses;
        }
        if (!keep) {
            shutdown(connection.fd, SHUT_RDWR);
            close(connection.fd);
            connection.fd = -1;
        }
        {
            std::lock_guard lock(returnedMutex_);
            returned_.push_back(std::move(connection));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    }

    void takeBack() {
        std::uint64_t count = 0;
        [[maybe_unused]] auto read = ::read(wake_, &count, sizeof count);
        std::vector<Connection> returned;
        {
            std::lock_guard lock(returnedMutex_);
            returned.swap(returned_);
        }
        for (auto& connection : returned) {
            --busy_;
            if (connection.fd >= 0) admit(std::move(connection));
        }
        resumeAccepting();
    }

    void stop() {
        stopping_ = true;
        answerer_.stopAnswering();
        while (!waiting_.empty()) drop(waiting_.begin());
        // Requests not yet begun are closed unanswered.
        pool_.shutdown();
        for (auto& connection : returned_) {
            if (connection.fd >= 0) close(connection.fd);
        }
        returned_.clear();
    }

    int listener_;
    int stopFd_;
    Answerer& answerer_;
    int epoll_ = -1;
    int wake_ = -1;
    std::size_t maxConnections_ = MAX_CONNECTIONS;
    bool acceptPaused_ = false;
    std::list<Connection> waiting_;
    std::unordered_map<int, std::list<Connection>::iterator> byFd_;
    std::size_t busy_ = 0;  // handed to the workers and not yet back
    std::atomic<bool> stopping_ = false;
    std::mutex returnedMutex_;
    std::vector<Connection> returned_;
    httplib::ThreadPool pool_;
};

// A listening socket on 127.0.0.1, or -1. Port 0 picks a free port, which `port` is then set to.
int listenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Not SO_REUSEPORT: a second server on the same port must fail, not share the port.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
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

    int port = options.port;
    const int listener = listenOnLoopback(port);
    if (listener < 0) {
        std::cerr << "error while running Arvelo: Adresse 127.0.0.1:" << options.port
                  << " kann nicht geöffnet werden (Port belegt?)\n";
        return 1;
    }

    Answerer server(listener);
    server.set_payload_max_length(0);
    // What the answers announce; the event loop keeps to it.
    server.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(HEADER_DEADLINE).count());
    server.set_keep_alive_max_count(MAX_REQUESTS_PER_CONNECTION);
    server.set_pre_routing_handler([port](const httplib::Request& request, httplib::Response& response) {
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

    std::cout << "http://127.0.0.1:" << port << "/" << std::endl;
    std::cerr << "Arvelo läuft. Adresse im Browser öffnen; beenden mit Strg+C." << std::endl;

    EventLoop loop(listener, stopPipe[0], server);
    const bool ok = loop.run();
    close(listener);
    return ok ? 0 : 1;
}

}  // namespace arvelo::host
