// The download methods against an HTTPS server on 127.0.0.1 (test certificate authority) and a
// local folder: what a reply, an error, an abort and a bad name leave on disk, in the boxes and in
// the error event.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "TestHttpsServer.h"
#include "TestSupport.h"
#include "uConsole.h"
#include "uPrompter.h"
#include "uUpdateMethods.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened yields an empty string, the
// same as an empty file.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A progress window that records and presses Abort when told to.
struct TFakeWindow : TTransferWindow {
    std::vector<std::string> Messages;
    std::vector<float> Fractions;
    bool Shown = false, Closed = false;
    // The default never aborts. A test can install a function with its own captured state, which
    // may change even though AbortPressed is const.
    std::function<bool()> Abort = [] { return false; };
    void ShowMessage(const std::string& m) override { Messages.push_back(m); }
    void ShowProgress(float f) override { Fractions.push_back(f); }
    bool AbortPressed() const override { return Abort(); }
    void Show() override { Shown = true; }
    void Close() override { Closed = true; }
};

// Each test gets its own server, console and emptied folder. SetUp registers the replies before it
// starts the server, then points the global Console at the fixture's object.
class UpdateMethods : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = FHttps.Server;
        s.Get("/dodo/pkg.bin", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(100000, 'p'), "application/octet-stream");
        });
        // The file name matches the one above but the body differs, so the content tells which
        // folder was read.
        s.Get("/dodo/test/pkg.bin", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("from the test folder", "application/octet-stream");
        });
        s.Get("/dodo/empty",
              [](const httplib::Request&, httplib::Response& r) { r.set_content("", "text/plain"); });
        s.Get("/dodo/to-http", [](const httplib::Request&, httplib::Response& r) {
            r.set_redirect("http://127.0.0.1:1/dodo/pkg.bin");
        });
        // The base address is asked for when the request arrives, by which time the server is
        // running, and not when the handler is registered.
        s.Get("/dodo/to-https", [this](const httplib::Request&, httplib::Response& r) {
            r.set_redirect(FHttps.Base() + "/dodo/pkg.bin");
        });
        s.Get("/dodo/chunked", [](const httplib::Request&, httplib::Response& r) {
            // No length is announced here. The provider sends 10000 bytes at offsets 0, 10000 and
            // 20000, then finishes at 30000.
            r.set_chunked_content_provider("application/octet-stream",
                                           [](size_t offset, httplib::DataSink& sink) {
                                               if (offset >= 30000) {
                                                   sink.done();
                                                   return true;
                                               }
                                               const std::string part(10000, 'c');
                                               sink.write(part.data(), part.size());
                                               return true;
                                           });
        });
        // Endless: 4 KiB at a time, until the client goes away.
        s.Get("/dodo/endless", [](const httplib::Request&, httplib::Response& r) {
            // The announced length is 2^40 bytes, so the client knows a size but will not reach it
            // in a test. Returning the result of write ends the reply once the client has gone.
            r.set_content_provider(1ull << 40, "application/octet-stream",
                                   [](size_t, size_t, httplib::DataSink& sink) {
                                       const std::string part(4096, 'e');
                                       return sink.write(part.data(), part.size());
                                   });
        });
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(FHttps.Start()) << "the openssl tool is needed (package openssl)";
        Console = &FConsole;
        // Emptying the folder first keeps files of an earlier test out of FolderNames.
        FDir = test::TempHome() / "methods";
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }
    void TearDown() override {
        // The global pointer must be cleared before FConsole is destroyed with the fixture.
        // Resetting the mode here also covers a test that stopped early at a failed ASSERT.
        Console = nullptr;
        UpdateTestMode = false;
    }
    THostServer Source() const { return THostServer::ParseFromURL(FHttps.Base() + "/dodo/updateinfo64.ini"); }
    std::vector<std::string> Logged() {
        // The buffer is drained before the texts are read, so that lines still waiting in it are
        // included.
        FConsole.DrainBuffer();
        return FConsole.LineTexts();
    }
    // Nothing but the files named remains in the folder (no partial download).
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(FDir))
            out.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before a test compares
        // them with a list.
        std::sort(out.begin(), out.end());
        return out;
    }

    test::TTestHttpsServer FHttps;
    TConsole FConsole;
    fs::path FDir;
};

} // namespace

TEST(HostServer, ParsesAddressesAndTellsWhichSourcesAreAccepted) {
    const THostServer s = THostServer::ParseFromURL("https://example.org:8443/files/dodo/updateinfo64.ini");
    // The port stays with the host, the folder keeps its slashes at both ends, and what follows
    // the last slash is the file name.
    EXPECT_EQ(s.FxHost, "example.org:8443");
    EXPECT_EQ(s.FxDir, "/files/dodo/");
    EXPECT_EQ(s.FxFilename, "updateinfo64.ini");
    EXPECT_TRUE(s.Secure());
    EXPECT_EQ(s.URL(), "https://example.org:8443");
    EXPECT_EQ(THostServer::ParseFromURL("http://a/b").ServerType, TServerType::stHttp);
    // An ftp address is not rejected at this point; it is classed as a local source.
    EXPECT_EQ(THostServer::ParseFromURL("ftp://a/b").ServerType, TServerType::stLocal);
    EXPECT_EQ(THostServer::ParseFromURL("https://host").FxDir, "/");

    struct Case {
        const char* Address;
        bool Accepted;
    };
    // Plain HTTP is accepted for the loopback hosts in this table, with or without a port. The
    // host has to be compared as a whole: 127.0.0.1.evil.org begins like a loopback address but is
    // a different host.
    for (const Case& c : {Case{"https://example.org/dodo/", true}, Case{"http://example.org/dodo/", false},
                          Case{"http://127.0.0.1:8080/dodo/", true}, Case{"http://localhost/dodo/", true},
                          Case{"http://[::1]:80/dodo/", true}, Case{"http://127.0.0.1.evil.org/", false}})
        EXPECT_EQ(IsAcceptedUpdateSource(THostServer::ParseFromURL(c.Address)), c.Accepted) << c.Address;

    // The name gets joined to a folder, so parent steps, absolute paths, schemes, drive letters,
    // backslashes and empty text are refused. A plain subfolder, as in the accepted name below, is
    // fine.
    for (const char* bad : {"../pkg.exe", "a/../../pkg", "/etc/passwd", "https://x/pkg", "C:pkg", "a\\b", ""})
        EXPECT_FALSE(IsPlainRelativeName(bad)) << bad;
    EXPECT_TRUE(IsPlainRelativeName("2026/Lumiwash-setup.exe.zip"));

    // GetDir looks at the mode on each call and leaves the parsed folder alone, so the same object
    // gives the normal folder again once the mode is off.
    UpdateTestMode = true;
    EXPECT_EQ(s.GetDir(), "/files/dodo/test/");
    UpdateTestMode = false;
    EXPECT_EQ(s.GetDir(), "/files/dodo/");
}

TEST_F(UpdateMethods, RepliesAndErrorsTable) {
    struct Case {
        const char* File;
        bool Silent;
        bool Ok;
        int ErrorCode; // -1: no error event
        int Boxes;
        const char* ConsolePrefix; // of the last line; "" none
    };
    // Code 404 is the HTTP status, while 0 stands for failures without one, such as a refused
    // redirect or name. The two missing.bin rows show that Silent suppresses just the box: the
    // event and the console line still come.
    const Case cases[] = {
        {"pkg.bin", false, true, -1, 0, ""},
        {"to-https", false, true, -1, 0, ""}, // a redirect on the same scheme is followed
        {"missing.bin", false, false, 404, 1, "HTTP Protocol Exception: HTTP/1.1 404 Not Found"},
        {"missing.bin", true, false, 404, 0, "HTTP Protocol Exception: "},
        {"empty", false, false, -1, 0, ""},                     // an empty body: no box, no event
        {"to-http", false, false, 0, 1, "HTTP get error: "},    // a redirect to another scheme
        {"../pkg.bin", false, false, 0, 1, "HTTP get error: "}, // not a plain name
    };
    for (const Case& c : cases) {
        TScriptedPrompter prompter;
        TScopedPrompter scope(prompter);
        THttpUpdateMethod m(Source());
        // The value -1 survives only if the event is not raised, which keeps "no event" apart from
        // an event with code 0.
        int code = -1;
        m.OnDownloadError = [&code](int e) { code = e; };
        FConsole.Clear();
        const fs::path out = FDir / "out.bin";
        // The rows share one output path, so a file left by an earlier success would spoil the
        // exists check of a later failure.
        fs::remove(out);
        EXPECT_EQ(m.GetFile(c.File, "/dodo/", out, {}, c.Silent, nullptr, 2000), c.Ok) << c.File;
        EXPECT_EQ(code, c.ErrorCode) << c.File;
        // This has to be fatal, because the lines below index the first record.
        ASSERT_EQ(int(prompter.Records().size()), c.Boxes) << c.File;
        if (c.Boxes) {
            EXPECT_EQ(prompter.Records()[0].MsgKind, TMsgKind::mkError);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(prompter.Records()[0].Text.rfind("There was a network error: ", 0), 0u);
            EXPECT_NE(prompter.Records()[0].Text.find(". Please try again later."), std::string::npos);
        }
        const auto lines = Logged();
        if (*c.ConsolePrefix) {
            ASSERT_FALSE(lines.empty()) << c.File;
            EXPECT_EQ(lines.back().rfind(c.ConsolePrefix, 0), 0u) << lines.back();
        }
        EXPECT_EQ(fs::exists(out), c.Ok) << c.File;
        if (c.Ok) {
            // Both successful rows end at the same 100000-byte body, one directly and one through
            // the redirect.
            EXPECT_EQ(fs::file_size(out), 100000u);
        }
        // The partial file must be gone after a success as well as after a failure.
        EXPECT_FALSE(fs::exists(FDir / "out.bin.part")) << c.File;
    }
}

TEST_F(UpdateMethods, TestModeReadsTheTestFolder) {
    UpdateTestMode = true;
    THttpUpdateMethod m(Source());
    const fs::path out = FDir / "t.bin";
    // The mode must be set before GetDir is called here, since the folder is passed in as an
    // argument.
    ASSERT_TRUE(m.GetFile("pkg.bin", m.HostServer.GetDir(), out, {}, true, nullptr, 2000));
    EXPECT_EQ(ReadAll(out), "from the test folder");
}

TEST_F(UpdateMethods, AnotherAuthorityAndPlainHttpElsewhereFail) {
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    // The function returns a reference to a shared setting. With a different authority the
    // server's certificate cannot be verified, so the request fails before there is an HTTP status
    // and the event carries 0.
    NetExtraCAFile() = (FHttps.Dir / "other.pem").string();
    THttpUpdateMethod m(Source());
    int code = -1;
    m.OnDownloadError = [&code](int e) { code = e; };
    EXPECT_FALSE(m.GetFile("pkg.bin", "/dodo/", FDir / "x.bin", {}, true, nullptr, 2000));
    EXPECT_EQ(code, 0);
    // The setting outlives this test, so it is put back. Only non-fatal checks stand in between,
    // so this line is reached even when one fails.
    NetExtraCAFile() = (FHttps.Dir / "ca.pem").string();

    // Names under .invalid are reserved and do not resolve, so the test depends on no real host.
    THttpUpdateMethod plain(THostServer::ParseFromURL("http://example.invalid/dodo/"));
    EXPECT_FALSE(plain.GetFile("pkg.bin", "/dodo/", FDir / "x.bin", {}, true, nullptr, 2000));
    // One look at the folder covers both failed downloads, including any partial file.
    EXPECT_TRUE(FolderNames().empty());
}

TEST_F(UpdateMethods, ProgressSeesTheLengthOrTheChunkingAndAbortLeavesNoFile) {
    THttpUpdateMethod m(Source());
    TTransferState last;
    // Each call overwrites the copy, so after GetFile returns it holds the final state of the
    // transfer.
    const TTransferProgressEvent record = [&last](TUpdateMethod&, const TTransferState& s) { last = s; };
    TFakeWindow w;
    ASSERT_TRUE(m.GetFile("pkg.bin", "/dodo/", FDir / "a.bin", record, false, &w, 0));
    EXPECT_TRUE(w.Shown);
    EXPECT_EQ(w.Messages.front(), "Downloading...");
    EXPECT_EQ(last.ContentLength, 100000);
    EXPECT_EQ(last.Received, 100000);
    EXPECT_FALSE(last.Chunked);
    ASSERT_TRUE(m.GetFile("chunked", "/dodo/", FDir / "c.bin", record, false, &w, 0));
    EXPECT_TRUE(last.Chunked);

    // Abort once a megabyte arrived: no file, no partial file, no error event, no box.
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    int code = -1;
    m.OnDownloadError = [&code](int e) { code = e; };
    const TTransferProgressEvent abortAfter = [](TUpdateMethod& sender, const TTransferState& s) {
        // The limit is 1048576 bytes, well into the endless body, so data has already been
        // received when the abort comes. UserAborted is set before the cancel and is therefore
        // already true when the transfer breaks off.
        if (s.Received > (1 << 20)) {
            sender.UserAborted = true;
            sender.CancelTransfer();
        }
    };
    EXPECT_FALSE(m.GetFile("endless", "/dodo/", FDir / "e.bin", abortAfter, false, nullptr, 0));
    EXPECT_TRUE(m.UserAborted);
    const auto lines = Logged();
    // At least two lines are needed, because the next check indexes the last but one.
    ASSERT_GE(lines.size(), 2u);
    // An abort by the user is logged with the same timeout wording, followed by the time the
    // disconnection took.
    EXPECT_EQ(lines[lines.size() - 2], "HTTP timeout disconnect");
    EXPECT_EQ(lines.back().rfind("Disconnection took ", 0), 0u) << lines.back();
    EXPECT_EQ(code, -1);
    // Silent was false in this call, so the missing box is due to the abort and not to a quiet
    // mode.
    EXPECT_TRUE(prompter.Records().empty());
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"a.bin", "c.bin"}));
}

TEST_F(UpdateMethods, DownloadWithProgressKeepsOnlyAWholeAnnouncedBody) {
    TFakeWindow w;
    ASSERT_TRUE(DownloadFileWithProgress(FHttps.Base() + "/dodo/pkg.bin", FDir / "guide.pdf", w));
    ASSERT_FALSE(w.Fractions.empty());
    // The last fraction has to be exactly 1, not merely close to it, and the message shows the
    // matching 100%.
    EXPECT_EQ(w.Fractions.back(), 1.0f);
    EXPECT_EQ(w.Messages.back(), "Downloading (100%)");
    EXPECT_TRUE(w.Closed);
    // Chunked: the size was never announced, so the file goes.
    TFakeWindow c;
    EXPECT_FALSE(DownloadFileWithProgress(FHttps.Base() + "/dodo/chunked", FDir / "chunked.pdf", c));
    // Abort pressed: the transfer ends and nothing stays.
    TFakeWindow a;
    int calls = 0;
    // The first three polls return false and later ones true, so the window lets the transfer go
    // on for a few polls before it stops.
    a.Abort = [&calls] { return ++calls > 3; };
    EXPECT_FALSE(DownloadFileWithProgress(FHttps.Base() + "/dodo/endless", FDir / "endless.pdf", a));
    // Only the complete download with an announced size remains; the chunked and the aborted one
    // left neither a file nor a partial file.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"guide.pdf"}));
}

TEST_F(UpdateMethods, LocalFolderCopiesAndReportsAMissingFile) {
    const fs::path share = FDir / "share";
    fs::create_directories(share / "test");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // GetFile reads it.
    std::ofstream(share / "pkg.bin") << "local package";
    THostServer src;
    // For a local source the host field carries the folder path, here with a slash at its end.
    src.FxHost = share.string() + "/";
    TLocalUpdateMethod m(src);
    ASSERT_TRUE(m.GetFile("pkg.bin", "", FDir / "copy.bin", {}, true, nullptr, 0));
    EXPECT_EQ(ReadAll(FDir / "copy.bin"), "local package");

    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    // Not silent, so the missing file must produce exactly one error box.
    EXPECT_FALSE(m.GetFile("nothere.bin", "", FDir / "none.bin", {}, false, nullptr, 0));
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Caption, "Error Notice");
    int code = -1;
    m.OnDownloadError = [&code](int e) { code = e; };
    // This path leads back to the existing pkg.bin, so the failure comes from the form of the name
    // and not from a missing file. The event reports it with code 0.
    EXPECT_FALSE(m.GetFile("../share/pkg.bin", "", FDir / "none.bin", {}, true, nullptr, 0));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(FDir / "none.bin"));
}
