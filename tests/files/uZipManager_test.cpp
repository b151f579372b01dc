// Packing an artwork folder: the zip thread under an event loop (progress on the main thread, in
// order, the end once, the loop never stalls), failures that keep the old file, the exchange
// format's ZIP archive and its unpacking, and the saved-size check.
#include <gtest/gtest.h>
#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <thread>

#include "FilesTestSupport.h"
#include "uProgress.h"
#include "uZipManager.h"
#include "uZlibMultiple.h"

namespace lw {
namespace {

using namespace test;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "t";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct TPackRecord {
    std::vector<std::pair<int64_t, int64_t>> Progress;
    std::vector<std::thread::id> ProgressThreads;
    int Ends = 0;
    bool Ok = false;
    std::string Error;
};

// Runs one threaded pack under the event loop with a 10 ms timer; returns how many ticks the loop
// delivered while the pack thread was still working. A pack done on the main thread, or one that
// blocks it until the end, delivers none; how many a free loop gets depends on the machine's load.
int64_t RunThreadedPack(TZipManager& m, const fs::path& folder, const fs::path& archive, bool compress,
                        TPackRecord& rec) {
    App();
    m.OnWakeMainThread = [&m] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&m] { m.DeliverPending(); }, Qt::QueuedConnection);
    };
    QEventLoop loop;
    QTimer timer;
    int64_t ticksWhilePacking = 0;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (m.ZipThreadIsRunning() && rec.Ends == 0) ++ticksWhilePacking;
    });
    timer.start();
    bool started = m.PackFolder(
        folder, archive, compress, false, nullptr,
        [&](int64_t p, int64_t t) {
            rec.Progress.push_back({p, t});
            rec.ProgressThreads.push_back(std::this_thread::get_id());
        },
        [&](bool ok, const std::string& error) {
            ++rec.Ends;
            rec.Ok = ok;
            rec.Error = error;
            QTimer::singleShot(50, &loop, &QEventLoop::quit); // an end event twice would show here
        });
    EXPECT_TRUE(started);
    EXPECT_TRUE(m.ZipThreadIsRunning());
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    m.OnWakeMainThread = nullptr;
    return ticksWhilePacking;
}

TEST(ZipManager, ThreadedPackOf150MBKeepsTheLoopRunningAndReportsInOrder) {
    fs::path root = CaseFolder();
    for (int i = 0; i < 6; ++i)
        WriteAll(root / "pkg" / (i < 3 ? "" : "Ly00") / ("t" + std::to_string(i) + ".raw"),
                 RandomBytes(25u << 20, static_cast<uint32_t>(i)));
    auto expected = TreeHashes(root / "pkg");
    TZipManager m;
    TPackRecord rec;
    const int64_t ticks = RunThreadedPack(m, root / "pkg", root / "a.qaw", false, rec);
    EXPECT_GE(ticks, 2) << "the event loop stood still while the pack ran";
    EXPECT_EQ(rec.Ends, 1);
    EXPECT_TRUE(rec.Ok) << rec.Error;
    EXPECT_FALSE(m.ZipThreadIsRunning());
    ASSERT_GT(rec.Progress.size(), 100u);
    for (auto id : rec.ProgressThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    for (size_t i = 1; i < rec.Progress.size(); ++i) {
        EXPECT_GE(rec.Progress[i].first, rec.Progress[i - 1].first) << i;
        EXPECT_EQ(rec.Progress[i].second, 600); // six files, 100 steps each
    }
    EXPECT_EQ(rec.Progress.back().first, 600);
    EXPECT_FALSE(fs::exists(root / "pkg")); // the packed folder goes once it is safe
    auto r = UnpackArtworkFile(root / "back", root / "a.qaw");
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Method, "zpJvZLib");
    EXPECT_EQ(TreeHashes(root / "back"), expected);
    fs::remove_all(root);
}

TEST(ZipManager, AFailedThreadedPackKeepsTheOldFileAndTheFolderAndSaysWhy) {
    fs::path root = CaseFolder();
    WriteAll(root / "a.qaw", std::string(100, 'o'));
    WriteAll(root / "pkg" / "ArtworkInfo.ini", "info");
    { std::ofstream(root / "pkg" / "huge.raw"); }
    fs::resize_file(root / "pkg" / "huge.raw", uint64_t(1) << 31);
    TZipManager m;
    m.SavedFileRecord.SavedFilename = root / "a.qaw";
    TPackRecord rec;
    RunThreadedPack(m, root / "pkg", root / "a.qaw", true, rec);
    EXPECT_EQ(rec.Ends, 1);
    EXPECT_FALSE(rec.Ok);
    EXPECT_NE(rec.Error.find("2 GB"), std::string::npos) << rec.Error;
    EXPECT_EQ(ReadAll(root / "a.qaw"), std::string(100, 'o'));
    EXPECT_TRUE(fs::exists(root / "pkg" / "ArtworkInfo.ini"));
}

TEST(ZipManager, PackAtOnceFeedsTheAttachedDialogAndDetachesIt) {
    fs::path root = CaseFolder();
    WriteAll(root / "pkg" / "a.bin", RandomBytes(400000, 1));
    WriteAll(root / "pkg" / "b.bin", RandomBytes(400000, 2));
    TZipManager m;
    m.UseThread = false;
    struct TDialog : TProgressReporter {
        std::vector<float> Seen;
        void ShowProgressSecondary(float f) override { Seen.push_back(f); }
    } dialog;
    int other = 0;
    EXPECT_TRUE(m.PackFolder(
        root / "pkg", root / "a.qaw", true, false, &dialog, [&](int64_t, int64_t) { ++other; }, nullptr));
    EXPECT_EQ(m.DialogProgress, nullptr);
    EXPECT_EQ(other, 0);
    ASSERT_FALSE(dialog.Seen.empty());
    EXPECT_FLOAT_EQ(dialog.Seen.back(), 1.0f);
    EXPECT_TRUE(fs::exists(root / "pkg")); // packing at once leaves the folder to its caller
    EXPECT_TRUE(UnpackArtworkFile(root / "back", root / "a.qaw").Ok);
}

TEST(ZipManager, ExchangeFormatWritesAZipThatUnpacksThroughTheSecondMethod) {
    fs::path root = CaseFolder();
    WriteAll(root / "pkg" / "ArtworkInfo.ini", "info");
    WriteAll(root / "pkg" / "Ly00" / "Ly0PaintMap.bmp", RandomBytes(5000, 4));
    auto expected = Tree(root / "pkg");
    TZipManager m;
    EXPECT_TRUE(m.PackFolder(root / "pkg", root / "a.qaw", true, true, nullptr, nullptr, nullptr));
    int err = 0;
    zip_t* za = zip_open((root / "a.qaw").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    ASSERT_NE(za, nullptr);
    EXPECT_GE(zip_name_locate(za, "Ly00/Ly0PaintMap.bmp", 0), 0);
    zip_discard(za);
    auto r = UnpackArtworkFile(root / "back", root / "a.qaw");
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Method, "zpZipFile");
    EXPECT_EQ(Tree(root / "back"), expected);
}

TEST(ZipManager, HostileZipNamesAndUnreadableFilesAreRefused) {
    for (const char* name :
         {"../evil.txt", "/tmp/evil.txt", "a/../../evil.txt", "..\\evil.txt", "C:\\evil.txt"}) {
        SCOPED_TRACE(name);
        fs::path root = CaseFolder();
        int err = 0;
        zip_t* za = zip_open((root / "bad.zip").c_str(), ZIP_CREATE, &err);
        ASSERT_NE(za, nullptr);
        static const char good[] = "good";
        zip_file_add(za, "good.txt", zip_source_buffer(za, good, 4, 0), 0);
        zip_file_add(za, name, zip_source_buffer(za, good, 4, 0), 0);
        ASSERT_EQ(zip_close(za), 0);
        auto r = UnpackArtworkFile(root / "t" / "target", root / "bad.zip");
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Error.find("Error in zlib unpacking"), std::string::npos);
        EXPECT_NE(r.Error.find("Unsafe name"), std::string::npos) << r.Error;
        EXPECT_TRUE(Tree(root / "t").empty());
        EXPECT_FALSE(fs::exists(root / "evil.txt"));
    }
    fs::path root = CaseFolder();
    WriteAll(root / "junk.qaw", RandomBytes(1000, 5));
    auto r = UnpackArtworkFile(root / "t", root / "junk.qaw");
    EXPECT_FALSE(r.Ok);
}

TEST(ZipManager, SavedFileSizeCheck) {
    fs::path root = CaseFolder();
    std::vector<std::pair<std::string, std::string>> notes;
    OnFileNotification = [&](const std::string& t, const std::string& m) { notes.push_back({t, m}); };
    WriteAll(root / "big.qaw", std::string(51, 'x'));
    WriteAll(root / "small.qaw", std::string(50, 'x'));
    EXPECT_TRUE(CheckSavedFileSize(root / "big.qaw"));
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(CheckSavedFileSize(root / "small.qaw"));
    EXPECT_FALSE(CheckSavedFileSize(root / "missing.qaw"));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].first, "Warning");
    EXPECT_EQ(notes[0].second, "Saved file " + (root / "small.qaw").string() + " has invalid file size.");
    OnFileNotification = nullptr;
}

} // namespace
} // namespace lw
