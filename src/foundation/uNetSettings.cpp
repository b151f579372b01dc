/*
 * Keeps the transfer settings in function-local statics, handed out by reference.
 */
#include "uNetSettings.h"

namespace lw {

TNetTimeouts& NetTimeouts() {
    static TNetTimeouts t;
    return t;
}

std::string& NetExtraCAFile() {
    static std::string file;
    return file;
}

} // namespace lw
