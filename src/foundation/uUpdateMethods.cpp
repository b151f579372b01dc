/*
 * Fetches a single file from a web server or a folder and sorts each failure into a kind the
 * caller can read. For HTTP, a worker thread runs libcurl, whose callbacks fill a TReceiver, while
 * the calling thread polls it through atomics, reports progress and turns an abort into the
 * FCancel flag that the callbacks watch. After the join, GetFile judges the outcome in a fixed
 * order: abort, transfer error, server status, empty body, rename. DownloadFileWithProgress adds a
 * stricter test on top, dropping a file whose announced length was not reached.
 */
#include "uUpdateMethods.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "uConsole.h"
#include "uCurlEasy.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uUtilsText.h"

namespace lw {

namespace fs = std::filesystem;

bool UpdateTestMode = false;
std::function<void()> TransferIdle;

namespace {

void Log(const std::string& Line, uint8_t Colour = 0) {
    // Console may be null, in which case the line is dropped.
    if (Console) Console->Display(Line, Colour);
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, so bytes above 127 go through unsigned char first.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The host part without its port.
std::string HostName(const std::string& Host) {
    // A bracketed IPv6 host has colons of its own, so it is cut at the bracket: "[::1]:8080" gives
    // "::1". Without a closing bracket the text comes back unchanged.
    if (!Host.empty() && Host[0] == '[') {
        const size_t close = Host.find(']');
        return close == std::string::npos ? Host : Host.substr(1, close - 1);
    }
    return Lower(Host.substr(0, Host.find(':')));
}

// The body goes to a temporary file; the headers tell the announced length and about chunked
// replies. Written by the transfer's worker thread, read by the waiting caller.
struct TReceiver {
    // Opened and closed by GetFile; the callbacks just write to it.
    std::FILE* F = nullptr;
    int64_t MaxBytes = 0;
    // Points at the method's FCancel. WriteBody reads it without a null check, so it must be set
    // before the transfer starts.
    const std::atomic<bool>* Cancel = nullptr;
    std::atomic<int64_t> Written{0};
    std::atomic<int64_t> ContentLength{-1};
    std::atomic<bool> TooLarge{false};
    std::atomic<bool> Chunked{false};
};

// libcurl takes a return value other than the size offered as a write error and ends the transfer.
// Cancelling, passing the limit and a short write to disk all stop it this way, and TooLarge tells
// GetFile which of them was the size limit.
size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<TReceiver*>(user);
    if (r->Cancel->load()) return 0;
    const int64_t bytes = static_cast<int64_t>(size * n);
    // Checked before writing, so the file cannot grow past the limit: with MaxBytes 100 and 90
    // written, a block of 20 is refused whole.
    if (r->MaxBytes > 0 && r->Written + bytes > r->MaxBytes) {
        r->TooLarge = true;
        return 0;
    }
    const size_t put = std::fwrite(data, 1, size * n, r->F);
    r->Written += static_cast<int64_t>(put);
    return put;
}

// libcurl calls this for each header line. The data has no terminating zero, so the string is
// built from its length, and lowering it makes the name tests below independent of case.
size_t ReadHeader(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<TReceiver*>(user);
    const std::string line = Lower(std::string(data, size * n));
    // A redirect's headers come first; the last reply's decide.
    if (line.rfind("http/", 0) == 0) {
        // Without this reset, a redirect announcing 154 bytes would leave that length standing for
        // a final reply that announces none.
        r->Chunked = false;
        r->ContentLength = -1;
    }
    if (line.rfind("transfer-encoding:", 0) == 0 && line.find("chunked") != std::string::npos)
        r->Chunked = true;
    if (line.rfind("content-length:", 0) == 0) {
        // 15 is the length of "content-length:". strtoll skips the blank and stops at the line
        // end, so "content-length: 2048" gives 2048.
        const long long length = std::strtoll(line.c_str() + 15, nullptr, 10);
        r->ContentLength = length;
        // An announced body past the limit is refused before any of it comes.
        if (r->MaxBytes > 0 && length > r->MaxBytes) {
            r->TooLarge = true;
            return 0;
        }
    }
    return size * n;
}

// A non-zero result makes libcurl abort. It calls this even when no data flows, so a stalled
// transfer can be cancelled here while WriteBody would not be reached.
int TransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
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
        // A status outside the list is shown as its bare number, such as "429".
        return std::to_string(Status);
    }
}

// The suffix is added to the whole name, "guide.html" becoming "guide.html.part". Staying in the
// target's folder lets the final step be a rename instead of a copy.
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
    // GetFile uses the directory it is handed, so a caller that wants the test folder has to pass
    // this result. FxDir must end in a slash: "/files/" gives "/files/test/".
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
    // An address without a path gets "/", so the search for the last slash below is sure to find
    // one.
    const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t last = path.rfind('/');
    // The slash stays with the directory: for "/a/b/file.ext" last is 4, giving "/a/b/" and
    // "file.ext". A query remains part of the file name, where IsPlainRelativeName refuses its
    // "?".
    s.FxDir = path.substr(0, last + 1);
    s.FxFilename = path.substr(last + 1);
    return s;
}

void DetectUpdateTestMode(const fs::path& ProgramFolder) {
    std::error_code ec;
    // With the error code overload a folder that cannot be read counts as having no test.ini, and
    // nothing is thrown.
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
    // The name is put into the address as it stands, where "?" or "#" would begin a query or
    // fragment. The cast matters for UTF-8: with a signed char its bytes would be negative and
    // pass for control characters.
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

void TUpdateMethod::Fail(const std::string& ConsoleLine, const std::string& Message, bool Silient, int Code,
                         TFetchFailure Why) {
    // Set before anything is called, so an OnDownloadError handler can already read both. Silient
    // suppresses just the box; the console line and the handler still follow. Code is the HTTP
    // status, or 0 when there is none.
    LastFailure = Why;
    LastMessage = Message;
    if (!Silient) ShowNetworkError(Message);
    if (LogThreadSafe && Console)
        Console->DisplayThreadSafe(ConsoleLine);
    else
        Log(ConsoleLine, 1);
    if (OnDownloadError) OnDownloadError(Code);
}

std::string DownloadingPercentText(float Fraction) {
    // With the default rounding mode halves go to the even number: 0.125 is 12.5 and shows as 12%.
    const int percent = static_cast<int>(std::nearbyint(Fraction * 100.0f));
    return std::string(_("Downloading")) + " (" + std::to_string(percent) + "%)";
}

// ---- HTTP ---------------------------------------------------------------------------------------------

void THttpUpdateMethod::CancelTransfer() {
    // A second call changes nothing, so FCancelledAt keeps the time of the first. The call does
    // not wait: the transfer ends once a callback sees FCancel. FRunning and the two logging
    // fields are not atomic, so this belongs on the thread that runs GetFile, as in a progress
    // handler.
    if (!FRunning || FCancel) return;
    Log("HTTP timeout disconnect");
    FCancel = true;
    FLoggedCancel = true;
    FCancelledAt = std::chrono::steady_clock::now();
}

bool THttpUpdateMethod::GetFile(const std::string& AFileName, const std::string& APath,
                                const fs::path& ALocalFile, const TTransferProgressEvent& OnTransferProgress,
                                bool Silient, TTransferWindow* aDialogProgress, uint16_t TimeOut) {
    UserAborted = false;
    // An Abort() made before this call still counts: FCancel then starts out true and the transfer
    // is stopped as it begins.
    FCancel = FAbort.load();
    LastFailure = TFetchFailure::ffNone;
    LastMessage.clear();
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
    r.MaxBytes = Limits.MaxBytes;
    r.Cancel = &FCancel;
    std::error_code ec;
    // Clears a leftover part file. The error is ignored because fopen reports whatever keeps the
    // file from being written.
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
    // Needed later to tell the kinds of time-out apart.
    const auto started = std::chrono::steady_clock::now();
    {
        // The block ends the client's life before the file its callbacks write to is closed.
        TCurlEasy c;
        if (!c.H) {
            std::fclose(r.F);
            fs::remove(temp, ec);
            Fail("HTTP get error: cannot start an HTTP client", "cannot start an HTTP client", Silient, 0);
            return false;
        }
        // Setup comes first because libcurl keeps the last value set for an option, so the ones
        // below win.
        c.Setup(HostServer.URL() + APath + AFileName, HostServer.Secure() ? "https" : "http");
        // The limits are the caller's: the general network ones do not fit a long download.
        curl_easy_setopt(c.H, CURLOPT_CONNECTTIMEOUT_MS, TimeOut ? long(TimeOut) : 0L);
        curl_easy_setopt(c.H, CURLOPT_TIMEOUT, Limits.DeadlineSeconds);
        // libcurl needs both halves of this limit. If either is 0, both are passed as 0 and the
        // check is off.
        curl_easy_setopt(c.H, CURLOPT_LOW_SPEED_LIMIT,
                         Limits.LowSpeedSeconds > 0 ? Limits.LowSpeedBytes : 0L);
        curl_easy_setopt(c.H, CURLOPT_LOW_SPEED_TIME, Limits.LowSpeedBytes > 0 ? Limits.LowSpeedSeconds : 0L);
        // Lets libcurl refuse an announced size by itself; a body without a length is counted in
        // WriteBody.
        if (Limits.MaxBytes > 0)
            curl_easy_setopt(c.H, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(Limits.MaxBytes));
        curl_easy_setopt(c.H, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(c.H, CURLOPT_WRITEDATA, &r);
        curl_easy_setopt(c.H, CURLOPT_HEADERFUNCTION, ReadHeader);
        curl_easy_setopt(c.H, CURLOPT_HEADERDATA, &r);
        curl_easy_setopt(c.H, CURLOPT_XFERINFOFUNCTION, TransferInfo);
        curl_easy_setopt(c.H, CURLOPT_XFERINFODATA, &FCancel);
        // libcurl leaves the progress callback uncalled by default; without this line TransferInfo
        // would not run.
        curl_easy_setopt(c.H, CURLOPT_NOPROGRESS, 0L);
        FRunning = true;
        // The network work runs on its own thread; this one waits, keeping the interface alive and
        // passing the user's abort on.
        std::mutex lock;
        // The mutex guards done and rc. The worker sets rc first, so a waiter that sees done also
        // sees the result.
        std::condition_variable ended;
        bool done = false;
        std::thread worker([&] {
            const CURLcode result = curl_easy_perform(c.H);
            std::lock_guard g(lock);
            rc = result;
            done = true;
            ended.notify_all();
        });
        const auto state = [&r] { return TTransferState{r.Written, r.ContentLength, r.Chunked}; };
        for (;;) {
            {
                // The wait ends at once when the worker is done, otherwise after 20 ms. The inner
                // block releases the lock before any handler runs, so a slow handler does not hold
                // up the worker's finish.
                std::unique_lock g(lock);
                if (ended.wait_for(g, std::chrono::milliseconds(20), [&done] { return done; })) break;
            }
            // After an abort the loop merely waits for the worker. The handler is not called
            // again, so it may already have closed its window.
            if (aborted) continue;
            if (OnTransferProgress)
                OnTransferProgress(*this, state());
            else if (TransferIdle)
                TransferIdle();
            if (FAbort) FCancel = true;
            if (FCancel || UserAborted || (withWindow && aDialogProgress->AbortPressed())) {
                aborted = true;
                FCancel = true;
            }
        }
        worker.join();
        if (!aborted) {
            // Read while the client still exists. The last report below matters to
            // DownloadFileWithProgress: the final poll may have seen 990 of 1000 bytes, and that
            // fraction would make it drop a complete file.
            status = c.Status();
            message = c.Message(rc);
            // The last report: the whole body when it came whole.
            if (OnTransferProgress && rc == CURLE_OK && status < 400) OnTransferProgress(*this, state());
        }
        FRunning = false;
    }
    // fclose writes out buffered data, so a full disk may show up only here.
    const bool closed = std::fclose(r.F) == 0;
    r.F = nullptr;
    // Set by CancelTransfer alone, so an abort through Abort() or the window's button logs no
    // duration.
    if (FLoggedCancel) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - FCancelledAt);
        char line[48];
        std::snprintf(line, sizeof line, "Disconnection took %4d ms", int(ms.count()));
        Log(line);
    }
    FLoggedCancel = false;
    FCancelledAt = {};
    // Asked again because the last report, or a button press since the last poll, may have aborted
    // after the loop ended. An abort is the user's own doing, so Fail is not called and
    // LastMessage stays empty.
    if (aborted || UserAborted || (withWindow && aDialogProgress->AbortPressed())) {
        fs::remove(temp, ec);
        LastFailure = TFetchFailure::ffAborted;
        return false;
    }
    if (rc != CURLE_OK) {
        fs::remove(temp, ec);
        // libcurl gives one code for every time-out, so the elapsed time decides. With a deadline
        // of 600 and a low-speed limit of 30 seconds, a time-out at 600 is the deadline, one at 45
        // the slow server, and one at 10 keeps libcurl's message and counts as ffNetwork.
        const long seconds =
            long(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
                     .count());
        TFetchFailure why = TFetchFailure::ffNetwork;
        if (r.TooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            why = TFetchFailure::ffTooLarge;
            message = FormatTr(_("the file is larger than %s"), {FormatByteSize(Limits.MaxBytes)});
        } else if (rc == CURLE_OPERATION_TIMEDOUT && Limits.DeadlineSeconds > 0 &&
                   seconds >= Limits.DeadlineSeconds) {
            why = TFetchFailure::ffTimedOut;
            message = FormatTr(_("the transfer did not finish within %s seconds"),
                               {std::to_string(Limits.DeadlineSeconds)});
        } else if (rc == CURLE_OPERATION_TIMEDOUT && Limits.LowSpeedSeconds > 0 &&
                   seconds >= Limits.LowSpeedSeconds) {
            why = TFetchFailure::ffTimedOut;
            message = FormatTr(_("the server sent almost nothing for %s seconds"),
                               {std::to_string(Limits.LowSpeedSeconds)});
        }
        Fail("HTTP get error: " + message, message, Silient, 0, why);
        return false;
    }
    // To libcurl a 404 with its page is normally a finished transfer, so the status needs its own
    // test and the page must not reach the target.
    if (status >= 400) {
        fs::remove(temp, ec);
        const std::string text = "HTTP/1.1 " + StatusText(status);
        Fail("HTTP Protocol Exception: " + text, text, Silient, int(status), TFetchFailure::ffServer);
        return false;
    }
    // A failed close ends here too. Callers learn of it from LastFailure, since Fail is not
    // called.
    if (r.Written == 0 || !closed) {
        // An empty body: nothing to keep, and nothing to tell.
        fs::remove(temp, ec);
        LastFailure = TFetchFailure::ffServer;
        return false;
    }
    // Until this point an existing target is untouched; the rename replaces it in one step.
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
    LastFailure = TFetchFailure::ffNone;
    LastMessage.clear();
    try {
        // Thrown to reach the handler at the end, which reports it through Fail like any other
        // exception.
        if (!IsPlainRelativeName(AFileName)) throw std::runtime_error("not a plain file name: " + AFileName);
        // The parts are simply joined, so APath has to bring the separators: "/srv/upd" +
        // "/files/" + "a.zip".
        const fs::path source(HostServer.LocalPath() + APath + AFileName);
        std::error_code ec;
        // If the size cannot be read, the limit is skipped and the copy decides whether the file
        // is usable.
        const auto size = fs::file_size(source, ec);
        if (!ec && Limits.MaxBytes > 0 && size > uintmax_t(Limits.MaxBytes)) {
            const std::string message =
                FormatTr(_("the file is larger than %s"), {FormatByteSize(Limits.MaxBytes)});
            Fail("Local get error: " + message, message, Silient, 0, TFetchFailure::ffTooLarge);
            return false;
        }
        if (OnTransferProgress && aDialogProgress) {
            aDialogProgress->ShowMessage(std::string(_("Downloading")) + "...");
            aDialogProgress->Show();
        }
        // The copy runs in one go without progress calls, so the Abort button is looked at once,
        // afterwards.
        bool ok = CopyFileChecked(source, ALocalFile);
        if (!ok) LastFailure = TFetchFailure::ffNetwork;
        if (OnTransferProgress && aDialogProgress && aDialogProgress->AbortPressed()) {
            ok = false;
            LastFailure = TFetchFailure::ffAborted;
        }
        return ok;
    } catch (const std::exception& e) {
        Fail(std::string("Local get error: ") + e.what(), e.what(), Silient, 0);
        return false;
    }
}

// ---- one address with a progress window ----------------------------------------------------------------

bool DownloadFileWithProgress(const std::string& URL, const fs::path& LocalFile, TTransferWindow& Window) {
    THttpUpdateMethod method(THostServer::ParseFromURL(URL));
    // Stays 0 when the reply has no usable length, which makes the final test reject the file.
    float fraction = 0;
    bool abort = false;
    const TTransferProgressEvent progress = [&](TUpdateMethod& m, const TTransferState& s) {
        abort = false;
        if (s.Chunked || s.ContentLength <= 0) return;
        fraction = float(double(s.Received) / double(s.ContentLength));
        if (Window.AbortPressed()) {
            abort = true;
            // UserAborted makes GetFile's loop stop as soon as this handler returns;
            // CancelTransfer also records the time for the log.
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
    // Runs after an abort as well, when the handler has already closed the window, so Close must
    // bear being called twice.
    Window.Close();
    std::error_code ec;
    // The exact comparison works because equal counts divide to exactly 1, as 500 / 500 does. On
    // failure whatever lies under LocalFile is removed, an earlier copy included.
    if (!ok || abort || fraction != 1.0f) {
        fs::remove(LocalFile, ec);
        return false;
    }
    return true;
}

} // namespace lw
