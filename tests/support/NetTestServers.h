#pragma once
// The SMTP, FTP and IMAPS test servers of net_test_servers.py (Debian's python3 with aiosmtpd and
// pyftpdlib) on 127.0.0.1, one process each, started in the constructor and ended in the destructor
// (closing its standard input ends it). Start returns once the server accepts connections.
// The script's folder comes from LW_SOURCE_DIR.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace lw::test {

class TNetTestServer {
public:
    // Kind "smtp", "ftp" or "imaps"; Cert and Key empty for plain FTP.
    TNetTestServer(const std::string& Kind, const std::filesystem::path& Dir, const std::string& User,
                   const std::string& Password, const std::filesystem::path& Cert = {},
                   const std::filesystem::path& Key = {}) {
        std::filesystem::create_directories(Dir);
        std::vector<std::string> args = {"/usr/bin/python3",
                                         std::string(LW_SOURCE_DIR) + "/tests/support/net_test_servers.py",
                                         Kind,
                                         "--user",
                                         User,
                                         "--password",
                                         Password,
                                         "--dir",
                                         Dir.string()};
        if (!Cert.empty()) args.insert(args.end(), {"--cert", Cert.string(), "--key", Key.string()});
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        FPid = fork();
        if (FPid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        FStdin = in[1];
        FOut = fdopen(out[0], "r");
        char line[128];
        // The server prints its port once it listens (a failed start closes the pipe).
        while (FOut && std::fgets(line, sizeof line, FOut))
            if (std::sscanf(line, "READY %d", &Port) == 1) break;
    }
    ~TNetTestServer() {
        if (FStdin >= 0) close(FStdin);
        if (FOut) std::fclose(FOut);
        if (FPid > 0) waitpid(FPid, nullptr, 0);
    }
    TNetTestServer(const TNetTestServer&) = delete;
    TNetTestServer& operator=(const TNetTestServer&) = delete;

    bool Running() const { return Port > 0; }
    pid_t Pid() const { return FPid; }
    int Port = 0;

private:
    pid_t FPid = -1;
    int FStdin = -1;
    std::FILE* FOut = nullptr;
};

} // namespace lw::test
