#pragma once
// The local stroke-command web service: a small HTTP server inside the program. GET "/" serves a
// page with a text box; the page posts what the user typed to "/confirm-ajax" as the multipart field
// "message"; the reply echoes the text, and the owner receives it split into command lines (one
// stroke-file line each).
//
// It listens on a thread of its own and serves connections from a fixed pool of worker threads;
// OnReceiveCommand runs on a worker thread, so an owner that touches the recorder, the interface or
// the GPU must hand the lines on to the main thread. It binds to loopback unless told otherwise, and
// guards against what a web page or another device could send:
//  - a body above 1 MiB is refused (413) however it is framed (Content-Length or chunked), and so is
//    a post of more than kMaxCommandLines lines;
//  - a request must arrive whole within kRequestSeconds of the start of its serving, and no read may
//    wait more than kIdleSeconds (408): a slow client cannot hold a worker;
//  - one client (one address) is served by at most kWorkersPerClient workers at once and may keep at
//    most kMaxConnectionsPerClient connections open (more are answered 503 at once), so that one
//    client cannot starve the others;
//  - a post whose Origin is not the service's own page or whose Host names another address is
//    refused (403).
// Every refusal's answer says in its text what was refused.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace lw {

using TOnReceiveCommandEvent = std::function<void(const std::vector<std::string>& aCommandList)>;

// A text split into lines as a string list takes it: at CR, LF or CRLF; a break after the last line
// adds no empty line, so "" gives no line and "a\r\nb\r\n" two.
std::vector<std::string> SplitTextLines(std::string_view Text);

// The boundary a multipart/form-data content type names (quoted or not); empty for any other type.
std::string FormBoundaryOf(std::string_view ContentType);
// The first field of that name in a whole multipart/form-data body: its content, without the line
// break before the next delimiter; empty when no field has the name; nothing when the body does not
// follow the form (no delimiter, a part without the end of its head, no closing delimiter).
std::optional<std::string> FormFieldOf(std::string_view Body, std::string_view Boundary, std::string_view Name);

class TWebAPIServer {
public:
    static constexpr size_t kMaxBodyBytes = 1 << 20;
    // What one request may bring on the wire, head and chunk framing included.
    static constexpr size_t kMaxRequestBytes = 2 * kMaxBodyBytes + (64 << 10);
    static constexpr size_t kMaxCommandLines = 50000;
    static constexpr int kRequestSeconds = 10;
    static constexpr int kIdleSeconds = 2;
    static constexpr int kWorkerThreads = 8;
    static constexpr int kWorkersPerClient = 4;
    static constexpr int kMaxConnectionsPerClient = 64;
    static constexpr int kMaxConnections = 256;
    static constexpr const char* kPageResource = "web/WebStrokeClient.html";
    static constexpr const char* kNoText = "(no text received)";

    TWebAPIServer(); // Create: reads the page
    ~TWebAPIServer();
    TWebAPIServer(const TWebAPIServer&) = delete;
    TWebAPIServer& operator=(const TWebAPIServer&) = delete;

    // Starts listening on aBindAddress:aPort ("0.0.0.0" for every interface). False, with the
    // service stopped and LastError() saying why, when the port cannot be had; true at once when
    // already listening. Port 0 takes any free port (Port() tells which).
    bool StartAPIServer(int aPort, const std::string& aBindAddress = "127.0.0.1");
    // Why the last start failed ("address already in use", ...); empty after a start.
    const std::string& LastError() const { return FLastError; }
    // The system's error number of that failure (EADDRINUSE: another program holds the port), or 0.
    int LastErrorCode() const { return FLastErrorCode; }
    // Stops listening and waits for the connections being served; nothing when not listening.
    void StopAPIServer();
    bool Listening() const;
    int Port() const { return FPort; }
    const std::string& BindAddress() const { return FBindAddress; }

    // The request's deadline and the longest wait for one read (tests shorten them). Set before
    // starting.
    int RequestMs = kRequestSeconds * 1000;
    int IdleMs = kIdleSeconds * 1000;

    // Further host names a post may address besides the bound address and loopback (the address the
    // owner shows to the user). Set before starting.
    void SetShownAddress(const std::string& Host) { FShownHost = Host; }

    // Raised for every accepted post, on a worker thread, with a copy of the lines. Set before
    // starting.
    TOnReceiveCommandEvent OnReceiveCommand;

    // The page as served: its lines joined with CRLF, one CRLF after the last.
    const std::string& Html() const { return FHtml; }
    std::string LastReceivedText() const;
    std::vector<std::string> CommandList() const;

    // One request given as bytes, served as a connection's request is (without a socket) and the
    // answer's bytes: the fuzz harness's way in. Not while listening.
    std::string ServeBytes(std::string_view Request);
    // Connections refused because their client had too many open, or the service had (any thread).
    int RefusedConnections() const { return FRefusedConnections.load(); }

private:
    class TServer;
    class TFairQueue;
    void RegisterRoutes(TServer& Server);
    bool HostAllowed(const std::string& Host) const;
    bool OriginAllowed(const std::string& Origin) const;
    static void Log(const std::string& Msg, bool FromWorker);
    // A refusal's debug line, at most one a second (any thread).
    void LogRefusal(const std::string& Line);

    std::string FHtml;
    std::string FBindAddress;
    std::string FShownHost;
    int FPort = 0;
    std::unique_ptr<TServer> FServer;
    std::unique_ptr<TServer> FBytesServer;
    std::string FLastError;
    int FLastErrorCode = 0;
    std::atomic<int> FRefusedConnections{0};
    std::atomic<int64_t> FLastRefusalLogMs{-1000000};
    std::thread FListener;
    std::atomic<bool> FListenerDone{false};

    // One post at a time over the received text and the command list.
    mutable std::mutex FPostLock;
    std::string FLastReceivedText;
    std::vector<std::string> FCommandList;
};

} // namespace lw
