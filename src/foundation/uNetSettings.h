#pragma once
// The settings every network transfer reads: the time limits and the extra certificate authority.

#include <string>

namespace lw {

// Limits of one transfer (seconds); 0 leaves libcurl's default (no overall limit).
struct TNetTimeouts {
    long ConnectSeconds = 15;
    long TotalSeconds = 0;
};
TNetTimeouts& NetTimeouts();

// A PEM file of certificate authorities trusted beside the system's (the online settings' CAFile);
// empty: the system's alone. Set on the main thread before any transfer starts. A file that cannot
// be read adds nothing: verification stays on either way.
std::string& NetExtraCAFile();

} // namespace lw
