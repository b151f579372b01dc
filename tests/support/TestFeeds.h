#pragma once
// Small RSS documents for the tests that serve news feeds on this machine.
#include <string>

namespace lw::test {
// A channel of n items titled "<prefix> 1" .. "<prefix> n", each linking to https://example.org/<i>.
inline std::string Rss(int n, const std::string& prefix) {
    std::string s = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>";
    for (int i = 1; i <= n; ++i)
        s += "<item><title>" + prefix + " " + std::to_string(i) + "</title><link>https://example.org/" +
             std::to_string(i) + "</link></item>";
    return s + "</channel></rss>";
}
} // namespace lw::test
