#pragma once
// Two small network checks the start page, the feeds and the updater use: is a web address
// reachable, and download an address into a file. HTTP(S) through libcurl with certificate
// verification on; only http:// and https:// addresses are accepted (also across redirects). Both
// block the calling thread until the transfer ends and never raise.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "uNetSettings.h"

namespace lw {

// An HTTP GET of the address. True when the server answered, unless it answered 404; false when
// no answer came (no connection, name not found, TLS failure, time-out, refused scheme). Failures
// go to the console's thread-safe entry: an error status as "<address> Site access fail: <message>",
// any other failure as "Site access fail: <message>".
bool IsSiteReachable(const std::string& Address);

// Limits of one download; 0 / nullptr: none beyond NetTimeouts().
struct TDownloadOptions {
    int64_t MaxBytes = 0;                      // a longer body fails the download (drTooLarge)
    long TotalSeconds = 0;                     // the whole transfer, in place of NetTimeouts().TotalSeconds
    const std::atomic<bool>* Cancel = nullptr; // set: the transfer stops soon (drCancelled)
};
enum class TDownloadResult { drOk, drFailed, drTooLarge, drCancelled };

// Downloads the address into the file: written under a temporary name in the same folder and
// renamed over the file only when the whole body arrived with a success status, so a failure leaves
// an existing file as it was. False on any error (including an HTTP error status).
bool DownloadFile(const std::string& Address, const std::filesystem::path& FileName);
// The same with limits, telling why it failed.
TDownloadResult DownloadFileEx(const std::string& Address, const std::filesystem::path& FileName,
                               const TDownloadOptions& Options);


} // namespace lw
