/*
 * Tests the FTP client from the parsing of single listing lines up to whole transfers. The parser
 * and the name and host checks run on plain strings. The transfer tests start a real server on
 * loopback for a folder filled beforehand, then compare what arrives on either side with what was
 * written. The last test logs in over TLS, with the trusted authority set through a setting shared
 * by the process.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "NetTestServers.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "uFtpClient.h"
#include "uNetSettings.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates the parent folders as well. The temporary stream closes at the end of the statement, so
// the server finds the file complete.
void Write(const fs::path& f, const std::string& text) {
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
}

std::vector<std::string> Names(const std::vector<TFtpEntry>& files) {
    std::vector<std::string> r;
    for (const TFtpEntry& e : files)
        r.push_back(e.Name);
    // The order of a listing is up to the server, so names are sorted before they are compared.
    std::sort(r.begin(), r.end());
    return r;
}

TEST(FtpListing, LinesOfBothFormsAndWhatIsNotALine) {
    struct TCase {
        std::string Line;
        bool Parses;
        std::string Name;
        bool IsFile;
        int64_t Size;
    };
    // Unix and DOS style lines. The carriage return must not end up in the name, a link is not a
    // file and keeps its arrow text, and a DOS folder has size 0. A size that is no number, or has
    // more digits than int64_t can hold, makes the whole line fail to parse.
    const TCase cases[] = {
        {"-rw-r--r--   1 owner group       1234 Dec 15 09:40 pic one.jpg\r", true, "pic one.jpg", true, 1234},
        {"drwxr-xr-x   2 owner group       4096 Jan 02  2024 sub", true, "sub", false, 4096},
        {"lrwxrwxrwx   1 owner group          3 Jan 02  2024 ln -> x", true, "ln -> x", false, 3},
        {"12-15-26  09:40AM              2048 art.qaw", true, "art.qaw", true, 2048},
        {"12-15-26  09:40PM       <DIR>          folder", true, "folder", false, 0},
        {"total 12", false, "", false, 0},
        {"-rw-r--r-- 1 owner group notanumber Dec 15 09:40 x.jpg", false, "", false, 0},
        {"-rw-r--r-- 1 owner group 99999999999999999999999 Dec 15 09:40 x.jpg", false, "", false, 0},
        {"", false, "", false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        TFtpEntry e;
        ASSERT_EQ(ParseFtpListLine(c.Line, e), c.Parses);
        if (!c.Parses) continue;
        EXPECT_EQ(e.Name, c.Name);
        EXPECT_EQ(e.IsFile, c.IsFile);
        EXPECT_EQ(e.Size, c.Size);
    }
    TFtpEntry e;
    ASSERT_TRUE(ParseFtpListLine("-rw-r--r-- 1 o g 1 Mar 01  2024 a", e));
    // The date is checked on a line that gives its year; the form with a time, such as "Dec 15
    // 09:40", carries none.
    EXPECT_DOUBLE_EQ(e.ModifiedDate, 45352.0); // 2024-03-01 as days since 1899-12-30
}

TEST(FtpListing, PlainNamesAndLoopbackHosts) {
    // "x..y" is in this list as the exception: two dots in a row are refused even inside a name
    // without separators.
    for (const char* n : {"a.jpg", "with space.qaw", "x..y"})
        EXPECT_EQ(IsPlainRemoteName(n), std::string(n) != "x..y") << n;
    for (const char* n : {"", ".", "..", "../up.jpg", "a/b.jpg", "a\\b.jpg", "bell\x07.jpg", "del\x7f"})
        EXPECT_FALSE(IsPlainRemoteName(n)) << n;
    for (const char* h : {"127.0.0.1", "127.8.9.10", "localhost", "::1"})
        EXPECT_TRUE(IsLoopbackHost(h)) << h;
    for (const char* h : {"10.0.0.1", "128.0.0.1", "ftp.example.org", "localhost.example.org", ""})
        EXPECT_FALSE(IsLoopbackHost(h)) << h;
}

// A plain FTP server on loopback serving a folder with pictures, an artwork, a sub-folder and names
// that are not plain.
class FtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so that tests do not share a folder; what an earlier run
        // left there is removed first.
        FRoot = test::TempHome() /
                ("ftp-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FRoot);
        Write(FRoot / "files/a.jpg", "jpeg bytes");
        Write(FRoot / "files/b.qaw", "artwork");
        Write(FRoot / "files/c.webp", "webp");
        // A folder whose name matches *.jpg, so a mask alone is not enough to keep it out of a
        // listing.
        Write(FRoot / "files/sub.jpg/inner.jpg", "in a folder");
        // The hex escape ends at "n", which is no hex digit, so the name holds byte 1 followed by
        // "name".
        Write(FRoot / "files/bad\x01name.jpg", "control character");
        Write(FRoot / "files/back\\slash.jpg", "backslash");
        fs::create_directories(FRoot / "empty");
        FServer = std::make_unique<test::TNetTestServer>("ftp", FRoot, "xfer", "pw");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(FServer->Running());
        // Beside the served folder and not in it, so that downloads do not show up in listings.
        FLocal = FRoot.string() + "-local";
        fs::remove_all(FLocal);
        fs::create_directories(FLocal);
    }
    TFtpClient Client() { return TFtpClient("127.0.0.1", FServer->Port, "xfer", "pw"); }

    fs::path FRoot, FLocal;
    std::unique_ptr<test::TNetTestServer> FServer;
};

TEST_F(FtpTest, ListingKeepsPlainFilesMatchingTheMasks) {
    struct TCase {
        const char* Folder;
        const char* Masks;
        std::vector<std::string> Expected;
    };
    // Masks are separated by semicolons, the folder works with or without its last slash, and an
    // empty folder is a success with no names.
    const TCase cases[] = {
        {"~/files/", "*.qaw;*.jpg", {"a.jpg", "b.qaw"}},
        {"~/files/", "*.*", {"a.jpg", "b.qaw", "c.webp"}},
        {"~/files", "*.webp;*.jpg", {"a.jpg", "c.webp"}},
        {"~/empty/", "*.*", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Folder) + " " + c.Masks);
        TFtpClient client = Client();
        std::vector<TFtpEntry> files;
        std::vector<std::string> skipped;
        ASSERT_TRUE(client.List(c.Folder, c.Masks, files, [&](const std::string& n) {
            skipped.push_back(n);
        })) << client.Error();
        EXPECT_EQ(Names(files), c.Expected);
        if (std::string(c.Folder).find("files") != std::string::npos) {
            // The names with the control character and the backslash. Both end in .jpg, which the
            // masks of all three cases on this folder let through. The folder sub.jpg is left out
            // without being reported.
            EXPECT_EQ(skipped.size(), 2u);
        }
    }
    TFtpClient client = Client();
    std::vector<TFtpEntry> files;
    // Unlike the empty folder above, a missing one is a failure and sets an error text.
    EXPECT_FALSE(client.List("~/no-such-folder/", "*.*", files));
    EXPECT_NE(client.Error(), "");
    TFtpClient wrong("127.0.0.1", FServer->Port, "xfer", "wrong");
    EXPECT_FALSE(wrong.List("~/files/", "*.*", files));
    EXPECT_NE(wrong.Error(), "");
}

TEST_F(FtpTest, UploadThenDownloadTwiceReplacesTheCachedFile) {
    const fs::path local = FLocal / "up load.qaw";
    Write(local, std::string(100000, 'x'));
    TFtpClient client = Client();
    int64_t remote = 0, lastDone = 0, lastTotal = 0;
    ASSERT_TRUE(client.Upload(local, "~/files/", remote, [&](int64_t d, int64_t t) {
        lastDone = d;
        lastTotal = t;
    })) << client.Error();
    // The size comes back through the reference argument, and the last progress call must report
    // the full amount as done.
    EXPECT_EQ(remote, 100000);
    EXPECT_EQ(lastDone, 100000);
    EXPECT_EQ(lastTotal, 100000);
    EXPECT_EQ(ReadAll(FRoot / "files/up load.qaw"), std::string(100000, 'x'));

    const fs::path cache = FLocal / "cache";
    fs::create_directories(cache);
    // The last argument is the size to expect: "jpeg bytes" is 10 bytes long, and the new text
    // below is 14.
    ASSERT_TRUE(client.Download("~/files/", "a.jpg", cache, 10)) << client.Error();
    EXPECT_EQ(ReadAll(cache / "a.jpg"), "jpeg bytes");
    Write(FRoot / "files/a.jpg", "new jpeg bytes");
    ASSERT_TRUE(client.Download("~/files/", "a.jpg", cache, 14)) << client.Error();
    EXPECT_EQ(ReadAll(cache / "a.jpg"), "new jpeg bytes");
    // One entry means that the second download took the place of the first and left no temporary
    // file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), {}), 1);
}

TEST_F(FtpTest, TooLittleRoomStopsTheDownloadAndLeavesNoPartialFile) {
    Write(FRoot / "files/big.jpg", std::string(300000, 'b'));
    struct TCase {
        const char* Name;
        int64_t Expected; // the size the listing gave; 0 unknown
    };
    for (const TCase& c : {TCase{"known size", 300000}, TCase{"size found out while writing", 0}}) {
        SCOPED_TRACE(c.Name);
        TFtpClient client = Client();
        // Stands in for the disk's free space: 1000 bytes against a file of 300000. With the size
        // known the shortage can be seen from the listing; with 0 it has to be noticed while the
        // data comes in.
        client.FreeSpaceOf = [](const fs::path&) { return int64_t(1000); };
        EXPECT_FALSE(client.Download("~/files/", "big.jpg", FLocal, c.Expected));
        EXPECT_NE(client.Error().find("Not enough free space"), std::string::npos) << client.Error();
        // SetUp left this folder empty, so anything found here came from the stopped download.
        EXPECT_EQ(std::distance(fs::directory_iterator(FLocal), {}), 0);
    }
    TFtpClient client = Client();
    // A new client, so the 1000 bytes set above do not apply to this name, which is not a plain
    // one.
    EXPECT_FALSE(client.Download("~/files/", "../escape.jpg", FLocal, 0));
}

// The control connection over TLS against the server's TLS handler: the login succeeds with the
// certificate's authority trusted and fails with another one.
TEST(FtpTls, LoginVerifiesTheServerCertificate) {
    const fs::path certs = test::TempHome() / "tls";
    ASSERT_TRUE(test::MakeTestCertificates(certs));
    const fs::path root = test::TempHome() / "ftps";
    fs::create_directories(root / "files");
    test::TNetTestServer server("ftp", root, "xfer", "pw", certs / "srv.pem", certs / "srv.key");
    ASSERT_TRUE(server.Running());
    TFtpClient client("127.0.0.1", server.Port, "xfer", "pw");
    // The call returns a reference to the setting itself, and it has to be assigned before the
    // login that should use it.
    NetExtraCAFile() = (certs / "ca.pem").string();
    EXPECT_TRUE(client.CheckLogin("~/files/")) << client.Error();
    NetExtraCAFile() = (certs / "other.pem").string();
    // The same client has just logged in successfully, so this also shows that the certificate is
    // verified again for a new login.
    EXPECT_FALSE(client.CheckLogin("~/files/"));
    // The user reads what happened and what to do, not the TLS library's words.
    EXPECT_EQ(client.UserError().rfind("The file server's certificate could not be verified", 0), 0u)
        << client.UserError();
    // Cleared because the setting would otherwise stay in force for later tests in the same
    // process.
    NetExtraCAFile() = "";
}

} // namespace
