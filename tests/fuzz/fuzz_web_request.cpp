// libFuzzer harness: one request to the stroke-command web service as a client on the network sends
// it, served as a connection's request is (without a socket). Whatever the bytes, the answer is an
// HTTP answer or nothing, and a post hands on no more lines than the service allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzEntry.h"
#include "uWebAPIServer.h"

LW_FUZZ_TARGET(web_request) {
    static lw::TWebAPIServer* server = [] {
        auto* s = new lw::TWebAPIServer;
        s->OnReceiveCommand = [](const std::vector<std::string>& lines) {
            if (lines.size() > lw::TWebAPIServer::kMaxCommandLines) std::abort();
        };
        return s;
    }();
    const std::string answer = server->ServeBytes(lw::fuzz::Bytes(data, size));
    if (!answer.empty() && answer.compare(0, 9, "HTTP/1.1 ") != 0) std::abort();
    // The text split into lines as a post's is.
    const std::vector<std::string> lines = lw::SplitTextLines(lw::fuzz::Bytes(data, size));
    size_t bytes = 0;
    for (const std::string& l : lines)
        bytes += l.size();
    if (bytes > size || lines.size() > size) std::abort();
    return 0;
}
