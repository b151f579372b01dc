#pragma once
// The local stroke-command web service: a small HTTP server inside the program. GET "/" serves a
// page with a text box; the page posts what the user typed to "/confirm-ajax" as the multipart field
// "message"; the reply echoes the text, and the owner receives it split into command lines (one
// stroke-file line each).
//
// It listens on a thread of its own and serves connections from a fixed pool of worker threads;
// OnReceiveCommand runs on a worker thread, so an owner that touches the recorder, the interface or
// the GPU must hand the lines on to the main thread. It binds to loopback unless told otherwise, and
// guards what a web page in a browser could do: bodies above 1 MiB are refused (413), slow clients
// are cut after 5 s, and a post whose Origin is not the service's own page or whose Host names
// another address is refused (403).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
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

class TWebAPIServer {
public:
    static constexpr size_t kMaxBodyBytes = 1 << 20;
    static constexpr int kTimeoutSeconds = 5;
    static constexpr int kWorkerThreads = 8;
    static constexpr const char* kPageResource = "web/WebStrokeClient.html";
    static constexpr const char* kNoText = "(no text received)";

    TWebAPIServer(); // Create: reads the page
    ~TWebAPIServer();
    TWebAPIServer(const TWebAPIServer&) = delete;
    TWebAPIServer& operator=(const TWebAPIServer&) = delete;

    // Starts listening on aBindAddress:aPort ("0.0.0.0" for every interface). False, with the
    // service stopped, when the port cannot be had; true at once when already listening. Port 0
    // takes any free port (Port() tells which).
    bool StartAPIServer(int aPort, const std::string& aBindAddress = "127.0.0.1");
    // Stops listening and waits for the connections being served; nothing when not listening.
    void StopAPIServer();
    bool Listening() const;
    int Port() const { return FPort; }
    const std::string& BindAddress() const { return FBindAddress; }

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

private:
    void RegisterRoutes(httplib::Server& Server);
    bool HostAllowed(const std::string& Host) const;
    bool OriginAllowed(const std::string& Origin) const;
    static void Log(const std::string& Msg, bool FromWorker);

    std::string FHtml;
    std::string FBindAddress;
    std::string FShownHost;
    int FPort = 0;
    std::unique_ptr<httplib::Server> FServer;
    std::thread FListener;
    std::atomic<bool> FListenerDone{false};

    // One post at a time over the received text and the command list.
    mutable std::mutex FPostLock;
    std::string FLastReceivedText;
    std::vector<std::string> FCommandList;
};

} // namespace lw
