#include "uWebAPIServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cctype>
#include <cstdio>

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

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return 0;
    return std::stoi(digits);
}

} // namespace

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
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server->set_payload_max_length(kMaxBodyBytes);
    server->set_read_timeout(kTimeoutSeconds, 0);
    server->set_write_timeout(kTimeoutSeconds, 0);
    server->set_keep_alive_timeout(2);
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
        char msg[200];
        std::snprintf(msg, sizeof msg, "APIServer failed starting: cannot listen on %s:%d", aBindAddress.c_str(),
                      aPort);
        Log(msg, false);
        return false;
    }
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

void TWebAPIServer::RegisterRoutes(httplib::Server& Server) {
    Server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(FHtml, "text/html");
    });
    Server.Post("/confirm-ajax", [this](const httplib::Request& req, httplib::Response& res) {
        // A page elsewhere (or a name that resolves here) must not post strokes.
        const std::string host = req.get_header_value("Host");
        if (!HostAllowed(HostPart(host)) || (req.has_header("Origin") && !OriginAllowed(req.get_header_value("Origin")))) {
            res.status = 403;
            res.set_content("Forbidden", "text/plain; charset=utf-8");
            return;
        }
        if (req.get_header_value("Content-Type").find("application/json") != std::string::npos) {
            QJsonParseError error{};
            QJsonDocument::fromJson(QByteArray::fromRawData(req.body.data(), static_cast<qsizetype>(req.body.size())),
                                    &error);
            if (error.error != QJsonParseError::NoError) {
                res.status = 400;
                res.set_content("Invalid JSON", "text/plain; charset=utf-8");
                return;
            }
        }
        // The library has parsed the multipart body: the field's content without its closing CRLF.
        const std::string text = req.has_file("message") ? req.get_file_value("message").content : std::string();
        std::lock_guard<std::mutex> lock(FPostLock);
        FLastReceivedText = text;
        const std::string reply = text.empty() ? std::string(kNoText) : text;
        res.set_content(reply, "text/plain; charset=utf-8");
        Log("Received via Web:\r\n" + reply, true);
        if (OnReceiveCommand) {
            FCommandList = SplitTextLines(FLastReceivedText);
            OnReceiveCommand(FCommandList);
        }
    });
}

} // namespace lw
