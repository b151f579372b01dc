#pragma once
// How the updater and the help window's user guide fetch a file: a source (THostServer) and a
// download method, over HTTPS with libcurl (THttpUpdateMethod) or as a copy from a folder
// (TLocalUpdateMethod). A method fetches one named file of the source's directory into a local file,
// optionally showing progress in a window the user can abort, and reports failures to the user
// (through the prompter, unless silent) and to OnDownloadError.
//
// Bodies stream into a temporary file beside the target that is renamed over it only when the whole
// body arrived: a failed or aborted transfer leaves no partial file. Peer and host verification are
// always on; a web source must be https (plain http only on this machine's loopback), redirects keep
// the source's scheme, and a file name must be a plain relative name.
//
// Called from the main thread. The network work of a transfer runs on a worker thread of its own; the
// caller waits for it, calling the progress handler (or TransferIdle) every few milliseconds, which
// keeps the interface alive. Every transfer can be bounded (TTransferLimits): a body past MaxBytes is
// cut off as it arrives, a source slower than the low-speed limit or past the deadline is given up.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace lw {

enum class TServerType { stLocal, stHttp, stHttps };

struct THostServer {
    std::string FxHost;     // host name (with its port), or the folder of a local source
    std::string FxDir;      // directory on the source, with its delimiters ("/files/dodo/")
    std::string FxFilename; // the default file
    TServerType ServerType = TServerType::stLocal;

    bool Secure() const { return ServerType == TServerType::stHttps; }
    // "https://" + host when secure, else "http://" + host.
    std::string URL() const;
    std::string LocalPath() const { return FxHost; }
    // FxDir, with "test/" appended in the update test mode.
    std::string GetDir() const;
    // "https://host:port/a/b/file.ext" -> host "host:port", dir "/a/b/", file "file.ext"; https gives
    // stHttps, http stHttp, anything else stLocal.
    static THostServer ParseFromURL(const std::string& aFullURL);
};

// Set at start when "test.ini" lies in the program folder: every source directory gets "test/".
extern bool UpdateTestMode;
void DetectUpdateTestMode(const std::filesystem::path& ProgramFolder);

// A source the program may fetch from: a local folder, https, or http on 127.0.0.1 / localhost / ::1.
bool IsAcceptedUpdateSource(const THostServer& Server);
// A name a descriptor may give: relative, no "..", no scheme, no drive, no backslash.
bool IsPlainRelativeName(const std::string& Name);

// The progress window a transfer can show (the program's progress dialog implements it).
class TTransferWindow {
public:
    virtual ~TTransferWindow() = default;
    virtual void ShowMessage(const std::string& Msg) = 0;
    virtual void ShowProgress(float Fraction) = 0;
    // The user pressed Abort since the window was last shown.
    virtual bool AbortPressed() const = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
};

class TUpdateMethod;

// What a transfer knows: bytes received so far, the announced length (-1 when none) and whether
// the reply came chunked.
struct TTransferState {
    int64_t Received = 0;
    int64_t ContentLength = -1;
    bool Chunked = false;
};
// What a transfer may take: its size and its time. 0: no bound.
struct TTransferLimits {
    int64_t MaxBytes = 0;     // a longer body (announced or arriving) fails the transfer
    long LowSpeedBytes = 0;   // fewer bytes per second than this ...
    long LowSpeedSeconds = 0; // ... for this long fail the transfer
    long DeadlineSeconds = 0; // the whole transfer, from its start
};

// Why the last GetFile failed.
enum class TFetchFailure { ffNone, ffNetwork, ffTooLarge, ffTimedOut, ffServer, ffAborted };

using TTransferProgressEvent = std::function<void(TUpdateMethod& Sender, const TTransferState& State)>;
using TDownloadErrorEvent = std::function<void(int ErrorCode)>;

// Called between the network's events of a transfer without a progress handler (the program binds
// it to its event processing); empty: nothing.
extern std::function<void()> TransferIdle;

class TUpdateMethod {
public:
    explicit TUpdateMethod(THostServer aHostServer) : HostServer(std::move(aHostServer)) {}
    virtual ~TUpdateMethod() = default;

    THostServer HostServer;
    bool UserAborted = false;
    TDownloadErrorEvent OnDownloadError;
    TTransferLimits Limits;
    // Console lines through the console's thread-safe entry (a method used off the main thread).
    bool LogThreadSafe = false;
    // Why the last GetFile returned false, and the words for the user.
    TFetchFailure LastFailure = TFetchFailure::ffNone;
    std::string LastMessage;

    // Ends a running transfer (from its progress handler).
    virtual void CancelTransfer() = 0;
    // Fetches AFileName of the directory APath into ALocalFile. TimeOut: connect time-out in ms (0:
    // none). aDialogProgress with a progress handler shows "Downloading..." first.
    virtual bool GetFile(const std::string& AFileName, const std::string& APath,
                         const std::filesystem::path& ALocalFile,
                         const TTransferProgressEvent& OnTransferProgress, bool Silient,
                         TTransferWindow* aDialogProgress, uint16_t TimeOut) = 0;

protected:
    // The failure to the console and, unless silent, the network error box; then OnDownloadError.
    void Fail(const std::string& ConsoleLine, const std::string& Message, bool Silient, int Code,
              TFetchFailure Why = TFetchFailure::ffNetwork);
};

class THttpUpdateMethod : public TUpdateMethod {
public:
    explicit THttpUpdateMethod(THostServer aHostServer) : TUpdateMethod(std::move(aHostServer)) {}
    void CancelTransfer() override;
    // From any thread: the running transfer (or the next one to start) ends as soon as it can.
    void Abort() { FAbort = true; }
    bool GetFile(const std::string& AFileName, const std::string& APath,
                 const std::filesystem::path& ALocalFile, const TTransferProgressEvent& OnTransferProgress,
                 bool Silient, TTransferWindow* aDialogProgress, uint16_t TimeOut) override;

private:
    std::atomic<bool> FCancel{false};
    std::atomic<bool> FAbort{false};
    bool FRunning = false;
    bool FLoggedCancel = false;
    std::chrono::steady_clock::time_point FCancelledAt;
};

class TLocalUpdateMethod : public TUpdateMethod {
public:
    explicit TLocalUpdateMethod(THostServer aHostServer) : TUpdateMethod(std::move(aHostServer)) {}
    void CancelTransfer() override {}
    bool GetFile(const std::string& AFileName, const std::string& APath,
                 const std::filesystem::path& ALocalFile, const TTransferProgressEvent& OnTransferProgress,
                 bool Silient, TTransferWindow* aDialogProgress, uint16_t TimeOut) override;
};

// The error box (one OK button) "There was a network error: <message>. Please try again later.".
void ShowNetworkError(const std::string& Message);

// Downloads the address into the file with the window showing "Downloading (NN%)" and its Abort; the
// file is kept only when the whole announced length arrived (a reply without a length, or chunked,
// leaves none).
bool DownloadFileWithProgress(const std::string& URL, const std::filesystem::path& LocalFile,
                              TTransferWindow& Window);

// "Downloading (NN%)" in the current language.
std::string DownloadingPercentText(float Fraction);

} // namespace lw
