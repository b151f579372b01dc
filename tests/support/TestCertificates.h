#pragma once
// A certificate authority and a server certificate for 127.0.0.1 signed by it ("ca.pem",
// "srv.pem", "srv.key"), and a second authority that signed nothing ("other.pem"), made with the
// openssl tool in the folder. False when the tool failed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lw::test {

inline bool MakeTestCertificates(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    if (std::filesystem::exists(dir / "srv.pem")) return true;
    std::ofstream(dir / "ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
    const std::string d = "'" + dir.string() + "'";
    const std::string quiet = " >/dev/null 2>&1";
    const std::string cmds[] = {
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "/ca.key -out " + d +
            "/ca.pem -days 2 -subj /CN=LumiwashTestCA" + quiet,
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "/other.key -out " + d +
            "/other.pem -days 2 -subj /CN=OtherTestCA" + quiet,
        "openssl req -newkey rsa:2048 -nodes -keyout " + d + "/srv.key -out " + d +
            "/srv.csr -subj /CN=127.0.0.1" + quiet,
        "openssl x509 -req -in " + d + "/srv.csr -CA " + d + "/ca.pem -CAkey " + d +
            "/ca.key -CAcreateserial -out " + d + "/srv.pem -days 2 -extfile " + d + "/ext.cnf" + quiet,
    };
    for (const std::string& c : cmds)
        if (std::system(c.c_str()) != 0) return false;
    return true;
}

} // namespace lw::test
