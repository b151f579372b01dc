/*
 * Runs blocking libcurl transfers in two forms: one throws the body away and judges only the
 * answer, the other streams it into a temporary file that replaces the target on success. Each
 * call creates its own client, so calls share no transfer state. TSink carries the file, the byte
 * count and the cancel flag into the C callbacks and lives on the caller's stack for the whole
 * transfer.
 */
#include "uNetQueries.h"

#include <cstdio>
#include <random>
#include <system_error>

#include "uConsole.h"
#include "uCurlEasy.h"

namespace lw {

namespace {

void LogThreadSafe(const std::string& Line) {
    if (Console) Console->DisplayThreadSafe(Line);
}

using TCurl = TCurlEasy;

// Claims the whole block as consumed; without a write callback libcurl would print the body to
// standard output.
size_t Discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

struct TSink {
    std::FILE* F = nullptr;
    int64_t Written = 0;
    int64_t MaxBytes = 0;
    bool TooLarge = false;
    const std::atomic<bool>* Cancel = nullptr;
};

size_t WriteToFile(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<TSink*>(user);
    const int64_t bytes = static_cast<int64_t>(size * n);
    // Checked as data arrives, because a server need not announce the length. With a limit of 100
    // and 90 bytes written, a block of 10 passes and one of 11 is refused whole.
    if (sink->MaxBytes > 0 && sink->Written + bytes > sink->MaxBytes) {
        sink->TooLarge = true;
        return 0; // ends the transfer with a write error
    }
    sink->Written += bytes;
    // A short write, as on a full disk, returns less than was offered, which libcurl also treats
    // as a write error.
    return std::fwrite(data, 1, size * n, sink->F);
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* sink = static_cast<TSink*>(user);
    // A non-zero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which DownloadFileEx
    // turns into drCancelled.
    return sink->Cancel && sink->Cancel->load() ? 1 : 0;
}

std::string StatusMessage(long status) {
    return "HTTP/1.1 " + std::to_string(status);
}

} // namespace

bool IsSiteReachable(const std::string& Address) {
    try {
        TCurl c;
        if (!c.H) {
            LogThreadSafe("Site access fail: cannot start an HTTP client");
            return false;
        }
        c.Setup(Address);
        curl_easy_setopt(c.H, CURLOPT_WRITEFUNCTION, Discard);
        CURLcode rc = curl_easy_perform(c.H);
        if (rc != CURLE_OK) {
            LogThreadSafe("Site access fail: " + c.Message(rc));
            return false;
        }
        long status = c.Status();
        if (status >= 400) {
            LogThreadSafe(Address + " Site access fail: " + StatusMessage(status));
            // A 403 or 500 still proves that a server is there, so it counts as reachable although
            // it is logged.
            return status != 404;
        }
        return true;
    } catch (const std::exception& e) {
        LogThreadSafe(std::string("Site access fail: ") + e.what());
        return false;
    }
}

bool DownloadFile(const std::string& Address, const std::filesystem::path& FileName) {
    return DownloadFileEx(Address, FileName, {}) == TDownloadResult::drOk;
}

TDownloadResult DownloadFileEx(const std::string& Address, const std::filesystem::path& FileName,
                               const TDownloadOptions& Options) {
    namespace fs = std::filesystem;
    // Declared outside the try block, with the sink, so that the handler can close and delete a
    // half-written file.
    fs::path temp;
    TSink sink;
    sink.MaxBytes = Options.MaxBytes;
    sink.Cancel = Options.Cancel;
    try {
        if (FileName.empty() || !FileName.has_filename()) return TDownloadResult::drFailed;
        TCurl c;
        if (!c.H) return TDownloadResult::drFailed;
        std::random_device rd;
        temp = FileName;
        // Appending to the target's own name keeps both in one folder, so the rename stays within
        // one file system. The random suffix helps to keep parallel downloads of the same target
        // apart.
        temp += ".part" + std::to_string(rd() % 1000000);
        sink.F = std::fopen(temp.c_str(), "wb");
        if (!sink.F) return TDownloadResult::drFailed;
        c.Setup(Address);
        curl_easy_setopt(c.H, CURLOPT_WRITEFUNCTION, WriteToFile);
        curl_easy_setopt(c.H, CURLOPT_WRITEDATA, &sink);
        // Makes statuses of 400 and above fail the transfer, so an error page is not taken for the
        // file.
        curl_easy_setopt(c.H, CURLOPT_FAILONERROR, 1L);
        if (Options.MaxBytes > 0)
            curl_easy_setopt(c.H, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(Options.MaxBytes));
        if (Options.TotalSeconds > 0) curl_easy_setopt(c.H, CURLOPT_TIMEOUT, Options.TotalSeconds);
        if (Options.Cancel) {
            curl_easy_setopt(c.H, CURLOPT_XFERINFOFUNCTION, Progress);
            curl_easy_setopt(c.H, CURLOPT_XFERINFODATA, &sink);
            curl_easy_setopt(c.H, CURLOPT_NOPROGRESS, 0L);
        }
        CURLcode rc = curl_easy_perform(c.H);
        bool ok = rc == CURLE_OK && c.Status() < 400;
        // fclose flushes buffered data and can be the first to report a write error, so it must
        // succeed before the rename. It stands first in the expression so that it also runs after
        // a failed transfer.
        ok = std::fclose(sink.F) == 0 && ok;
        // Keeps the exception handler from closing the file a second time.
        sink.F = nullptr;
        std::error_code ec;
        if (ok) fs::rename(temp, FileName, ec);
        if (!ok || ec) {
            fs::remove(temp, ec);
            // When WriteToFile hits the limit, libcurl reports only a general write error, so the
            // flag has to be asked; the other code covers a length announced in advance.
            if (sink.TooLarge || rc == CURLE_FILESIZE_EXCEEDED) return TDownloadResult::drTooLarge;
            if (rc == CURLE_ABORTED_BY_CALLBACK) return TDownloadResult::drCancelled;
            return TDownloadResult::drFailed;
        }
        return TDownloadResult::drOk;
    } catch (...) {
        if (sink.F) std::fclose(sink.F);
        std::error_code ec;
        if (!temp.empty()) fs::remove(temp, ec);
        return TDownloadResult::drFailed;
    }
}

} // namespace lw
