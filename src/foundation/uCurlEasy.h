#pragma once
// One libcurl easy handle with the program's common options: the address, the accepted schemes
// (also across redirects), peer and host verification on, the network time-outs and the online
// settings' extra certificate authority beside the system's. Shared by the network queries and the
// update downloads.
#include <curl/curl.h>

#include <string>

namespace lw {

struct TCurlEasy {
    CURL* H = nullptr;
    char Error[CURL_ERROR_SIZE] = {};
    std::string Bundle; // the system's authorities and the extra one, when there is one

    TCurlEasy();
    ~TCurlEasy();
    TCurlEasy(const TCurlEasy&) = delete;
    TCurlEasy& operator=(const TCurlEasy&) = delete;

    // Protocols: libcurl's list ("http,https", "https") for the first request and every redirect.
    void Setup(const std::string& Address, const char* Protocols = "http,https");
    std::string Message(CURLcode rc) const;
    long Status() const;

private:
    void AddExtraCA();
};

// What a user reads when a transfer failed for a reason of its secure connection: the server
// refused to switch to TLS (STARTTLS for mail, AUTH TLS for file exchange), its certificate did not
// verify, or the handshake failed; in the current language, with what to do. Empty for any other
// failure (the caller tells those its own way). Mail: the mail server's words, else the file server's.
std::string TlsFailureText(CURLcode rc, bool Mail);

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& File);

} // namespace lw
