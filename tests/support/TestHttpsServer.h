#pragma once
// An HTTPS server on 127.0.0.1 at a free port, with a certificate signed by the test certificate
// authority (TestCertificates.h); the online settings' extra CA points at that authority while it
// runs. Routes are added through Server before Start.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "TestCertificates.h"
#include "TestSupport.h"
#include "uNetQueries.h"

namespace lw::test {

class TTestHttpsServer {
public:
    TTestHttpsServer()
        : Dir(TempHome() / "tls"), FCertsMade(MakeTestCertificates(Dir)),
          Server((Dir / "srv.pem").c_str(), (Dir / "srv.key").c_str()) {}
    ~TTestHttpsServer() { Stop(); }

    // False when the certificates or the socket failed.
    bool Start() {
        if (!FCertsMade || !Server.is_valid()) return false;
        Port = Server.bind_to_any_port("127.0.0.1");
        if (Port <= 0) return false;
        FThread = std::thread([this] { Server.listen_after_bind(); });
        while (!Server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        NetExtraCAFile() = (Dir / "ca.pem").string();
        return true;
    }
    void Stop() {
        if (!FThread.joinable()) return;
        Server.stop();
        FThread.join();
        NetExtraCAFile() = "";
    }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(Port); }

    std::filesystem::path Dir;

private:
    bool FCertsMade;

public:
    httplib::SSLServer Server;
    int Port = 0;

private:
    std::thread FThread;
};

} // namespace lw::test
