/*
 * Wraps one libcurl handle per object: the constructor opens it, Setup gives it the address and
 * the shared options, and the owner then adds its own options and runs the transfer itself. Setup
 * ends by merging the extra certificate authority into Bundle, which the handle reads in place, so
 * object and handle belong together for life. After a transfer, Message and Status read the
 * outcome back, and TlsFailureText turns secure-connection errors into words for the user.
 */
#include "uCurlEasy.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "uConsole.h"
#include "uNetSettings.h"
#include "uTranslate.h"

namespace lw {

namespace {

// Starts the library once for the process; call_once makes threads that open their first handles
// together wait until that has finished.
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
    // Null when libcurl cannot make a handle, so an owner has to test H before Setup.
    H = curl_easy_init();
}

TCurlEasy::~TCurlEasy() {
    if (H) curl_easy_cleanup(H);
}

void TCurlEasy::Setup(const std::string& Address, const char* Protocols) {
    curl_easy_setopt(H, CURLOPT_URL, Address.c_str());
    // libcurl keeps this pointer and writes into the member during a transfer, so the object must
    // not move while the handle lives.
    curl_easy_setopt(H, CURLOPT_ERRORBUFFER, Error);
    curl_easy_setopt(H, CURLOPT_PROTOCOLS_STR, Protocols);
    curl_easy_setopt(H, CURLOPT_REDIR_PROTOCOLS_STR, Protocols);
    curl_easy_setopt(H, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(H, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(H, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(H, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(H, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(H, CURLOPT_USERAGENT, "Lumiwash");
    // A setting of zero or less leaves libcurl's own time-out in place.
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
    // The blob takes the place of the default file, so the system's text has to be in it too. The
    // line break keeps a file without a final one from running its last END line into the next
    // BEGIN line.
    Bundle = (system ? ReadWholeFile(system) : std::string()) + "\n" + pem;
    // NOCOPY hands over only the address: Bundle must not change until the handle is done with it.
    curl_blob blob{Bundle.data(), Bundle.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(H, CURLOPT_CAINFO_BLOB, &blob);
}

std::string TCurlEasy::Message(CURLcode rc) const {
    // The buffer holds the detail of this failure; when libcurl left it empty, the general text
    // for the code stands in.
    return Error[0] ? std::string(Error) : curl_easy_strerror(rc);
}

std::string TlsFailureText(CURLcode rc, bool Mail) {
    switch (rc) {
    case CURLE_USE_SSL_FAILED:
        return Mail ? _("The mail server refused a secure connection (STARTTLS), so nothing was sent. Please "
                        "try again later; if this keeps happening, a firewall or a network filter may be "
                        "blocking secure mail.")
                    : _("The file server refused a secure connection (AUTH TLS), so nothing was transferred. "
                        "Please try again later; if this keeps happening, a firewall or a network filter may "
                        "be blocking secure connections.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return Mail ? _("The mail server's certificate could not be verified, so nothing was sent. Please "
                        "check "
                        "that this computer's date and time are right, then try again.")
                    : _("The file server's certificate could not be verified, so nothing was transferred. "
                        "Please check that this computer's date and time are right, then try again.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return Mail ? _("The secure connection to the mail server could not be made, so nothing was sent. "
                        "Please try again later; if this keeps happening, a firewall or a network filter may "
                        "be interfering.")
                    : _("The secure connection to the file server could not be made, so nothing was "
                        "transferred. Please try again later; if this keeps happening, a firewall or a "
                        "network filter may be interfering.");
    default:
        // CURLE_OK ends here too, so a caller can pass any code and fall back to its own message.
        return {};
    }
}

long TCurlEasy::Status() const {
    long code = 0;
    curl_easy_getinfo(H, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

} // namespace lw
