#include "uWebAPIServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "uConsole.h"
#include "uResources.h"

namespace lw {

std::vector<std::string> SplitTextLines(std::string_view Text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(Text.substr(start, i - start));
        if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < Text.size()) lines.emplace_back(Text.substr(start));
    return lines;
}

namespace {

constexpr std::string_view kWhite = " \t";

std::string_view Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(kWhite);
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(kWhite) - a + 1);
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The value of one parameter of a header value ("form-data; name=\"message\""): unquoted, with its
// backslash escapes undone; nothing when the parameter is not there.
std::optional<std::string> HeaderParameter(std::string_view Value, std::string_view Key) {
    size_t at = Value.find(';');
    while (at != std::string_view::npos && at < Value.size()) {
        ++at;
        const size_t eq = Value.find('=', at);
        if (eq == std::string_view::npos) return std::nullopt;
        if (const size_t semicolon = Value.find(';', at); semicolon < eq) { // a parameter without a value
            at = semicolon;
            continue;
        }
        const std::string_view key = Trim(Value.substr(at, eq - at));
        size_t v = eq + 1;
        while (v < Value.size() && kWhite.find(Value[v]) != std::string_view::npos)
            ++v;
        std::string value;
        if (v < Value.size() && Value[v] == '"') {
            for (++v; v < Value.size() && Value[v] != '"'; ++v) {
                if (Value[v] == '\\' && v + 1 < Value.size()) ++v;
                value += Value[v];
            }
            at = Value.find(';', v);
        } else {
            at = Value.find(';', v);
            value = std::string(Trim(Value.substr(v, at == std::string_view::npos ? std::string_view::npos : at - v)));
        }
        if (SameNoCase(key, Key)) return value;
    }
    return std::nullopt;
}

} // namespace

std::string FormBoundaryOf(std::string_view ContentType) {
    const std::string_view type = Trim(ContentType.substr(0, ContentType.find(';')));
    if (!SameNoCase(type, "multipart/form-data")) return {};
    return HeaderParameter(ContentType, "boundary").value_or(std::string());
}

std::optional<std::string> FormFieldOf(std::string_view Body, std::string_view Boundary, std::string_view Name) {
    if (Boundary.empty()) return std::nullopt;
    const std::string dashes = "--" + std::string(Boundary), delimiter = "\r\n" + dashes;
    size_t at = 0;
    if (Body.substr(0, dashes.size()) == dashes) {
        at = dashes.size();
    } else {
        at = Body.find(delimiter); // after a preamble
        if (at == std::string_view::npos) return std::nullopt;
        at += delimiter.size();
    }
    std::optional<std::string> found;
    for (;;) {
        if (Body.substr(at, 2) == "--") return found ? found : std::string(); // the closing delimiter
        while (at < Body.size() && kWhite.find(Body[at]) != std::string_view::npos)
            ++at;
        if (Body.substr(at, 2) != "\r\n") return std::nullopt;
        at += 2;
        // The part's head (none at all: the empty line at once), then its content.
        std::string_view head;
        size_t content = at + 2;
        if (Body.substr(at, 2) != "\r\n") {
            const size_t end = Body.find("\r\n\r\n", at);
            if (end == std::string_view::npos) return std::nullopt;
            head = Body.substr(at, end - at);
            content = end + 4;
        }
        const size_t next = Body.find(delimiter, content);
        if (next == std::string_view::npos) return std::nullopt;
        if (!found) {
            for (size_t line = 0; line <= head.size();) {
                size_t stop = head.find("\r\n", line);
                if (stop == std::string_view::npos) stop = head.size();
                const std::string_view field = head.substr(line, stop - line);
                const size_t colon = field.find(':');
                if (colon != std::string_view::npos && SameNoCase(Trim(field.substr(0, colon)), "Content-Disposition") &&
                    HeaderParameter(field.substr(colon + 1), "name") == Name)
                    found = std::string(Body.substr(content, next - content));
                line = stop + 2;
            }
        }
        at = next + delimiter.size();
    }
}

namespace {

// Where the pre-routing step keeps a form's boundary (see there).
constexpr const char* kFormBoundaryHeader = "X-Lumiwash-Form-Boundary";

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The host part of "host", "host:port", "[v6]" or "[v6]:port".
std::string HostPart(const std::string& HostAndPort) {
    if (!HostAndPort.empty() && HostAndPort.front() == '[') {
        const size_t close = HostAndPort.find(']');
        return close == std::string::npos ? std::string() : HostAndPort.substr(1, close - 1);
    }
    return HostAndPort.substr(0, HostAndPort.find(':'));
}

// The port of "host:port" / "[v6]:port", or -1 when none is given (0 when it is not a number).
int PortPart(const std::string& HostAndPort) {
    size_t from = 0;
    if (!HostAndPort.empty() && HostAndPort.front() == '[') {
        from = HostAndPort.find(']');
        if (from == std::string::npos) return 0;
    }
    const size_t colon = HostAndPort.find(':', from);
    if (colon == std::string::npos) return -1;
    const std::string digits = HostAndPort.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return 0;
    return std::stoi(digits);
}

using SteadyClock = std::chrono::steady_clock;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch())
        .count();
}

// What the connection being served on this thread ran into: the route and error handlers turn it
// into the answer.
struct TConnState {
    int RequestMs = TWebAPIServer::kRequestSeconds * 1000;
    bool TooLarge = false;
    bool TimedOut = false;
    bool Written = false;
};
thread_local TConnState* tConn = nullptr;

// Set while the task queue asks the library's job which socket it carries.
thread_local socket_t* tCapture = nullptr;

const char* const kPlain = "text/plain; charset=utf-8";

std::string TooLargeText() {
    return "Refused: the request is larger than " + std::to_string(TWebAPIServer::kMaxBodyBytes) +
           " bytes (1 MiB). Nothing was played; send the commands in smaller parts.";
}

std::string TimedOutText(int RequestMs) {
    return "Refused: the request did not arrive whole within " + std::to_string((RequestMs + 999) / 1000) +
           " s. Nothing was played.";
}

// A connection's bytes with the service's bounds: every read waits at most the idle time and only
// until the request's deadline, and no more than the request's bytes are read. Reads are buffered
// (the library reads the head a byte at a time).
class TSocketStream : public httplib::Stream {
public:
    TSocketStream(socket_t Sock, TConnState& State, int RequestMs, int IdleMs)
        : FSock(Sock), FState(State), FIdleMs(IdleMs),
          FDeadline(SteadyClock::now() + std::chrono::milliseconds(RequestMs)),
          FWriteDeadline(FDeadline + std::chrono::seconds(5)) {}

    bool is_readable() const override { return FPos < FEnd || Wait(POLLIN, FDeadline) > 0; }
    bool is_writable() const override { return Wait(POLLOUT, FWriteDeadline) > 0; }

    ssize_t read(char* Ptr, size_t Size) override {
        if (FPos == FEnd) {
            if (FRead >= TWebAPIServer::kMaxRequestBytes) {
                FState.TooLarge = true;
                return -1;
            }
            const int w = Wait(POLLIN, FDeadline);
            if (w <= 0) {
                if (w == 0) FState.TimedOut = true;
                return -1;
            }
            const ssize_t n =
                recv(FSock, FBuffer, std::min(sizeof FBuffer, TWebAPIServer::kMaxRequestBytes - FRead), 0);
            if (n <= 0) return n;
            FRead += size_t(n);
            FPos = 0;
            FEnd = size_t(n);
        }
        const size_t n = std::min(Size, FEnd - FPos);
        std::memcpy(Ptr, FBuffer + FPos, n);
        FPos += n;
        return ssize_t(n);
    }
    ssize_t write(const char* Ptr, size_t Size) override {
        if (Wait(POLLOUT, FWriteDeadline) <= 0) return -1;
        const ssize_t n = send(FSock, Ptr, Size, MSG_NOSIGNAL);
        if (n > 0) FState.Written = true;
        return n;
    }
    void get_remote_ip_and_port(std::string& Ip, int& Port) const override { Address(true, Ip, Port); }
    void get_local_ip_and_port(std::string& Ip, int& Port) const override { Address(false, Ip, Port); }
    socket_t socket() const override { return FSock; }

private:
    // > 0 ready, 0 timed out (idle or deadline), < 0 failed.
    int Wait(short Events, SteadyClock::time_point Until) const {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(Until - SteadyClock::now()).count();
            const int ms = int(std::min<int64_t>(left, FIdleMs));
            if (ms <= 0) return 0;
            pollfd p{FSock, Events, 0};
            const int r = poll(&p, 1, ms);
            if (r < 0 && errno == EINTR) continue;
            return r;
        }
    }
    void Address(bool Remote, std::string& Ip, int& Port) const {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if ((Remote ? getpeername(FSock, reinterpret_cast<sockaddr*>(&a), &n)
                    : getsockname(FSock, reinterpret_cast<sockaddr*>(&a), &n)) != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            Port = ntohs(in->sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(&a);
            inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            Port = ntohs(in->sin6_port);
        }
        Ip = text;
    }

    socket_t FSock;
    TConnState& FState;
    int FIdleMs;
    SteadyClock::time_point FDeadline, FWriteDeadline;
    size_t FRead = 0;
    char FBuffer[4096];
    size_t FPos = 0, FEnd = 0;
};

// One request given whole as bytes, the answer collected: the fuzz harness's connection.
class TMemoryStream : public httplib::Stream {
public:
    TMemoryStream(std::string_view In, TConnState& State) : FIn(In), FState(State) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* Ptr, size_t Size) override {
        if (FPos >= TWebAPIServer::kMaxRequestBytes) {
            FState.TooLarge = true;
            return -1;
        }
        const size_t n = std::min({Size, FIn.size() - FPos, TWebAPIServer::kMaxRequestBytes - FPos});
        if (n == 0) return 0;
        std::memcpy(Ptr, FIn.data() + FPos, n);
        FPos += n;
        return ssize_t(n);
    }
    ssize_t write(const char* Ptr, size_t Size) override {
        Out.append(Ptr, Size);
        FState.Written = true;
        return ssize_t(Size);
    }
    void get_remote_ip_and_port(std::string& Ip, int& Port) const override {
        Ip = "127.0.0.1";
        Port = 50000;
    }
    void get_local_ip_and_port(std::string& Ip, int& Port) const override {
        Ip = "127.0.0.1";
        Port = 9000;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    std::string Out;

private:
    std::string_view FIn;
    size_t FPos = 0;
    TConnState& FState;
};

std::string PeerAddress(socket_t Sock) {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    if (getpeername(Sock, reinterpret_cast<sockaddr*>(&a), &n) != 0) return "?";
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a)->sin_addr, text, sizeof text);
    else if (a.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr, text, sizeof text);
    return text;
}

// Answers and closes a connection without a worker (the answer fits the socket's buffer).
void AnswerAndClose(socket_t Sock, int Status, const char* Reason, const std::string& Text) {
    const std::string reply =
        "HTTP/1.1 " + std::to_string(Status) + " " + Reason + "\r\nContent-Type: " + kPlain +
        "\r\nContent-Length: " + std::to_string(Text.size()) + "\r\nConnection: close\r\n\r\n" + Text;
    send(Sock, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // What the client sent already is read away, so that closing does not reset the connection
    // before the answer is read.
    char sink[4096];
    for (int i = 0; i < 16 && recv(Sock, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    shutdown(Sock, SHUT_WR);
    close(Sock);
}

// After the answer: the client's end is given time to read it before the connection closes (up to
// a second and 1 MiB of what it still sends).
void LingerAndClose(socket_t Sock) {
    shutdown(Sock, SHUT_WR);
    char sink[16384];
    size_t drained = 0;
    const auto until = SteadyClock::now() + std::chrono::seconds(1);
    while (drained < TWebAPIServer::kMaxBodyBytes) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
        if (left <= 0) break;
        pollfd p{Sock, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) break;
        const ssize_t n = recv(Sock, sink, sizeof sink, 0);
        if (n <= 0) break;
        drained += size_t(n);
    }
    close(Sock);
}

} // namespace

// The library's server, serving each connection with the service's bounds.
class TWebAPIServer::TServer : public httplib::Server {
public:
    TServer(int RequestMs, int IdleMs) : FRequestMs(RequestMs), FIdleMs(IdleMs) {}
    const int FRequestMs, FIdleMs;

    // The library's job for an accepted connection calls this: while the queue asks which socket a
    // job carries, it only tells.
    bool process_and_close_socket(socket_t Sock) override {
        if (tCapture) {
            *tCapture = Sock;
            return true;
        }
        Serve(Sock);
        return true;
    }

    void Serve(socket_t Sock) {
        TConnState state;
        state.RequestMs = FRequestMs;
        TSocketStream stream(Sock, state, FRequestMs, FIdleMs);
        tConn = &state;
        bool closed = false;
        process_request(stream, true, closed, nullptr);
        tConn = nullptr;
        // A head that never arrived whole is answered too.
        if (!state.Written && (state.TimedOut || state.TooLarge)) {
            const std::string text = state.TooLarge ? TooLargeText() : TimedOutText(FRequestMs);
            const std::string reply =
                "HTTP/1.1 " + std::string(state.TooLarge ? "413 Payload Too Large" : "408 Request Timeout") +
                "\r\nContent-Type: " + kPlain + "\r\nContent-Length: " + std::to_string(text.size()) +
                "\r\nConnection: close\r\n\r\n" + text;
            send(Sock, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        LingerAndClose(Sock);
    }

    std::string ServeBytes(std::string_view Request) {
        TConnState state;
        TMemoryStream stream(Request, state);
        tConn = &state;
        bool closed = false;
        process_request(stream, true, closed, nullptr);
        tConn = nullptr;
        return std::move(stream.Out);
    }
};

// The workers and what feeds them. An accepted connection waits, without a worker, until its request
// head has arrived whole (a watcher thread peeks at it as bytes come) or its time is up (408): a
// client sending its head slowly holds no worker. Complete requests wait per client, and each
// client is served by at most kWorkersPerClient workers at once, the clients in turn. Too many open
// connections are answered 503 at once, on the listener's thread.
class TWebAPIServer::TFairQueue : public httplib::TaskQueue {
public:
    static constexpr size_t kPeekBytes = 64 << 10;

    TFairQueue(TWebAPIServer& Owner, TServer& Server) : FOwner(Owner), FServer(Server), FPeek(kPeekBytes) {
        FEpoll = epoll_create1(EPOLL_CLOEXEC);
        if (pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) FWake[0] = FWake[1] = -1;
        if (FEpoll >= 0 && FWake[0] >= 0) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = FWake[0];
            epoll_ctl(FEpoll, EPOLL_CTL_ADD, FWake[0], &ev);
        }
        FWatcher = std::thread([this] { Watch(); });
        for (int i = 0; i < kWorkerThreads; ++i)
            FThreads.emplace_back([this] { Work(); });
    }
    ~TFairQueue() override {
        shutdown();
        if (FEpoll >= 0) close(FEpoll);
        for (int fd : FWake)
            if (fd >= 0) close(fd);
    }

    void enqueue(std::function<void()> Fn) override {
        socket_t sock = INVALID_SOCKET;
        tCapture = &sock;
        Fn();
        tCapture = nullptr;
        if (sock == INVALID_SOCKET) return; // not a connection's job: it has run
        const std::string client = PeerAddress(sock);
        {
            std::lock_guard lock(FMutex);
            TClient& c = FClients[client];
            if (!FShutdown && FOpen < kMaxConnections && c.Open < kMaxConnectionsPerClient) {
                ++c.Open;
                ++FOpen;
                FPending[sock] = {client, SteadyClock::now()};
                epoll_event ev{};
                // Edge-triggered: told again only when more bytes come.
                ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
                ev.data.fd = sock;
                if (epoll_ctl(FEpoll, EPOLL_CTL_ADD, sock, &ev) != 0) {
                    // Not watchable: served as it is.
                    FPending.erase(sock);
                    c.Ready.push_back(sock);
                    FCond.notify_one();
                }
                Wake();
                return;
            }
            if (c.Open == 0) FClients.erase(client);
        }
        ++FOwner.FRefusedConnections;
        AnswerAndClose(sock, 503, "Service Unavailable",
                       "Refused: too many connections from " + client + " (at most " +
                           std::to_string(kMaxConnectionsPerClient) +
                           " open at once). Try again in a moment.");
        FOwner.LogRefusal("APIServer refused a connection from " + client + ": too many open");
    }

    void shutdown() override {
        {
            std::lock_guard lock(FMutex);
            if (FShutdown) return;
            FShutdown = true;
            // Connections being served end at once; waiting ones are closed.
            for (socket_t s : FServing)
                ::shutdown(s, SHUT_RDWR);
        }
        Wake();
        FCond.notify_all();
        if (FWatcher.joinable()) FWatcher.join();
        for (auto& t : FThreads)
            t.join();
        FThreads.clear();
        std::lock_guard lock(FMutex);
        for (auto& [s, p] : FPending)
            close(s);
        FPending.clear();
        for (auto& [name, c] : FClients)
            for (socket_t s : c.Ready)
                close(s);
        FClients.clear();
    }

private:
    struct TClient {
        int Open = 0;
        int Serving = 0;
        std::deque<socket_t> Ready;
    };
    struct TPending {
        std::string Client;
        SteadyClock::time_point Accepted;
    };

    void Wake() {
        if (FWake[1] >= 0) {
            const char c = 1;
            [[maybe_unused]] const ssize_t n = ::write(FWake[1], &c, 1);
        }
    }

    // Called with the lock held: the connection leaves the service.
    void Forget(const std::string& Client) {
        auto it = FClients.find(Client);
        if (it == FClients.end()) return;
        --FOpen;
        if (--it->second.Open == 0) FClients.erase(it);
    }

    void Watch() {
        epoll_event events[64];
        while (true) {
            int timeout = 1000;
            {
                std::lock_guard lock(FMutex);
                if (FShutdown) return;
                const auto now = SteadyClock::now();
                for (const auto& [s, p] : FPending) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          p.Accepted + std::chrono::milliseconds(FServer.FRequestMs) - now)
                                          .count();
                    timeout = int(std::clamp<int64_t>(left + 1, 0, timeout));
                }
            }
            const int n = FEpoll >= 0 ? epoll_wait(FEpoll, events, 64, timeout) : 0;
            if (FEpoll < 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
            std::vector<socket_t> expired;
            {
                std::lock_guard lock(FMutex);
                if (FShutdown) return;
                for (int i = 0; i < n; ++i) {
                    const int fd = events[i].data.fd;
                    if (fd == FWake[0]) {
                        char sink[64];
                        while (::read(FWake[0], sink, sizeof sink) > 0) {
                        }
                        continue;
                    }
                    auto it = FPending.find(fd);
                    if (it == FPending.end()) continue;
                    const ssize_t got = recv(fd, FPeek.data(), FPeek.size(), MSG_PEEK | MSG_DONTWAIT);
                    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
                    const bool whole = got > 0 && (size_t(got) == FPeek.size() ||
                                                   memmem(FPeek.data(), size_t(got), "\r\n\r\n", 4));
                    if (!whole && got > 0 && !(events[i].events & EPOLLRDHUP)) continue; // more to come
                    epoll_ctl(FEpoll, EPOLL_CTL_DEL, fd, nullptr);
                    const std::string client = it->second.Client;
                    FPending.erase(it);
                    if (whole) {
                        FClients[client].Ready.push_back(fd);
                        FCond.notify_one();
                    } else {
                        // Gone before its head was whole.
                        close(fd);
                        Forget(client);
                    }
                }
                const auto now = SteadyClock::now();
                for (auto it = FPending.begin(); it != FPending.end();) {
                    if (now - it->second.Accepted < std::chrono::milliseconds(FServer.FRequestMs)) {
                        ++it;
                        continue;
                    }
                    epoll_ctl(FEpoll, EPOLL_CTL_DEL, it->first, nullptr);
                    expired.push_back(it->first);
                    Forget(it->second.Client);
                    it = FPending.erase(it);
                }
            }
            for (socket_t s : expired)
                AnswerAndClose(s, 408, "Request Timeout", TimedOutText(FServer.FRequestMs));
            if (!expired.empty())
                FOwner.LogRefusal("APIServer cut a connection whose request did not arrive in time");
        }
    }

    void Work() {
        std::unique_lock lock(FMutex);
        for (;;) {
            std::string client;
            socket_t sock = INVALID_SOCKET;
            FCond.wait(lock, [&] { return FShutdown || Next(client, sock); });
            if (sock == INVALID_SOCKET) return; // shut down
            FServing.insert(sock);
            lock.unlock();
            FServer.Serve(sock);
            lock.lock();
            FServing.erase(sock);
            auto it = FClients.find(client);
            if (it != FClients.end()) --it->second.Serving;
            Forget(client);
            FCond.notify_all();
        }
    }

    // The next request to serve: the clients in turn, skipping those with all their workers.
    bool Next(std::string& Client, socket_t& Sock) {
        if (FClients.empty()) return false;
        auto it = FClients.upper_bound(FLastClient);
        for (size_t i = 0; i < FClients.size(); ++i, ++it) {
            if (it == FClients.end()) it = FClients.begin();
            TClient& c = it->second;
            if (c.Ready.empty() || c.Serving >= kWorkersPerClient) continue;
            Client = it->first;
            Sock = c.Ready.front();
            c.Ready.pop_front();
            ++c.Serving;
            FLastClient = Client;
            return true;
        }
        return false;
    }

    TWebAPIServer& FOwner;
    TServer& FServer;
    std::vector<std::thread> FThreads;
    std::thread FWatcher;
    int FEpoll = -1;
    int FWake[2] = {-1, -1};
    std::vector<char> FPeek;
    std::mutex FMutex;
    std::condition_variable FCond;
    bool FShutdown = false;
    std::map<std::string, TClient> FClients;
    std::map<socket_t, TPending> FPending;
    std::string FLastClient;
    std::set<socket_t> FServing;
    int FOpen = 0;
};

TWebAPIServer::TWebAPIServer() {
    // The page's lines joined with CRLF, one after the last.
    for (const std::string& line : SplitTextLines(GetResource(kPageResource)))
        FHtml += line + "\r\n";
    Log("API server created", false);
}

TWebAPIServer::~TWebAPIServer() {
    StopAPIServer();
}

void TWebAPIServer::Log(const std::string& Msg, bool FromWorker) {
    if (!Console || !Console->InDebugMode) return;
    if (FromWorker)
        Console->DisplayThreadSafe(Msg);
    else
        Console->Display(Msg, 3);
}

bool TWebAPIServer::Listening() const {
    return FServer && FListener.joinable();
}

bool TWebAPIServer::StartAPIServer(int aPort, const std::string& aBindAddress) {
    if (Listening()) return true;
    auto server = std::make_unique<TServer>(RequestMs, IdleMs);
    TServer* raw = server.get();
    server->new_task_queue = [this, raw] { return new TFairQueue(*this, *raw); };
    server->set_payload_max_length(kMaxBodyBytes);
    // Address reuse only: the library's default also sets SO_REUSEPORT, with which a second server
    // (or another program) could listen on the same port and take part of the posts.
    socket_t listening = INVALID_SOCKET;
    server->set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Replies go out at once (the accepted connections inherit it): the library writes the
        // head and the body apart, which Nagle's algorithm would hold back for a delayed ACK.
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        listening = sock;
    });
    RegisterRoutes(*server);
    // Port 0: any free port (tests and benchmarks), reported by Port().
    int port = aPort;
    if (aPort == 0)
        port = server->bind_to_any_port(aBindAddress);
    else if (aPort < 0 || aPort > 65535 || !server->bind_to_port(aBindAddress, aPort))
        port = -1;
    if (port <= 0) {
        // The library does not keep the reason: a bind of our own asks for it.
        FLastError = "the address cannot be used";
        FLastErrorCode = 0;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(aPort));
        if (aPort < 0 || aPort > 65535) {
            FLastError = "not a port number";
        } else if (inet_pton(AF_INET, aBindAddress.c_str(), &sa.sin_addr) != 1) {
            FLastError = "not an IPv4 address";
        } else if (const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); probe >= 0) {
            int yes = 1;
            setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if (bind(probe, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
                FLastErrorCode = errno;
                FLastError = std::strerror(errno);
            }
            close(probe);
        }
        char msg[300];
        std::snprintf(msg, sizeof msg, "APIServer failed starting: cannot listen on %s:%d (%s)",
                      aBindAddress.c_str(), aPort, FLastError.c_str());
        Log(msg, false);
        return false;
    }
    FLastError.clear();
    FLastErrorCode = 0;
    // The library listens with a queue of 5: a burst of posts (a page sending several at once)
    // would have connections refused. The queue is set again, as deep as the system allows.
    if (listening != INVALID_SOCKET) ::listen(listening, SOMAXCONN);
    FBindAddress = aBindAddress;
    FPort = port;
    FServer = std::move(server);
    httplib::Server* s = FServer.get();
    FListenerDone = false;
    FListener = std::thread([this, s] {
        s->listen_after_bind();
        FListenerDone = true;
    });
    // The library's stop() does nothing until its loop runs: wait for it, so that a stop right
    // after the start is not lost.
    while (!s->is_running() && !FListenerDone)
        std::this_thread::yield();
    char msg[64];
    std::snprintf(msg, sizeof msg, "Started APIServer at port %d", port);
    Log(msg, false);
    return true;
}

std::string TWebAPIServer::ServeBytes(std::string_view Request) {
    if (Listening()) return {};
    if (!FBytesServer) {
        FBytesServer = std::make_unique<TServer>(RequestMs, IdleMs);
        RegisterRoutes(*FBytesServer);
    }
    return FBytesServer->ServeBytes(Request);
}

void TWebAPIServer::StopAPIServer() {
    if (!FServer) return;
    FServer->stop();
    if (FListener.joinable()) FListener.join();
    // The pool has finished its connections once listen_after_bind returned.
    FServer.reset();
}

std::string TWebAPIServer::LastReceivedText() const {
    std::lock_guard<std::mutex> lock(FPostLock);
    return FLastReceivedText;
}

std::vector<std::string> TWebAPIServer::CommandList() const {
    std::lock_guard<std::mutex> lock(FPostLock);
    return FCommandList;
}

bool TWebAPIServer::HostAllowed(const std::string& Host) const {
    const std::string h = Lower(Host);
    if (h.empty()) return false;
    if (h == "localhost" || h == "127.0.0.1" || h == "::1") return true;
    if (h == Lower(FBindAddress) && FBindAddress != "0.0.0.0") return true;
    return !FShownHost.empty() && h == Lower(FShownHost);
}

bool TWebAPIServer::OriginAllowed(const std::string& Origin) const {
    // The service's own page: "http://" + an allowed host + ":" + the port.
    static constexpr std::string_view scheme = "http://";
    if (Origin.compare(0, scheme.size(), scheme) != 0) return false;
    const std::string rest = Origin.substr(scheme.size());
    const int port = PortPart(rest);
    return (port == FPort || (port == -1 && FPort == 80)) && HostAllowed(HostPart(rest));
}

void TWebAPIServer::RegisterRoutes(TServer& Server) {
    Server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(FHtml, "text/html");
    });
    // A declared length over the limit is refused before its body is read (and before a client
    // that asked whether to send it sends it).
    const auto declaredTooLarge = [](const httplib::Request& req) {
        if (!req.has_header("Content-Length")) return false;
        const std::string v = req.get_header_value("Content-Length");
        char* end = nullptr;
        errno = 0;
        const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
        return errno == ERANGE || (end && *end == 0 && n > kMaxBodyBytes);
    };
    Server.set_pre_routing_handler([declaredTooLarge](const httplib::Request& req, httplib::Response& res) {
        // A form is read here, whole (it is bounded), not by the library's form parser: that one
        // follows the body piece by piece as it arrives and refused a form sent in small chunks. The
        // request is the library's own object, handed over as const only: its type is changed so the
        // body arrives as it was sent, and its boundary moves to a header of this service's own.
        auto& request = const_cast<httplib::Request&>(req);
        request.headers.erase(kFormBoundaryHeader);
        if (const std::string boundary = FormBoundaryOf(req.get_header_value("Content-Type")); !boundary.empty()) {
            request.headers.erase("Content-Type");
            request.headers.emplace("Content-Type", "application/octet-stream");
            request.headers.emplace(kFormBoundaryHeader, boundary);
        }
        if (!declaredTooLarge(req)) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 413;
        res.set_content(TooLargeText(), kPlain);
        return httplib::Server::HandlerResponse::Handled;
    });
    Server.set_expect_100_continue_handler(
        [declaredTooLarge](const httplib::Request& req, httplib::Response& res) {
            if (!declaredTooLarge(req)) return 100;
            res.status = 413;
            res.set_content(TooLargeText(), kPlain);
            return 413;
        });
    // Every refusal says what was refused: the library's own ones get their text here.
    Server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (tConn && tConn->TooLarge)
                res.status = 413;
            else if (tConn && tConn->TimedOut)
                res.status = 408;
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            switch (res.status) {
            case 413:
                res.set_content(TooLargeText(), kPlain);
                break;
            case 408:
                res.set_content(TimedOutText(tConn ? tConn->RequestMs : kRequestSeconds * 1000), kPlain);
                break;
            case 400:
                res.set_content(
                    "Refused: the request could not be read (its framing or its form data is damaged). "
                    "Nothing was played.",
                    kPlain);
                break;
            case 404:
                res.set_content("Not found.", kPlain);
                break;
            default:
                return httplib::Server::HandlerResponse::Unhandled;
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    Server.Post("/confirm-ajax", [this](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
        // A page elsewhere (or a name that resolves here) must not post strokes.
        const std::string host = req.get_header_value("Host");
        if (!HostAllowed(HostPart(host)) ||
            (req.has_header("Origin") && !OriginAllowed(req.get_header_value("Origin")))) {
            res.status = 403;
            res.set_content("Forbidden", kPlain);
            return;
        }
        // The body as it arrives, decoded from its framing: no more than the limit is kept.
        size_t total = 0;
        bool tooLarge = false;
        const auto count = [&](size_t n) {
            total += n;
            tooLarge = tooLarge || total > kMaxBodyBytes;
            return !tooLarge;
        };
        std::string text, body;
        const bool read = reader([&](const char* data, size_t n) {
            if (!count(n)) return false;
            body.append(data, n);
            return true;
        });
        const std::string boundary = req.get_header_value(kFormBoundaryHeader);
        if (tooLarge || (tConn && tConn->TooLarge)) {
            res.status = 413;
            res.set_content(TooLargeText(), kPlain);
            LogRefusal("APIServer refused a post: larger than 1 MiB");
            return;
        }
        if (!read) {
            // The framing or the form data could not be followed (or the client went silent).
            if (tConn && tConn->TimedOut) {
                res.status = 408;
                res.set_content(TimedOutText(tConn ? tConn->RequestMs : kRequestSeconds * 1000), kPlain);
            } else {
                res.status = 400;
            }
            return;
        }
        if (!boundary.empty()) {
            // The first field named "message".
            std::optional<std::string> message = FormFieldOf(body, boundary, "message");
            if (!message) {
                res.status = 400;
                return;
            }
            text = std::move(*message);
        }
        if (req.get_header_value("Content-Type").find("application/json") != std::string::npos) {
            QJsonParseError error{};
            QJsonDocument::fromJson(QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())),
                                    &error);
            if (error.error != QJsonParseError::NoError) {
                res.status = 400;
                res.set_content("Invalid JSON", kPlain);
                return;
            }
        }
        std::vector<std::string> lines = SplitTextLines(text);
        if (lines.size() > kMaxCommandLines) {
            res.status = 413;
            res.set_content(
                "Refused: " + std::to_string(lines.size()) + " command lines; one post may hand on at most " +
                    std::to_string(kMaxCommandLines) + ". Nothing was played; send them in smaller parts.",
                kPlain);
            LogRefusal("APIServer refused a post: too many command lines");
            return;
        }
        std::lock_guard<std::mutex> lock(FPostLock);
        FLastReceivedText = text;
        const std::string reply = text.empty() ? std::string(kNoText) : text;
        res.set_content(reply, kPlain);
        Log("Received via Web:\r\n" + reply, true);
        if (OnReceiveCommand) {
            FCommandList = std::move(lines);
            OnReceiveCommand(FCommandList);
        }
    });
}

void TWebAPIServer::LogRefusal(const std::string& Line) {
    const int64_t now = NowMs();
    int64_t last = FLastRefusalLogMs.load();
    if (now - last < 1000 || !FLastRefusalLogMs.compare_exchange_strong(last, now)) return;
    Log(Line, true);
}

} // namespace lw
