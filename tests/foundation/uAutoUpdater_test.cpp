// The updater: which descriptors offer a release, what a download leaves in the update folder (a
// verified package, renamed from ".exe.zip"; nothing after a hash mismatch or an abort) and what the
// user is told. Sources: a local folder, and an HTTPS server on 127.0.0.1 with the test authority.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "TestHttpsServer.h"
#include "TestSupport.h"
#include "uAutoUpdater.h"
#include "uConsole.h"
#include "uPrompter.h"
#include "uUtilsFiles.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

// Any bytes will do: the updater checks the hash, not whether the content is a real archive.
const std::string kPackage = "the package's bytes";

// Stands in for the transfer window: it keeps each message in order and lets a test decide,
// through Abort, when the user presses the button. The updater owns it, so a raw pointer kept by a
// test is valid only while that updater lives.
struct TFakeWindow : TTransferWindow {
    std::vector<std::string> Messages;
    std::function<bool()> Abort = [] { return false; };
    void ShowMessage(const std::string& m) override { Messages.push_back(m); }
    void ShowProgress(float) override {}
    bool AbortPressed() const override { return Abort(); }
    void Show() override {}
    void Close() override {}
};

// An empty argument leaves the whole key out instead of writing an empty value, which is how the
// table gets its "no date" and "no updater" rows. The text ends with a newline inside [default],
// so a caller can append another line such as size=1000.
std::string Descriptor(const std::string& date, const std::string& updater, const std::string& sha) {
    std::string s = "[default]\n";
    if (!date.empty()) s += "date=" + date + "\n";
    if (!updater.empty()) s += "updater=" + updater + "\n";
    if (!sha.empty()) s += "sha256=" + sha + "\n";
    return s;
}

// Gives each test an empty source folder (FShare), an empty temporary folder (FTemp), a console
// and a recording shell runner. The console and the runner are global hooks pointing into this
// object, so TearDown must take them back before the object goes.
class AutoUpdater : public ::testing::Test {
protected:
    void SetUp() override {
        FRoot = test::TempHome() / "updater";
        // Clears what an earlier test or a broken-off run left; the checks for an empty FTemp rely
        // on it.
        fs::remove_all(FRoot);
        FShare = FRoot / "share";
        FTemp = FRoot / "temp";
        fs::create_directories(FShare);
        fs::create_directories(FTemp);
        std::ofstream(FShare / "Lumiwash-setup.exe.zip", std::ios::binary) << kPackage;
        // The unnamed stream above is closed at the end of its own statement, so the bytes are on
        // disk before they are hashed.
        FHash = FileSha256(FShare / "Lumiwash-setup.exe.zip");
        Console = &FConsole;
        // Commands are recorded instead of started. Each call replaces FShell, so it holds only
        // the attempts of the latest call.
        FPreviousShell =
            SetShellRunner([this](const std::vector<std::vector<std::string>>& a) { FShell = a; });
    }
    void TearDown() override {
        SetShellRunner(FPreviousShell);
        Console = nullptr;
    }
    // Replaces the previous descriptor; binary mode keeps NUL bytes and line ends exactly as the
    // test wrote them.
    void WriteDescriptor(const std::string& text) {
        std::ofstream(FShare / "updateinfo64.ini", std::ios::binary) << text;
    }
    // An updater that reads from FShare, with a build time of 14 December 2026, 12:00, which the
    // descriptor dates in the tests are measured against. ResetLastCheckTime counts the checks in
    // FChecks. A caller that wants the window gets its pointer taken before ownership moves to the
    // updater.
    std::unique_ptr<TAutoUpdater> LocalUpdater(TFakeWindow** window = nullptr) {
        auto w = std::make_unique<TFakeWindow>();
        if (window) *window = w.get();
        auto u = std::make_unique<TAutoUpdater>(true, TUpdateSources{"", "", FShare.string()}, std::move(w));
        u->BuildTimeUTC8 = EncodeDateTime(2026, 12, 14, 12, 0);
        u->VersionText = "2026.12.14";
        u->Host.ResetLastCheckTime = [this] { ++FChecks; };
        return u;
    }
    // Lists the file names in FTemp/update. With the error code a folder that was never created
    // gives an empty list instead of an exception, so "nothing downloaded" and "no folder" look
    // the same to the tests.
    std::vector<std::string> UpdateFolder() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(FTemp / "update", ec))
            out.push_back(e.path().filename().string());
        return out;
    }

    fs::path FRoot, FShare, FTemp;
    std::string FHash;
    int FChecks = 0;
    TConsole FConsole;
    TShellRunner FPreviousShell;
    std::vector<std::vector<std::string>> FShell;
};

} // namespace

// Runs one descriptor per row through CheckForNewUpdate and compares the code: 1 offers a release,
// 0 finds nothing newer, -1 could not fetch the descriptor, -2 refused its content. The build is
// at 12:00 and a release must be more than one hour later: 13:00 gives 0, 13:01 gives 1. Option 2
// accepts an older date, but the rows without a hash or with month 13 are refused even then.
TEST_F(AutoUpdater, DescriptorTable) {
    const std::string pkg = "Lumiwash-setup.exe.zip";
    struct Case {
        std::string Name;
        std::string Text; // empty: no descriptor at all
        int Option;
        int Result;
        int Boxes;
    };
    // The right length and digits are enough here: a check reads only the descriptor and downloads
    // no package, so the hash is not compared with a file.
    const std::string sha = std::string(64, 'a');
    const std::vector<Case> cases = {
        {"exactly one hour after the build", Descriptor("14-12-2026 13:00", pkg, sha), 0, 0, 0},
        {"one minute more", Descriptor("14-12-2026 13:01", pkg, sha), 0, 1, 0},
        {"older, forced by option 2", Descriptor("01-01-2020 00:00", pkg, sha), 2, 1, 0},
        {"older", Descriptor("01-01-2020 00:00", pkg, sha), 0, 0, 0},
        // Refused descriptors are told as such (kUnreadable), never as "up-to-date".
        {"no date", Descriptor("", pkg, sha), 0, -2, 0},
        {"no updater", Descriptor("20-12-2026 10:00", "", sha), 0, -2, 0},
        {"no sha256", Descriptor("20-12-2026 10:00", pkg, ""), 2, -2, 0},
        {"short sha256", Descriptor("20-12-2026 10:00", pkg, "abc"), 0, -2, 0},
        {"updater climbs out", Descriptor("20-12-2026 10:00", "../../evil.exe", sha), 0, -2, 0},
        {"updater with a scheme", Descriptor("20-12-2026 10:00", "https://evil.org/x.exe", sha), 0, -2, 0},
        {"updater absolute", Descriptor("20-12-2026 10:00", "/usr/bin/x", sha), 0, -2, 0},
        {"date that does not convert", Descriptor("31-13-2026 10:00", pkg, sha), 2, -2, 1},
        {"not an INI file",
         std::string("\x7f"
                     "ELF\0\0binary",
                     12),
         0, -2, 0},
        {"no [default] section", "date=20-12-2026 10:00\nupdater=" + pkg + "\nsha256=" + sha + "\n", 0, -2,
         0},
        {"larger than 64 KiB",
         Descriptor("20-12-2026 10:00", pkg, sha) + "; " + std::string(70000, 'x') + "\n", 0, -2, 0},
        {"size not a number", Descriptor("20-12-2026 10:00", pkg, sha) + "size=12ab\n", 0, -2, 0},
        {"missing descriptor", "", 0, -1, 0},
    };
    for (const Case& c : cases) {
        // Removes the previous row's descriptor; otherwise the row with empty text would find that
        // one and not return -1.
        fs::remove(FShare / "updateinfo64.ini");
        if (!c.Text.empty()) WriteDescriptor(c.Text);
        // A new prompter per row, so the number of records is the number of boxes this row opened.
        TScriptedPrompter prompter;
        TScopedPrompter scope(prompter);
        auto u = LocalUpdater();
        const int checks = FChecks;
        EXPECT_EQ(u->CheckForNewUpdate(FTemp, true, c.Option), c.Result) << c.Name;
        // The last check time is reset exactly once per check, also when the descriptor is missing
        // or refused.
        EXPECT_EQ(FChecks, checks + 1) << c.Name;
        // A missing local descriptor is told in the copy's error notice, even when silent.
        const int boxes = c.Result == -1 ? 1 : c.Boxes;
        EXPECT_EQ(int(prompter.Records().size()), boxes) << c.Name;
        if (c.Result == 1) {
            // The check keeps the name as the descriptor gives it, with .zip; the rename belongs
            // to the download.
            EXPECT_EQ(u->UpdateInfo().Filename, pkg);
        }
        // The fetched descriptor does not stay in the temporary folder.
        EXPECT_TRUE(fs::is_empty(FTemp)) << c.Name;
    }
    // Takes over the buffered lines first, so that the texts read below include what the checks
    // logged.
    FConsole.DrainBuffer();
    bool timed = false;
    // rfind with position 0 can match only at the start, so this asks for a line that begins with
    // the text.
    for (const std::string& l : FConsole.LineTexts())
        timed = timed || l.rfind("Check Update ", 0) == 0;
    EXPECT_TRUE(timed);
}

// Follows a whole accepted update: the descriptor is newer, the dialog answers yes, the package is
// copied and its hash compared, the file loses its .zip and the closing box offers the folder.
// Execute returns 1 only at the end of that path.
TEST_F(AutoUpdater, ExeZipIsVerifiedMovedAndShownNeverRun) {
    WriteDescriptor(Descriptor("20-12-2026 10:00", "Lumiwash-setup.exe.zip", FHash));
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    // The answer has to be queued before Execute, because the box opens and is answered inside
    // that call.
    prompter.PushResult(100); // "Open Folder"
    auto u = LocalUpdater();
    std::vector<std::string> offered;
    // Keeps what the dialog was given. The new version is made from the descriptor's date,
    // 20-12-2026 becoming 2026.12.20, while the current one is VersionText.
    u->Host.ShowDialog = [&offered](const std::string& fresh, const std::string& cur, bool force,
                                    const std::string&) {
        offered = {fresh, cur, force ? "force" : ""};
        return int(mrYes);
    };
    int before = 0;
    u->OnBeforeInstall = [&before](const std::string&, const std::string&, const std::string&) { ++before; };
    EXPECT_EQ(u->Execute(FTemp, false, 0, false, ""), 1);
    EXPECT_EQ(offered, (std::vector<std::string>{"2026.12.20", "2026.12.14", ""}));
    EXPECT_EQ(before, 0); // the local source raises it only without the dialog
    // Compares the whole folder, so a .exe.zip left beside the renamed file would fail too.
    EXPECT_EQ(UpdateFolder(), std::vector<std::string>{"Lumiwash-setup.exe"});
    EXPECT_EQ(u->DownloadedFile(), FTemp / "update" / "Lumiwash-setup.exe");
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text, "The update Lumiwash-setup.exe was downloaded to " +
                                              (FTemp / "update").string() +
                                              ". Close Lumiwash and install it from there.");
    EXPECT_EQ(prompter.Records()[0].Buttons[0].Caption, "Open Folder");
    // Open Folder shows the package; nothing is ever started.
    ASSERT_FALSE(FShell.empty());
    // The runner gets a list of attempts, each a list of arguments. Either the package or its
    // folder may be named, since not every file manager can select a single file.
    bool showsPackage = false;
    for (const auto& attempt : FShell)
        for (const std::string& arg : attempt)
            showsPackage = showsPackage || arg.find("Lumiwash-setup.exe") != std::string::npos ||
                           arg.find((FTemp / "update").string()) != std::string::npos;
    EXPECT_TRUE(showsPackage);

    // Without the dialog the local source raises OnBeforeInstall.
    prompter.Clear();
    // Runs on the same updater, with the first package still in the folder when the call starts.
    // No ShowDialog answer is involved, and the event counted below must come from this run
    // because the count was 0 before it.
    EXPECT_TRUE(u->ExecuteNoDialog(FTemp, 0));
    EXPECT_EQ(before, 1);
}

// The hash in the descriptor has the right form, so the descriptor is accepted and the release
// offered; only the comparison after the copy can fail. Execute then returns 0, and neither the
// folder nor DownloadedFile() keeps a trace of the package.
TEST_F(AutoUpdater, HashMismatchDeletesTheFileAndTellsTheUser) {
    WriteDescriptor(Descriptor("20-12-2026 10:00", "Lumiwash-setup.exe.zip", std::string(64, '0')));
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    auto u = LocalUpdater();
    // The generic parameter pack accepts the dialog's arguments without naming them, for tests
    // where only the answer matters.
    u->Host.ShowDialog = [](auto&&...) { return int(mrYes); };
    EXPECT_EQ(u->Execute(FTemp, false, 0, false, ""), 0);
    EXPECT_TRUE(UpdateFolder().empty());
    EXPECT_TRUE(u->DownloadedFile().empty());
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].MsgKind, TMsgKind::mkError);
    EXPECT_NE(prompter.Records()[0].Text.find("did not arrive intact"), std::string::npos);
}

// Three ways for Execute to return 0 without a download: nothing newer, an offer declined, and a
// call made while another is running.
TEST_F(AutoUpdater, DeclinedUpToDateAndReentry) {
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    auto u = LocalUpdater();
    // Up to date, not silent: the information box under the version caption.
    WriteDescriptor(Descriptor("14-12-2026 12:30", "Lumiwash-setup.exe.zip", FHash));
    // 12:30 is later than the build but within the one-hour margin, so the copy counts as current.
    // The second argument, false, is what lets the box appear.
    EXPECT_EQ(u->Execute(FTemp, false, 0, false, ""), 0);
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Caption, "Lumiwash x64 v. 2026.12.14");
    EXPECT_EQ(prompter.Records()[0].Text, "Your copy is up-to-date.");
    // Declined ("Later", or Esc): nothing downloaded.
    WriteDescriptor(Descriptor("20-12-2026 10:00", "Lumiwash-setup.exe.zip", FHash));
    for (int answer : {int(mrNo), int(mrCancel)}) {
        u->Host.ShowDialog = [answer](auto&&...) { return answer; };
        // Silent only holds back the boxes: the dialog is still asked, and its answer decides.
        EXPECT_EQ(u->Execute(FTemp, true, 0, false, ""), 0);
        EXPECT_TRUE(UpdateFolder().empty());
    }
    // An Execute while one runs returns 0 without checking.
    int inner = -1, checksInside = 0;
    // The dialog is called from inside the outer Execute, which makes it the place to try a second
    // one. The inner call returns before it reaches a dialog, so this function does not call
    // itself again.
    u->Host.ShowDialog = [&](auto&&...) {
        const int checks = FChecks;
        inner = u->Execute(FTemp, true, 0, false, "");
        // A difference, because the outer Execute has already counted its own check.
        checksInside = FChecks - checks;
        return int(mrNo);
    };
    EXPECT_EQ(u->Execute(FTemp, true, 0, false, ""), 0);
    // inner started at -1, so 0 also proves that the dialog was reached and the second call came
    // back.
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(checksInside, 0);
    // The running mark must be cleared on the declined path as well, or every later Execute would
    // return 0 at once.
    EXPECT_FALSE(u->CheckingInProgress());
}

// Two servers answer differently, so the result tells which one was asked: an older release on the
// first gives 0, a newer one on the second gives 1. The second server's package then serves one
// aborted and one complete download.
TEST_F(AutoUpdater, HttpsServersByOptionAndAbortLeavesNothing) {
    test::TTestHttpsServer https;
    // 8 MiB, sent below in pieces of at most 64 KiB, makes at least 128 writes, so the progress
    // has steps at which an abort can fall.
    const std::string big(8 << 20, 'b');
    std::ofstream(FRoot / "big.bin", std::ios::binary) << big;
    const std::string bigHash = FileSha256(FRoot / "big.bin");
    https.Server.Get("/s1/updateinfo64.ini", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(Descriptor("01-01-2020 00:00", "old.exe", std::string(64, 'a')), "text/plain");
    });
    https.Server.Get("/s2/updateinfo64.ini", [&bigHash](const httplib::Request&, httplib::Response& r) {
        r.set_content(Descriptor("20-12-2026 10:00", "big.bin", bigHash), "text/plain");
    });
    https.Server.Get("/s2/big.bin", [&big](const httplib::Request&, httplib::Response& r) {
        // The library calls the provider again with the next offset until the announced size is
        // reached, so writing less than the asked length is allowed.
        r.set_content_provider(big.size(), "application/octet-stream",
                               [&big](size_t offset, size_t length, httplib::DataSink& sink) {
                                   return sink.write(big.data() + offset, std::min<size_t>(length, 65536));
                               });
    });
    ASSERT_TRUE(https.Start());
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    auto window = std::make_unique<TFakeWindow>();
    // Taken before the window moves into the updater; the test changes Abort and reads Messages
    // through it later.
    TFakeWindow* w = window.get();
    // One base address ends with a slash and the other does not; both must lead to the descriptor.
    TAutoUpdater u(false, TUpdateSources{https.Base() + "/s1/", https.Base() + "/s2", ""}, std::move(window));
    u.BuildTimeUTC8 = EncodeDateTime(2026, 12, 14, 12, 0);
    // No server set up: nothing asked, no error event (which would move the update buttons).
    int errors = 0;
    // Without any source the check returns -1 before a transfer starts, so it works with no
    // window, and the silent flag decides whether the user is told.
    TAutoUpdater none(false, TUpdateSources{}, nullptr);
    none.SetOnDownloadError([&errors](int) { ++errors; });
    EXPECT_EQ(none.CheckForNewUpdate(FTemp, true, 0), -1);
    EXPECT_TRUE(prompter.Records().empty());
    EXPECT_EQ(none.CheckForNewUpdate(FTemp, false, 0), -1);
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text, "No update server is set up.");
    prompter.Clear();
    EXPECT_EQ(u.CheckForNewUpdate(FTemp, true, 0), 0); // Server 1: older
    EXPECT_EQ(u.CheckForNewUpdate(FTemp, true, 1), 1); // Server 2: newer
    EXPECT_EQ(u.ServerIndex(), 1);

    // Abort after the first percent shown: false, no file, the abort remembered.
    int shown = 0;
    // shown counts the messages already looked at, so a poll examines only new ones. The return
    // leaves it on the matching message, and later polls answer true again: the button stays
    // pressed.
    w->Abort = [w, &shown] {
        for (; shown < int(w->Messages.size()); ++shown)
            if (w->Messages[shown].rfind("Downloading (", 0) == 0) return true;
        return false;
    };
    EXPECT_FALSE(u.ExecuteNoDialog(FTemp, 1));
    // Tells an abort by the user from a failed transfer, since both make ExecuteNoDialog return
    // false.
    EXPECT_TRUE(u.UserAbortedUpdate());
    EXPECT_TRUE(UpdateFolder().empty());
    EXPECT_TRUE(prompter.Records().empty());

    // Whole: verified, the box tells where.
    w->Abort = [] { return false; };
    w->Messages.clear();
    EXPECT_TRUE(u.ExecuteNoDialog(FTemp, 1));
    EXPECT_EQ(UpdateFolder(), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(w->Messages.back(), "Downloading (100%)");
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text.rfind("The update big.bin was downloaded to ", 0), 0u);
}

// A refused descriptor, asked for by the user, is told as unreadable: not as "up-to-date".
TEST_F(AutoUpdater, ARefusedDescriptorIsToldAsUnreadable) {
    // Two reasons for a refusal: a name that leaves the folder, and an otherwise valid text with
    // 70000 more bytes, past the limit of 65536.
    for (const std::string& text :
         {Descriptor("20-12-2026 10:00", "../evil.exe", std::string(64, 'a')),
          Descriptor("20-12-2026 10:00", "x.exe", std::string(64, 'a')) + std::string(70000, ';')}) {
        WriteDescriptor(text);
        TScriptedPrompter prompter;
        TScopedPrompter scope(prompter);
        auto u = LocalUpdater();
        // Execute returns 0 here just as it does for a current copy, so the text of the box is the
        // only thing that tells the user the two apart.
        EXPECT_EQ(u->Execute(FTemp, false, 0, false, ""), 0);
        ASSERT_EQ(prompter.Records().size(), 1u);
        EXPECT_EQ(prompter.Records()[0].MsgKind, TMsgKind::mkError);
        EXPECT_EQ(prompter.Records()[0].Text.rfind("The update information could not be read", 0), 0u)
            << prompter.Records()[0].Text;
        EXPECT_TRUE(fs::is_empty(FTemp));
    }
}

// What a source can send is bounded: a descriptor announced or arriving past 64 KiB is cut off (the
// server sends little more than that), a trickled one times out on the low-speed limit while the
// caller's events keep flowing, a package longer than the size the descriptor gives is refused; none
// of them leaves a file in the temporary folder.
TEST_F(AutoUpdater, TransfersAreBoundedInSizeAndTime) {
    test::TTestHttpsServer https;
    // The handlers run on the server's threads while the test reads and sets these, hence the
    // atomics, the lock and the condition.
    std::atomic<int64_t> sent{0};
    std::atomic<bool> stop{false};
    std::mutex stopLock;
    std::condition_variable stopped;
    // Adds the part before it is written, so sent is never less than what reached the client. It
    // writes as long as the client takes data; a failed write ends the response.
    const auto endless = [&sent](size_t, httplib::DataSink& sink) {
        const std::string part(4096, ';');
        sent += int64_t(part.size());
        return sink.write(part.data(), part.size());
    };
    https.Server.Get("/announced/updateinfo64.ini", [&](const httplib::Request&, httplib::Response& r) {
        // Announces 200 MiB in the header, so the client can refuse by the length alone; the
        // chunked source below announces none and can be stopped only by counting what arrives.
        r.set_content_provider(size_t(200) << 20, "text/plain",
                               [&](size_t o, size_t, httplib::DataSink& sink) { return endless(o, sink); });
    });
    https.Server.Get("/chunked/updateinfo64.ini", [&](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("text/plain", endless);
    });
    // One byte every 2 s, until the client goes or the test ends.
    https.Server.Get("/trickle/updateinfo64.ini", [&](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
            // Waiting on the condition instead of sleeping lets the test end the response at once:
            // true means stop was set, and returning false closes the transfer.
            std::unique_lock g(stopLock);
            if (stopped.wait_for(g, std::chrono::seconds(2), [&stop] { return stop.load(); })) return false;
            return sink.write(";", 1);
        });
    });
    std::ofstream(FRoot / "pkg.bin", std::ios::binary) << std::string(100000, 'p');
    const std::string hash = FileSha256(FRoot / "pkg.bin");
    https.Server.Get("/sized/updateinfo64.ini", [&hash](const httplib::Request&, httplib::Response& r) {
        // The hash is right and only the size is wrong, 1000 against 100000 bytes, so the refusal
        // cannot come from the hash comparison.
        r.set_content(Descriptor("20-12-2026 10:00", "pkg.bin", hash) + "size=1000\n", "text/plain");
    });
    https.Server.Get("/sized/pkg.bin", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(100000, 'p'), "application/octet-stream");
    });
    ASSERT_TRUE(https.Start());

    for (const char* source : {"/announced/", "/chunked/"}) {
        TScriptedPrompter prompter;
        TScopedPrompter scope(prompter);
        sent = 0;
        TAutoUpdater u(false, TUpdateSources{https.Base() + source, "", ""}, nullptr);
        u.BuildTimeUTC8 = EncodeDateTime(2026, 12, 14, 12, 0);
        EXPECT_EQ(u.Execute(FTemp, false, 0, false, ""), 0) << source;
        ASSERT_EQ(prompter.Records().size(), 1u) << source;
        EXPECT_EQ(prompter.Records()[0].Text.rfind("The update information could not be read", 0), 0u)
            << prompter.Records()[0].Text;
        // 4 MiB is well above the 64 KiB limit because the server can hand data to the network
        // buffers before it notices that the client has gone; it is still far below the 200 MiB
        // announced.
        EXPECT_LT(sent.load(), int64_t(4) << 20) << source;
        EXPECT_TRUE(fs::is_empty(FTemp)) << source;
    }

    {
        TScriptedPrompter prompter;
        TScopedPrompter scope(prompter);
        TAutoUpdater u(false, TUpdateSources{https.Base() + "/trickle/", "", ""}, nullptr);
        // One byte every 2 s stays under the low-speed limit, so a short period ends the transfer
        // soon instead of keeping the test waiting.
        u.DescriptorLimits.LowSpeedSeconds = 2;
        int idle = 0;
        TransferIdle = [&idle] { ++idle; };
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(u.CheckForNewUpdate(FTemp, false, 0), -1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The hook is global and refers to a local counter, so it is removed before that counter
        // goes out of scope.
        TransferIdle = nullptr;
        {
            // Set under the lock: a handler between testing the flag and going to sleep would
            // otherwise miss the notification and wait out its 2 s.
            std::lock_guard g(stopLock);
            stop = true;
        }
        stopped.notify_all();
        // The bounds are loose on purpose: at least most of the 2 s limit must pass, and a busy
        // machine gets time to spare.
        EXPECT_GE(seconds, 1.5);
        EXPECT_LT(seconds, 10.0);
        // The caller's events kept flowing the whole time (every 20 ms or so).
        EXPECT_GT(idle, int(seconds * 10));
        ASSERT_EQ(prompter.Records().size(), 1u);
        EXPECT_NE(prompter.Records()[0].Text.find("sent almost nothing for 2 seconds"), std::string::npos)
            << prompter.Records()[0].Text;
        EXPECT_TRUE(fs::is_empty(FTemp));
    }

    {
        TScriptedPrompter prompter;
        TScopedPrompter scope(prompter);
        TAutoUpdater u(false, TUpdateSources{https.Base() + "/sized/", "", ""}, nullptr);
        u.BuildTimeUTC8 = EncodeDateTime(2026, 12, 14, 12, 0);
        u.Host.ShowDialog = [](auto&&...) { return int(mrYes); };
        EXPECT_EQ(u.Execute(FTemp, false, 0, false, ""), 0);
        // The size was read from the descriptor, so the box below is about this limit.
        EXPECT_EQ(u.UpdateInfo().Size, 1000);
        ASSERT_EQ(prompter.Records().size(), 1u);
        EXPECT_NE(prompter.Records()[0].Text.find("larger than"), std::string::npos)
            << prompter.Records()[0].Text;
        EXPECT_TRUE(fs::is_empty(FTemp));
    }
}

// The start page's quiet check returns at once and reports later through the posted function: a
// trickled descriptor keeps nothing waiting, and the report (-1) comes when the low-speed limit
// ends the transfer; a newer release comes back as 1 with its information. An updater destroyed
// while its quiet check runs gives the check up without waiting for the source.
TEST_F(AutoUpdater, TheQuietCheckFetchesOnAThreadOfItsOwn) {
    test::TTestHttpsServer https;
    std::atomic<bool> stop{false};
    std::mutex stopLock;
    std::condition_variable stopped;
    https.Server.Get("/trickle/updateinfo64.ini", [&](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
            std::unique_lock g(stopLock);
            if (stopped.wait_for(g, std::chrono::seconds(2), [&stop] { return stop.load(); })) return false;
            return sink.write(";", 1);
        });
    });
    https.Server.Get("/newer/updateinfo64.ini", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(Descriptor("20-12-2026 10:00", "pkg.bin", std::string(64, 'a')), "text/plain");
    });
    ASSERT_TRUE(https.Start());
    // What the worker posts waits here until this thread runs it.
    std::mutex lock;
    std::condition_variable posted;
    std::vector<std::function<void()>> queue;
    const auto post = [&](std::function<void()> f) {
        std::lock_guard g(lock);
        queue.push_back(std::move(f));
        posted.notify_all();
    };
    // Runs the oldest posted function on the calling thread, or returns false if none arrives
    // within the limit. A limit of 0 only looks whether one is there.
    const auto runPosted = [&](std::chrono::seconds limit) {
        std::unique_lock g(lock);
        if (!posted.wait_for(g, limit, [&] { return !queue.empty(); })) return false;
        auto f = std::move(queue.front());
        queue.erase(queue.begin());
        // Unlocked before the call, so a function that posts again does not block on the lock this
        // thread holds.
        g.unlock();
        f();
        return true;
    };
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    int idle = 0;
    TransferIdle = [&idle] { ++idle; };
    for (const char* source : {"/trickle/", "/newer/"}) {
        SCOPED_TRACE(source);
        TAutoUpdater u(false, TUpdateSources{https.Base() + source, "", ""}, nullptr);
        u.BuildTimeUTC8 = EncodeDateTime(2026, 12, 14, 12, 0);
        // Ends the trickled transfer after about 2 s, well within the 20 s that runPosted waits.
        u.DescriptorLimits.LowSpeedSeconds = 2;
        u.Host.PostToMain = post;
        // No check returns 99, so the value shows whether the report has run.
        int result = 99;
        const auto t0 = std::chrono::steady_clock::now();
        u.StartQuietCheck(FTemp, 0, [&result](int r) { result = r; });
        // Half a second is less than the 2 s limit, so the start cannot have waited for the
        // trickled transfer.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.5);
        EXPECT_EQ(result, 99);
        // True even if the worker has already finished: the check ends for its owner only when the
        // posted function runs on this thread.
        EXPECT_TRUE(u.QuietCheckRunning());
        ASSERT_TRUE(runPosted(std::chrono::seconds(20)));
        EXPECT_FALSE(u.QuietCheckRunning());
        EXPECT_EQ(result, std::string(source) == "/newer/" ? 1 : -1);
        EXPECT_TRUE(fs::is_empty(FTemp));
        // The start-up check offers what it found, here, as a check from the menu would.
        std::vector<std::string> offered;
        u.Host.ShowDialog = [&offered](const std::string& fresh, auto&&...) {
            offered.push_back(fresh);
            return int(mrNo);
        };
        // Works from the stored result of the quiet check: after a found release the dialog opens
        // once, and 0 is its declined answer; after the failed check no dialog opens and the
        // result is 0 too.
        EXPECT_EQ(u.OfferFoundRelease(FTemp), 0);
        EXPECT_EQ(offered, std::string(source) == "/newer/" ? std::vector<std::string>{"2026.12.20"}
                                                            : std::vector<std::string>{});
    }
    // No event processing ran on the worker's behalf, and nothing was shown.
    EXPECT_EQ(idle, 0);
    TransferIdle = nullptr;
    EXPECT_TRUE(prompter.Records().empty());
    {
        const auto t0 = std::chrono::steady_clock::now();
        {
            TAutoUpdater u(false, TUpdateSources{https.Base() + "/trickle/", "", ""}, nullptr);
            // The low-speed limit is not shortened for this updater, and its destructor runs at
            // the closing brace with the transfer still open; the time taken includes it.
            u.Host.PostToMain = post;
            u.StartQuietCheck(FTemp, 0, [](int) { ADD_FAILURE() << "a destroyed updater reported"; });
        }
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
        // The worker may have posted before the updater went. Running those functions now shows
        // that they neither report nor need the destroyed object.
        while (runPosted(std::chrono::seconds(0))) {
        }
    }
    {
        // Releases the handlers still waiting in the trickled responses, so the server does not
        // have to sit out their 2 s.
        std::lock_guard g(stopLock);
        stop = true;
    }
    stopped.notify_all();
}
