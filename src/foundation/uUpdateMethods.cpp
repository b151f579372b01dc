#include "uUpdateMethods.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <system_error>

#include "uConsole.h"
#include "uCurlEasy.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

namespace lw {

namespace fs = std::filesystem;

bool UpdateTestMode = false;
std::function<void()> TransferIdle;

namespace {

void Log(const std::string& Line, uint8_t Colour = 0) {
    if (Console) Console->Display(Line, Colour);
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The host part without its port.
std::string HostName(const std::string& Host) {
    if (!Host.empty() && Host[0] == '[') {
        const size_t close = Host.find(']');
        return close == std::string::npos ? Host : Host.substr(1, close - 1);
    }
    return Lower(Host.substr(0, Host.find(':')));
}

// The body goes to a temporary file; the headers tell about chunked replies.
struct TReceiver {
    std::FILE* F = nullptr;
    int64_t Written = 0;
    int64_t MaxBytes = 0;
    bool TooLarge = false;
    bool Chunked = false;
};

size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<TReceiver*>(user);
    const int64_t bytes = static_cast<int64_t>(size * n);
    if (r->MaxBytes > 0 && r->Written + bytes > r->MaxBytes) {
        r->TooLarge = true;
        return 0;
    }
    const size_t put = std::fwrite(data, 1, size * n, r->F);
    r->Written += static_cast<int64_t>(put);
    return put;
}

size_t ReadHeader(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<TReceiver*>(user);
    const std::string line = Lower(std::string(data, size * n));
    // A redirect's headers come first; the last reply's decide.
    if (line.rfind("http/", 0) == 0) r->Chunked = false;
    if (line.rfind("transfer-encoding:", 0) == 0 && line.find("chunked") != std::string::npos)
        r->Chunked = true;
    return size * n;
}

// The reason text of a status line ("404 Not Found").
std::string StatusText(long Status) {
    switch (Status) {
    case 400:
        return "400 Bad Request";
    case 401:
        return "401 Unauthorized";
    case 403:
        return "403 Forbidden";
    case 404:
        return "404 Not Found";
    case 410:
        return "410 Gone";
    case 500:
        return "500 Internal Server Error";
    case 502:
        return "502 Bad Gateway";
    case 503:
        return "503 Service Unavailable";
    default:
        return std::to_string(Status);
    }
}

fs::path TempBeside(const fs::path& File) {
    fs::path t = File;
    t += ".part";
    return t;
}

} // namespace

// ---- THostServer ------------------------------------------------------------------------------------

std::string THostServer::URL() const {
    return (Secure() ? "https://" : "http://") + FxHost;
}

std::string THostServer::GetDir() const {
    return UpdateTestMode ? FxDir + "test/" : FxDir;
}

THostServer THostServer::ParseFromURL(const std::string& aFullURL) {
    THostServer s;
    std::string rest = aFullURL;
    const size_t scheme = rest.find("://");
    std::string protocol;
    if (scheme != std::string::npos) {
        protocol = Lower(rest.substr(0, scheme));
        rest = rest.substr(scheme + 3);
    }
    s.ServerType = protocol == "https"  ? TServerType::stHttps
                   : protocol == "http" ? TServerType::stHttp
                                        : TServerType::stLocal;
    const size_t slash = rest.find('/');
    s.FxHost = rest.substr(0, slash);
    const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t last = path.rfind('/');
    s.FxDir = path.substr(0, last + 1);
    s.FxFilename = path.substr(last + 1);
    return s;
}

void DetectUpdateTestMode(const fs::path& ProgramFolder) {
    std::error_code ec;
    UpdateTestMode = fs::exists(ProgramFolder / "test.ini", ec);
}

bool IsAcceptedUpdateSource(const THostServer& Server) {
    switch (Server.ServerType) {
    case TServerType::stLocal:
        return !Server.FxHost.empty();
    case TServerType::stHttps:
        return !Server.FxHost.empty();
    case TServerType::stHttp: {
        const std::string h = HostName(Server.FxHost);
        return h == "127.0.0.1" || h == "localhost" || h == "::1";
    }
    }
    return false;
}

bool IsPlainRelativeName(const std::string& Name) {
    if (!IsSafeRelativePath(Name)) return false;
    for (char c : Name)
        if (c == ':' || c == '\\' || c == '?' || c == '#' || static_cast<unsigned char>(c) < ' ')
            return false;
    return true;
}

// ---- the error report ---------------------------------------------------------------------------------

void ShowNetworkError(const std::string& Message) {
    ShowMessageBox(TMsgKind::mkError, "",
                   FormatTr(_("There was a network error: %s. Please try again later."), {Message}), {mrOk});
}

void TUpdateMethod::Fail(const std::string& ConsoleLine, const std::string& Message, bool Silient, int Code) {
    if (!Silient) ShowNetworkError(Message);
    Log(ConsoleLine, 1);
    if (OnDownloadError) OnDownloadError(Code);
}

std::string DownloadingPercentText(float Fraction) {
    const int percent = static_cast<int>(std::nearbyint(Fraction * 100.0f));
    return std::string(_("Downloading")) + " (" + std::to_string(percent) + "%)";
}

// ---- HTTP ---------------------------------------------------------------------------------------------

void THttpUpdateMethod::CancelTransfer() {
    if (!FRunning || FCancel) return;
    Log("HTTP timeout disconnect");
    FCancel = true;
    FCancelledAt = std::chrono::steady_clock::now();
}

bool THttpUpdateMethod::GetFile(const std::string& AFileName, const std::string& APath,
                                const fs::path& ALocalFile, const TTransferProgressEvent& OnTransferProgress,
                                bool Silient, TTransferWindow* aDialogProgress, uint16_t TimeOut) {
    UserAborted = false;
    FCancel = false;
    if (!IsAcceptedUpdateSource(HostServer)) {
        Fail("HTTP get error: not an https source: " + HostServer.URL(), "the update source is not secure",
             Silient, 0);
        return false;
    }
    if (!IsPlainRelativeName(AFileName) || ALocalFile.empty() || !ALocalFile.has_filename()) {
        Fail("HTTP get error: not a plain file name: " + AFileName, "the file name is not valid", Silient, 0);
        return false;
    }
    const bool withWindow = OnTransferProgress && aDialogProgress;
    if (withWindow) {
        aDialogProgress->ShowMessage(std::string(_("Downloading")) + "...");
        aDialogProgress->Show();
    }
    const fs::path temp = TempBeside(ALocalFile);
    TReceiver r;
    r.MaxBytes = MaxBytes;
    std::error_code ec;
    fs::remove(temp, ec);
    r.F = std::fopen(temp.c_str(), "wb");
    if (!r.F) {
        Fail("HTTP get error: cannot write " + temp.string(), "cannot write " + temp.string(), Silient, 0);
        return false;
    }
    bool aborted = false;
    CURLcode rc = CURLE_OK;
    long status = 0;
    std::string message;
    {
        TCurlEasy c;
        CURLM* multi = curl_multi_init();
        if (!c.H || !multi) {
            if (multi) curl_multi_cleanup(multi);
            std::fclose(r.F);
            fs::remove(temp, ec);
            Fail("HTTP get error: cannot start an HTTP client", "cannot start an HTTP client", Silient, 0);
            return false;
        }
        c.Setup(HostServer.URL() + APath + AFileName, HostServer.Secure() ? "https" : "http");
        // The connect time-out is ours alone: the general network limits do not cut a long download.
        curl_easy_setopt(c.H, CURLOPT_CONNECTTIMEOUT_MS, TimeOut ? long(TimeOut) : 0L);
        curl_easy_setopt(c.H, CURLOPT_TIMEOUT, 0L);
        curl_easy_setopt(c.H, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(c.H, CURLOPT_WRITEDATA, &r);
        curl_easy_setopt(c.H, CURLOPT_HEADERFUNCTION, ReadHeader);
        curl_easy_setopt(c.H, CURLOPT_HEADERDATA, &r);
        curl_multi_add_handle(multi, c.H);
        FRunning = true;
        const auto state = [&] {
            curl_off_t cl = -1;
            curl_easy_getinfo(c.H, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &cl);
            return TTransferState{r.Written, int64_t(cl), r.Chunked};
        };
        int running = 1;
        while (running) {
            curl_multi_perform(multi, &running);
            if (!running) break;
            if (OnTransferProgress)
                OnTransferProgress(*this, state());
            else if (TransferIdle)
                TransferIdle();
            if (FCancel || UserAborted || (withWindow && aDialogProgress->AbortPressed())) {
                aborted = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        }
        if (!aborted) {
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE) rc = m->data.result;
            status = c.Status();
            message = c.Message(rc);
            // The last report: the whole body when it came whole.
            if (OnTransferProgress && rc == CURLE_OK && status < 400) OnTransferProgress(*this, state());
        }
        curl_multi_remove_handle(multi, c.H);
        curl_multi_cleanup(multi);
        FRunning = false;
    }
    const bool closed = std::fclose(r.F) == 0;
    r.F = nullptr;
    if (FCancel) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - FCancelledAt);
        char line[48];
        std::snprintf(line, sizeof line, "Disconnection took %4d ms", int(ms.count()));
        Log(line);
    }
    if (aborted || FCancel || UserAborted || (withWindow && aDialogProgress->AbortPressed())) {
        fs::remove(temp, ec);
        return false;
    }
    if (rc != CURLE_OK) {
        fs::remove(temp, ec);
        if (r.TooLarge) message = "the file is larger than " + std::to_string(MaxBytes) + " bytes";
        Fail("HTTP get error: " + message, message, Silient, 0);
        return false;
    }
    if (status >= 400) {
        fs::remove(temp, ec);
        const std::string text = "HTTP/1.1 " + StatusText(status);
        Fail("HTTP Protocol Exception: " + text, text, Silient, int(status));
        return false;
    }
    if (r.Written == 0 || !closed) {
        // An empty body: nothing to keep, and nothing to tell.
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, ALocalFile, ec);
    if (ec) {
        fs::remove(temp, ec);
        Fail("HTTP get error: cannot write " + ALocalFile.string(), "cannot write " + ALocalFile.string(),
             Silient, 0);
        return false;
    }
    return true;
}

// ---- local folder --------------------------------------------------------------------------------------

bool TLocalUpdateMethod::GetFile(const std::string& AFileName, const std::string& APath,
                                 const fs::path& ALocalFile, const TTransferProgressEvent& OnTransferProgress,
                                 bool Silient, TTransferWindow* aDialogProgress, uint16_t) {
    UserAborted = false;
    try {
        if (!IsPlainRelativeName(AFileName)) throw std::runtime_error("not a plain file name: " + AFileName);
        if (OnTransferProgress && aDialogProgress) {
            aDialogProgress->ShowMessage(std::string(_("Downloading")) + "...");
            aDialogProgress->Show();
        }
        bool ok = CopyFileChecked(fs::path(HostServer.LocalPath() + APath + AFileName), ALocalFile);
        if (OnTransferProgress && aDialogProgress && aDialogProgress->AbortPressed()) ok = false;
        return ok;
    } catch (const std::exception& e) {
        Fail(std::string("Local get error: ") + e.what(), e.what(), Silient, 0);
        return false;
    }
}

// ---- one address with a progress window ----------------------------------------------------------------

bool DownloadFileWithProgress(const std::string& URL, const fs::path& LocalFile, TTransferWindow& Window) {
    THttpUpdateMethod method(THostServer::ParseFromURL(URL));
    float fraction = 0;
    bool abort = false;
    const TTransferProgressEvent progress = [&](TUpdateMethod& m, const TTransferState& s) {
        abort = false;
        if (s.Chunked || s.ContentLength <= 0) return;
        fraction = float(double(s.Received) / double(s.ContentLength));
        if (Window.AbortPressed()) {
            abort = true;
            m.UserAborted = true;
            m.CancelTransfer();
            Window.Close();
            return;
        }
        Window.ShowProgress(fraction);
        Window.ShowMessage(DownloadingPercentText(fraction));
    };
    const bool ok = method.GetFile(method.HostServer.FxFilename, method.HostServer.FxDir, LocalFile, progress,
                                   false, &Window, 0);
    Window.Close();
    std::error_code ec;
    if (!ok || abort || fraction != 1.0f) {
        fs::remove(LocalFile, ec);
        return false;
    }
    return true;
}

} // namespace lw
