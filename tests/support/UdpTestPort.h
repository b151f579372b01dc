#pragma once
// UDP on this machine for tests: a port nobody listens on (held by a socket of its own until
// Release) and one datagram sent to an address and port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace lw::test {

struct TUdpPort {
    int Socket = -1;
    uint16_t Port = 0;
    TUdpPort() {
        Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        bind(Socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(Socket, reinterpret_cast<sockaddr*>(&a), &n);
        Port = ntohs(a.sin_port);
    }
    TUdpPort(const TUdpPort&) = delete;
    TUdpPort& operator=(const TUdpPort&) = delete;
    void Release() {
        if (Socket >= 0) close(Socket);
        Socket = -1;
    }
    ~TUdpPort() { Release(); }
};

inline void SendUdp(const std::string& Address, uint16_t Port, const std::string& Text) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Port);
    inet_pton(AF_INET, Address.c_str(), &a.sin_addr);
    sendto(s, Text.data(), Text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    close(s);
}

} // namespace lw::test
