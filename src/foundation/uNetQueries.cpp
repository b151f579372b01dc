#include "uNetQueries.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>
#include <random>
#include <system_error>

#include "uConsole.h"

namespace lw {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void LogThreadSafe(const std::string& Line) {
    if (Console) Console->DisplayThreadSafe(Line);
}

struct TCurl {
    CURL* H = nullptr;
    char Error[CURL_ERROR_SIZE] = {};
    TCurl() {
        GlobalInit();
        H = curl_easy_init();
    }
    ~TCurl() {
        if (H) curl_easy_cleanup(H);
    }
    TCurl(const TCurl&) = delete;
    TCurl& operator=(const TCurl&) = delete;

    // Common options: the address, http/https only (also for redirects), certificates verified.
    void Setup(const std::string& Address) {
        curl_easy_setopt(H, CURLOPT_URL, Address.c_str());
        curl_easy_setopt(H, CURLOPT_ERRORBUFFER, Error);
        curl_easy_setopt(H, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(H, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(H, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(H, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(H, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(H, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(H, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(H, CURLOPT_USERAGENT, "Lumiwash");
        if (NetTimeouts().ConnectSeconds > 0)
            curl_easy_setopt(H, CURLOPT_CONNECTTIMEOUT, NetTimeouts().ConnectSeconds);
        if (NetTimeouts().TotalSeconds > 0) curl_easy_setopt(H, CURLOPT_TIMEOUT, NetTimeouts().TotalSeconds);
    }
    std::string Message(CURLcode rc) const { return Error[0] ? std::string(Error) : curl_easy_strerror(rc); }
    long Status() const {
        long code = 0;
        curl_easy_getinfo(H, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
};

size_t Discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

size_t WriteToFile(char* data, size_t size, size_t n, void* user) {
    return std::fwrite(data, size, n, static_cast<std::FILE*>(user)) * size;
}

std::string StatusMessage(long status) {
    return "HTTP/1.1 " + std::to_string(status);
}

} // namespace

TNetTimeouts& NetTimeouts() {
    static TNetTimeouts t;
    return t;
}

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
            return status != 404;
        }
        return true;
    } catch (const std::exception& e) {
        LogThreadSafe(std::string("Site access fail: ") + e.what());
        return false;
    }
}

bool DownloadFile(const std::string& Address, const std::filesystem::path& FileName) {
    namespace fs = std::filesystem;
    fs::path temp;
    std::FILE* f = nullptr;
    try {
        if (FileName.empty() || !FileName.has_filename()) return false;
        TCurl c;
        if (!c.H) return false;
        std::random_device rd;
        temp = FileName;
        temp += ".part" + std::to_string(rd() % 1000000);
        f = std::fopen(temp.c_str(), "wb");
        if (!f) return false;
        c.Setup(Address);
        curl_easy_setopt(c.H, CURLOPT_WRITEFUNCTION, WriteToFile);
        curl_easy_setopt(c.H, CURLOPT_WRITEDATA, f);
        curl_easy_setopt(c.H, CURLOPT_FAILONERROR, 1L);
        CURLcode rc = curl_easy_perform(c.H);
        bool ok = rc == CURLE_OK && c.Status() < 400;
        ok = std::fclose(f) == 0 && ok;
        f = nullptr;
        std::error_code ec;
        if (ok) fs::rename(temp, FileName, ec);
        if (!ok || ec) {
            fs::remove(temp, ec);
            return false;
        }
        return true;
    } catch (...) {
        if (f) std::fclose(f);
        std::error_code ec;
        if (!temp.empty()) fs::remove(temp, ec);
        return false;
    }
}

} // namespace lw
