#include "uCurlEasy.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "uConsole.h"
#include "uNetSettings.h"

namespace lw {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::string ReadWholeFile(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

TCurlEasy::TCurlEasy() {
    GlobalInit();
    H = curl_easy_init();
}

TCurlEasy::~TCurlEasy() {
    if (H) curl_easy_cleanup(H);
}

void TCurlEasy::Setup(const std::string& Address, const char* Protocols) {
    curl_easy_setopt(H, CURLOPT_URL, Address.c_str());
    curl_easy_setopt(H, CURLOPT_ERRORBUFFER, Error);
    curl_easy_setopt(H, CURLOPT_PROTOCOLS_STR, Protocols);
    curl_easy_setopt(H, CURLOPT_REDIR_PROTOCOLS_STR, Protocols);
    curl_easy_setopt(H, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(H, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(H, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(H, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(H, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(H, CURLOPT_USERAGENT, "Lumiwash");
    if (NetTimeouts().ConnectSeconds > 0)
        curl_easy_setopt(H, CURLOPT_CONNECTTIMEOUT, NetTimeouts().ConnectSeconds);
    if (NetTimeouts().TotalSeconds > 0) curl_easy_setopt(H, CURLOPT_TIMEOUT, NetTimeouts().TotalSeconds);
    AddExtraCA();
}

// The extra authority goes in beside the system's bundle (libcurl's own default file), so both are
// trusted; peer and host verification stay on.
void TCurlEasy::AddExtraCA() {
    const std::string extra = NetExtraCAFile();
    if (extra.empty()) return;
    std::string pem = ReadWholeFile(extra);
    if (pem.empty()) {
        if (Console) Console->DisplayThreadSafe("Extra CA file not read: " + extra);
        return;
    }
    const char* system = nullptr;
    curl_easy_getinfo(H, CURLINFO_CAINFO, &system);
    Bundle = (system ? ReadWholeFile(system) : std::string()) + "\n" + pem;
    curl_blob blob{Bundle.data(), Bundle.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(H, CURLOPT_CAINFO_BLOB, &blob);
}

std::string TCurlEasy::Message(CURLcode rc) const {
    return Error[0] ? std::string(Error) : curl_easy_strerror(rc);
}

long TCurlEasy::Status() const {
    long code = 0;
    curl_easy_getinfo(H, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

} // namespace lw
